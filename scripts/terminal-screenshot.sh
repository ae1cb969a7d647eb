#!/usr/bin/env bash
# Runs tests/doubles/terminal_demo.exe (one terminal running the stand-in shell)
# under Wine on the build tree's private display and saves a screenshot of it.
#   terminal-screenshot.sh [BUILD_DIR] [OUTPUT.png] [COMMAND]
# BUILD_DIR is a Windows tree with the terminal_demo target built (default
# build/win); OUTPUT defaults to BUILD_DIR/terminal-screenshot.png.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/demo-screenshot.sh"
demo_screenshot_setup terminal-screenshot terminal_demo terminal-screenshot.png "${@:1:2}"
command="${3:-colors}"
# The demo closes itself after 12 seconds.
"$root/scripts/wine-run.sh" "$build" "$demo" 12 "$command" &
demo_pid=$!
sleep 6
import -display "$DISPLAY" -window root -crop 840x560+30+10 +repage "$out"
wait "$demo_pid" || true
echo "terminal-screenshot: $out"
