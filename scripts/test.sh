#!/usr/bin/env bash
# Builds both trees and runs every test: the native tests (with a short fuzz run
# and a benchmark smoke run) and the Windows tests under Wine.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TORVEX_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"

native_compilers=()
if command -v clang++ >/dev/null; then
    native_compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=Release "${native_compilers[@]}" >/dev/null
cmake --build "$build/native" -j "$jobs"

cmake -S "$root" -B "$build/win" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build/win" -j "$jobs"

status=0
ctest --test-dir "$build/native" --output-on-failure -j "$jobs" || status=1

# Create the prefix and the display before ctest starts any Windows program, so
# Wine's first-run messages never mix with test output.
trap '"$root/scripts/wine-run.sh" "$build/win" --stop' EXIT
"$root/scripts/wine-run.sh" "$build/win" --env >/dev/null
ctest --test-dir "$build/win" --output-on-failure -j "$jobs" || status=1

if [ "$status" -ne 0 ]; then
    echo "test: some tests failed" >&2
fi
exit "$status"
