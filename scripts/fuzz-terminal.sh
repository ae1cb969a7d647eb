#!/usr/bin/env bash
# Fuzzes the terminal core for longer than the test command's short run.
#   scripts/fuzz-terminal.sh [SECONDS] [extra libFuzzer options...]
# Builds the fuzz target in the native tree (clang), keeps a growing corpus under
# the build folder between runs and leaves any crashing input there as well.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TORVEX_NATIVE_BUILD_DIR:-${TORVEX_BUILD_DIR:-$root/build}/native}"
seconds="${1:-600}"
shift || true

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target terminal_feed_fuzz -j "$(nproc)"

work="$build/fuzz-terminal"
mkdir -p "$work/corpus" "$work/crashes"
cd "$work"
exec "$build/fuzz/terminal_feed_fuzz" "$work/corpus" \
    -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
    -dict="$root/fuzz/terminal_feed.dict" -artifact_prefix="$work/crashes/" \
    -print_final_stats=1 "$@"
