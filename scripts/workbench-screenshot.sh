#!/usr/bin/env bash
# Runs tests/doubles/workbench_demo.exe (the Workbench on a demo folder, with a
# known metrics file and a few changed files) under Wine on the build tree's
# private display and saves a screenshot while the change highlights show.
#   workbench-screenshot.sh [BUILD_DIR] [OUTPUT.png]
# BUILD_DIR is a Windows tree with the workbench_demo target built (default
# build/win); OUTPUT defaults to BUILD_DIR/workbench-screenshot.png.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/demo-screenshot.sh"
demo_screenshot_setup workbench-screenshot workbench_demo workbench-screenshot.png "$@"

folder_unix="$WINEPREFIX/drive_c/torvex-workbench-demo"
ready_unix="$WINEPREFIX/drive_c/torvex-workbench-demo.ready"
rm -rf "$folder_unix" "$folder_unix-profile" "$ready_unix"
"$root/scripts/wine-run.sh" "$build" "$demo" 'C:\torvex-workbench-demo' 'C:\torvex-workbench-demo.ready' 15 &
demo_pid=$!
for _ in $(seq 1 200); do [ -f "$ready_unix" ] && break; sleep 0.1; done
[ -f "$ready_unix" ] || echo "workbench-screenshot: the demo never got ready" >&2
import -display "$DISPLAY" -window root "$out"
wait "$demo_pid" || true
rm -rf "$folder_unix" "$folder_unix-profile" "$ready_unix"
echo "workbench-screenshot: $out"
