#!/usr/bin/env bash
# Runs tests/doubles/workbench_editor_demo.exe under Wine on the build tree's
# private display: the Workbench with a C++ file open in its editor, and saves
# a screenshot of it.
#   workbench-editor-screenshot.sh [BUILD_DIR] [OUTPUT.png]
# BUILD_DIR is a Windows tree with the workbench_editor_demo target built
# (default build/win); OUTPUT defaults to BUILD_DIR/workbench-editor.png.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/demo-screenshot.sh"
demo_screenshot_setup workbench-editor-screenshot workbench_editor_demo workbench-editor.png "$@"

project="$WINEPREFIX/drive_c/torvex-editor-demo"
mkdir -p "$project/src"
cat > "$project/src/main.cpp" <<'CPP'
// Counts the words of each line read from standard input.
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kMaxWords = 1000;

int CountWords(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    int count = 0;
    while (words >> word && count < kMaxWords) ++count;
    return count;
}

}  // namespace

int main()
{
    std::string line;
    long total = 0;
    while (std::getline(std::cin, line)) {
        total += CountWords(line);
        std::cout << "words: " << CountWords(line) << '\n';
    }
    std::cout << "total " << total << " (" << 3.5e2 << ")" << std::endl;
    return 0;
}
CPP
printf 'cmake_minimum_required(VERSION 3.25)\nproject(demo CXX)\nadd_executable(demo src/main.cpp)\n' \
    > "$project/CMakeLists.txt"

# The demo closes itself after 14 seconds.
"$root/scripts/wine-run.sh" "$build" "$demo" 14 'C:\torvex-editor-demo' 'C:\torvex-editor-demo\src\main.cpp' &
demo_pid=$!
sleep 8
import -display "$DISPLAY" -window root "$out"
wait "$demo_pid" || true
echo "workbench-editor-screenshot: $out"
