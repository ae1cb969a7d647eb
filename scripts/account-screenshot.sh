#!/usr/bin/env bash
# Runs tests/doubles/account_demo.exe under Wine on the build tree's private
# display and saves a screenshot of each layout of the account window:
# BUILD_DIR/account-sign-in.png and BUILD_DIR/account-stats.png.
#   account-screenshot.sh [BUILD_DIR]
# BUILD_DIR is a Windows tree (default build/win); the account_demo target is built first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/win}" && pwd)"
cmake --build "$build" -j "$(nproc)" --target account_demo >/dev/null
demo="$build/tests/doubles/account_demo.exe"

eval "$("$root/scripts/wine-run.sh" "$build" --env)"
# The window is 360 x 290 pixels, centred on the 1280 x 1024 display.
crop="360x290+460+367"
show_ms=5000
"$root/scripts/wine-run.sh" "$build" "$demo" "$show_ms" &
demo_pid=$!
sleep 3
import -display "$DISPLAY" -window root -crop "$crop" +repage "$build/account-sign-in.png"
sleep 5
import -display "$DISPLAY" -window root -crop "$crop" +repage "$build/account-stats.png"
wait "$demo_pid" || true
echo "account-screenshot: $build/account-sign-in.png $build/account-stats.png"
