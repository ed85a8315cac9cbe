#!/usr/bin/env bash
# Figures for the Ordinary Way repair engine:
#   - throughput on a generated 256 MB document against cat of the same file
#   - peak resident memory for a 1 MB and a 256 MB input
#   - time on 16 MB and 64 MB of random bytes behind a valid header
#   - throughput on random bytes as a fraction of that on document text
#   - a 5 KB document, process start to exit, against cp
#
# usage: bench/repair_bench.sh [TOVA_BINARY]
#   TOVA_BINARY  the program, run as `tova IN OUT` (default
#                build/bench/src/app/tova). When it is absent the engine's own
#                driver tova_repair_file stands in, and the report says so.
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench, made
#                with `cmake --preset bench` when missing).
# Big files go to a temporary folder under /tmp and are deleted at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
build=${TOVA_BENCH_BUILD:-$root/build/bench}
binary=${1:-$build/src/app/tova}

if [[ ! -f $build/CMakeCache.txt ]]; then
  if [[ $build == "$root/build/bench" ]]; then
    (cd "$root" && cmake --preset bench >/dev/null)
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVA_BUILD_BENCH=ON -DTOVA_BUILD_TESTS=OFF >/dev/null
  fi
fi
targets=(tova_repair_bench tova_repair_file tova_make_document)
# The program itself, when it is the one in this build that is measured.
[[ $binary == "$build/src/app/tova" ]] && targets+=(tova)
cmake --build "$build" --target "${targets[@]}" >/dev/null
tools=$build/bench/repair

if [[ -x $binary ]]; then
  program=$binary
  program_note="the tova binary ($binary)"
else
  program=$tools/tova_repair_file
  program_note="tova_repair_file (the Ordinary Way without the screen; $binary does not exist)"
fi

work=$(mktemp -d /tmp/tova-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# Best of three wall-clock times, in nanoseconds, of the command given.
best_of_3() {
  local best=0 start end t
  for _ in 1 2 3; do
    start=$(now)
    "$@" >/dev/null 2>&1 </dev/null
    end=$(now)
    t=$((end - start))
    if ((best == 0 || t < best)); then best=$t; fi
  done
  echo "$best"
}
repair() { "$program" "$1" "$work/out.wp"; }
copy_cat() { cat "$1" >"$work/cat.out"; }
peak_rss_kb() { /usr/bin/time -f %M "$program" "$1" "$work/out.wp" 2>&1 >/dev/null </dev/null | tail -1; }
mb_per_s() { awk -v b="$1" -v ns="$2" 'BEGIN { printf "%.0f", b / 1048576 / (ns / 1e9) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

mb=$((1024 * 1024))
"$tools/tova_make_document" "$work/text256.wp" $((256 * mb)) text 1
"$tools/tova_make_document" "$work/text1.wp" $((1 * mb)) text 1
"$tools/tova_make_document" "$work/random16.wp" $((16 * mb)) random 2
"$tools/tova_make_document" "$work/random64.wp" $((64 * mb)) random 3
"$tools/tova_make_document" "$work/small.wp" 5000 text 4

echo "Program measured: $program_note"
size256=$(stat -c %s "$work/text256.wp")
cat "$work/text256.wp" >/dev/null  # into the page cache
t_cat=$(best_of_3 copy_cat "$work/text256.wp")
t_text=$(best_of_3 repair "$work/text256.wp")
copy_dd() { dd if="$1" of="$work/cat.out" bs=25000 status=none; }
t_dd=$(best_of_3 copy_dd "$work/text256.wp")
rm -f "$work/cat.out"
if cmp -s "$work/text256.wp" "$work/out.wp"; then same="output identical to input"; else same="OUTPUT DIFFERS from input"; fi
echo "256 MB document text: $(mb_per_s "$size256" "$t_text") MB/s ($same); cat: $(mb_per_s "$size256" "$t_cat") MB/s;" \
  "throughput ratio repair/cat = $(ratio "$t_cat" "$t_text") (target >= 0.5)"
echo "  for scale: plain read/write copy in 25000-byte blocks (dd bs=25000, no scan): $(mb_per_s "$size256" "$t_dd") MB/s" \
  "= $(ratio "$t_cat" "$t_dd") of cat"

rss1=$(peak_rss_kb "$work/text1.wp")
rss256=$(peak_rss_kb "$work/text256.wp")
echo "peak RSS: 1 MB input $rss1 KB, 256 MB input $rss256 KB; difference $((rss256 - rss1)) KB (target <= 1024)"
rm -f "$work/text1.wp"

size16=$(stat -c %s "$work/random16.wp")
size64=$(stat -c %s "$work/random64.wp")
t16=$(best_of_3 repair "$work/random16.wp")
t64=$(best_of_3 repair "$work/random64.wp")
echo "random bytes: 16 MB $((t16 / 1000000)) ms, 64 MB $((t64 / 1000000)) ms; 64 MB / 16 MB = $(ratio "$t64" "$t16") (target <= 4.5)"
echo "random-bytes throughput $(mb_per_s "$size64" "$t64") MB/s = $(ratio "$(mb_per_s "$size64" "$t64")" "$(mb_per_s "$size256" "$t_text")")" \
  "of the document-text throughput"
rm -f "$work/random16.wp" "$work/random64.wp" "$work/text256.wp" "$work/out.wp"

runs=200
loop_repair() { for ((k = 0; k < runs; ++k)); do "$program" "$work/small.wp" "$work/small.out"; done; }
loop_cp() { for ((k = 0; k < runs; ++k)); do cp "$work/small.wp" "$work/small.cp"; done; }
t_small=$(best_of_3 loop_repair)
t_cp=$(best_of_3 loop_cp)
echo "5 KB document, start to exit: $((t_small / runs / 1000)) us; cp: $((t_cp / runs / 1000)) us;" \
  "ratio $(ratio "$t_small" "$t_cp") (target <= 2)"

echo "in-memory benchmark (Google Benchmark):"
"$tools/tova_repair_bench" --benchmark_min_time=0.5 2>/dev/null | grep -E '^BM_'
