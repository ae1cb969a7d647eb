#!/usr/bin/env bash
# Builds Torvex.exe and starts it under Wine, in a Wine prefix of its own (with
# the stand-in powershell.exe of the tests, so LAUNCH can be tried safely).
#   With a display (DISPLAY set): the console opens there; close it to end.
#   Without one: it runs on a private virtual display, a screenshot is saved to
#   build/win/torvex-console.png, and the program is closed cleanly.
# Options: --demo-launch  registers a project folder, presses LAUNCH and prints
#                         the command line the stand-in PowerShell received.
#          --workbench    registers two project folders, launches both in the
#                         Workbench (two agent tabs running the stand-in shell)
#                         and saves build/win/torvex-workbench.png as well.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TORVEX_BUILD_DIR:-$root/build}/win"
demo_launch=0
demo_workbench=0
[ "${1:-}" = "--demo-launch" ] && demo_launch=1
[ "${1:-}" = "--workbench" ] && demo_workbench=1

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target Torvex powershell window_tool

interactive=0
if [ -n "${DISPLAY:-}" ] && [ "$demo_launch" = 0 ] && [ "$demo_workbench" = 0 ]; then
    interactive=1
    export TORVEX_USE_DISPLAY="$DISPLAY"
fi
wine_run=("$root/scripts/wine-run.sh" "$build")
eval "$("${wine_run[@]}" --env)"
exe="$build/bin/Torvex.exe"
tool="$build/tests/doubles/window_tool.exe"

if [ "$interactive" = 1 ]; then
    echo "run: starting Torvex on $DISPLAY (prefix $WINEPREFIX)"
    "${wine_run[@]}" "$exe"
    exit 0
fi

trap '"${wine_run[@]}" --stop' EXIT
if [ "$demo_launch" = 1 ]; then
    demo_dir="$WINEPREFIX/drive_c/torvex-demo project"
    mkdir -p "$demo_dir"
    log="$WINEPREFIX/drive_c/torvex-demo.log"
    rm -f "$log"
    export TORVEX_FAKE_PS_LOG='C:\torvex-demo.log'
    export WINEDEBUG=-all
    # One project, the demo folder, with the command "claude" (U+001F between).
    "${wine_run[@]}" reg add 'HKCU\Software\Torvex' /v Projects /t REG_MULTI_SZ \
        /d "C:\\torvex-demo project"$'\x1f'"claude" /f >/dev/null
fi

if [ "$demo_workbench" = 1 ]; then
    export WINEDEBUG=-all
    mkdir -p "$WINEPREFIX/drive_c/torvex-demo/alpha" "$WINEPREFIX/drive_c/torvex-demo/beta"
    # Two projects whose commands the stand-in shell runs: "colors" and "lines".
    "${wine_run[@]}" reg add 'HKCU\Software\Torvex' /v Projects /t REG_MULTI_SZ \
        /d "C:\\torvex-demo\\alpha"$'\x1f'"colors\\0C:\\torvex-demo\\beta"$'\x1f'"lines" /f >/dev/null
fi

"${wine_run[@]}" "$exe" &
app=$!
"${wine_run[@]}" "$tool" wait TorvexWnd Torvex 30000
sleep 2
shot="$build/torvex-console.png"
import -window root -display "$DISPLAY" "$shot"
echo "run: screenshot saved to $shot"

if [ "$demo_launch" = 1 ]; then
    "${wine_run[@]}" "$tool" click TorvexWnd Torvex 1003
    for _ in $(seq 1 100); do [ -s "$log" ] && break; sleep 0.1; done
    echo "run: the stand-in PowerShell received:"
    head -n 1 "$log" 2>/dev/null || echo "  (nothing)"
fi

if [ "$demo_workbench" = 1 ]; then
    "${wine_run[@]}" "$tool" markall TorvexWnd Torvex 1007
    "${wine_run[@]}" "$tool" click TorvexWnd Torvex 1014   # Run in Workbench
    "${wine_run[@]}" "$tool" click TorvexWnd Torvex 1003   # LAUNCH
    "${wine_run[@]}" "$tool" wait TorvexWorkbench - 30000
    sleep 4
    wb_shot="$build/torvex-workbench.png"
    import -window root -display "$DISPLAY" "$wb_shot"
    echo "run: Workbench screenshot saved to $wb_shot"
fi

"${wine_run[@]}" "$tool" close TorvexWnd Torvex 30000
wait "$app"
echo "run: Torvex closed, exit code $?"
