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

# The Windows tests must leave the settings of the user they run as alone: a
# sentinel written into the prefix's real HKCU\Software\Torvex before them must
# be there, unchanged, after them. The prefix's own key is put back afterwards.
wine_run=("$root/scripts/wine-run.sh" "$build/win")
settings='HKCU\Software\Torvex'
sentinel_dir="$build/win/wine/sentinel"
rm -rf "$sentinel_dir"
mkdir -p "$sentinel_dir"
windows_path() { local path="Z:$1"; echo "${path//\//\\}"; }
reg() { "${wine_run[@]}" reg "$@" >/dev/null 2>&1; }
had_settings=0
reg export "$settings" "$(windows_path "$sentinel_dir/original.reg")" /y && had_settings=1
reg delete "$settings" /f || true
sep=$'\x1f'
reg add "$settings" /v Projects /t REG_MULTI_SZ /f \
    /d "C:\\sentinel\\project${sep}claude \"keep me\"\\0D:\\second one${sep}codex"
reg add "$settings" /v WebsiteUrl /t REG_SZ /d "https://sentinel.invalid/$$" /f
reg add "$settings\\Sentinel" /v Written /t REG_DWORD /d "$(date +%s)" /f
reg export "$settings" "$(windows_path "$sentinel_dir/before.reg")" /y

ctest --test-dir "$build/win" --output-on-failure -j "$jobs" || status=1

if ! reg export "$settings" "$(windows_path "$sentinel_dir/after.reg")" /y ||
    ! cmp -s "$sentinel_dir/before.reg" "$sentinel_dir/after.reg"; then
    echo "test: the Windows tests changed the real settings key $settings of the prefix's user" >&2
    diff <(iconv -f UTF-16LE -t UTF-8 "$sentinel_dir/before.reg") \
        <(iconv -f UTF-16LE -t UTF-8 "$sentinel_dir/after.reg" 2>/dev/null || true) >&2 || true
    status=1
fi
if reg query 'HKCU\Software\Torvex Tests'; then
    echo "test: a Windows test left its private HKEY_CURRENT_USER behind (HKCU\\Software\\Torvex Tests)" >&2
    status=1
fi
reg delete "$settings" /f || true
if [ "$had_settings" = 1 ]; then reg import "$(windows_path "$sentinel_dir/original.reg")" || true; fi

if [ "$status" -ne 0 ]; then
    echo "test: some tests failed" >&2
fi
exit "$status"
