#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix and an Xvfb display private to
# one build tree; never the user's own prefix or display.
#   wine-run.sh BUILD_DIR PROGRAM [ARGS...]   run PROGRAM (ctest's emulator)
#   wine-run.sh BUILD_DIR --env               print the environment to export
#   wine-run.sh BUILD_DIR --stop              end the display and the wineserver
# TORVEX_USE_DISPLAY=:N uses that X display instead of a private Xvfb.
set -euo pipefail

state_dir="$(cd "$1" && pwd)/wine"
shift
mkdir -p "$state_dir"

export WINEPREFIX="$state_dir/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

display_file="$state_dir/xvfb.display"
pid_file="$state_dir/xvfb.pid"

xvfb_alive() {
    [ -f "$pid_file" ] && kill -0 "$(cat "$pid_file")" 2>/dev/null
}

if [ "${1:-}" = "--stop" ]; then
    wineserver -k 2>/dev/null || true
    if [ -z "${TORVEX_USE_DISPLAY:-}" ] && xvfb_alive; then kill "$(cat "$pid_file")" 2>/dev/null || true; fi
    rm -f "$pid_file" "$display_file"
    exit 0
fi

# One caller at a time sets up the prefix and the display.
exec 9>"$state_dir/lock"
flock 9
if [ -n "${TORVEX_USE_DISPLAY:-}" ]; then
    # scripts/run.sh on a desktop: show the windows on the user's own display.
    echo "${TORVEX_USE_DISPLAY#:}" > "$display_file"
elif ! xvfb_alive; then
    # -displayfd picks a free display number and writes it once the server is up.
    rm -f "$display_file"
    setsid Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp 8>"$display_file" \
        >/dev/null 2>&1 < /dev/null &
    echo $! > "$pid_file"
    for _ in $(seq 1 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    [ -s "$display_file" ] || { echo "wine-run: Xvfb did not start" >&2; exit 1; }
fi
export DISPLAY=":$(head -n 1 "$display_file" | tr -d '[:space:]')"

if [ ! -f "$WINEPREFIX/.torvex-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.torvex-ready"
fi
# A persistent server keeps each process start cheap.
wineserver -p >/dev/null 2>&1 || true
# Start Wine's background services here, detached from the caller's output:
# services started by the program below would hold its output pipe open, and
# ctest waits for every holder of that pipe.
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true

# Test doubles: the stand-in PowerShell replaces Wine's stub in the prefix.
double="$state_dir/../tests/doubles/powershell.exe"
target="$WINEPREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0/powershell.exe"
if [ -f "$double" ] && ! cmp -s "$double" "$target"; then
    mkdir -p "$(dirname "$target")"
    cp -f "$double" "$target"
fi
flock -u 9
exec 9>&-

if [ "${1:-}" = "--env" ]; then
    printf 'export WINEPREFIX=%q WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=%q DISPLAY=%q\n' \
        "$WINEPREFIX" "$WINEDLLOVERRIDES" "$DISPLAY"
    exit 0
fi

exec wine "$@"
