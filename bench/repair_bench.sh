#!/usr/bin/env bash
# Figures for the Ordinary Way repair engine:
#   - a generated 256 MB document: throughput against dd bs=1M and cat of the
#     same file into the same folder, and against tova_plain_walk, the least
#     a single-threaded read, walk and write of the text can cost
#   - peak resident memory for a 1 MB and a 256 MB input
#   - time on 16 MB and 64 MB of random bytes behind a valid header
#   - a 5 KB document, process start to exit, against cp
#
# The machine may be busy with other work, so every comparison is measured
# in rounds that run its commands in turn; the figures are medians, with the
# range over the rounds, and each ratio is the median of the rounds' own
# ratios. Before each timed run the destination is removed and dirty data is
# written to disk (sync), so that no run pays for the writes of the one
# before; TOVA_BENCH_SYNC=0 leaves that out (each run then shares in the
# write-back of the runs before it, as on a machine busy writing).
#
# usage: bench/repair_bench.sh [TOVA_BINARY]
#   TOVA_BINARY  the program, run as `tova IN OUT` (default
#                build/bench/src/app/tova). When it is absent the engine's own
#                driver tova_repair_file stands in, and the report says so.
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench, made
#                with `cmake --preset bench` when missing).
#   TOVA_BENCH_ROUNDS  rounds per comparison (default 7).
#   TOVA_BENCH_SYNC  1 (default) or 0, see above.
#   TOVA_BENCH_BASELINE  another build of the program (for instance one of
#                the commit before a change): its time on the 256 MB
#                document and on 64 MB of random bytes is measured in the
#                same rounds, in turn with the program's, and the ratios
#                printed; so a change is measured before and after.
# Big files go to a temporary folder under /tmp and are deleted at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
build=${TOVA_BENCH_BUILD:-$root/build/bench}
binary=${1:-$build/src/app/tova}
rounds=${TOVA_BENCH_ROUNDS:-7}
sync_first=${TOVA_BENCH_SYNC:-1}

targets=(tova_repair_bench tova_repair_file tova_make_document tova_plain_walk)
# The program itself, when it is the one in this build that is measured.
[[ $binary == "$build/src/app/tova" ]] && targets+=(tova)
source "$root/bench/bench_build.sh"
source "$root/bench/bench_timing.sh"
bench_build "${targets[@]}"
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

# ---- timing ---------------------------------------------------------------
# Each destination goes before a timed run; then dirty data is written.
fresh_destination() {
  rm -f "$work"/*.out
  if [[ $sync_first != 0 ]]; then sync; fi
}
# measure NAME...: rounds of timed runs of the functions NAME, in turn;
# the times of NAME go to the array times_NAME.
measure() {
  local name r
  for name in "$@"; do eval "times_$name=()"; done
  for ((r = 0; r < rounds; ++r)); do
    for name in "$@"; do
      fresh_destination
      eval "times_$name+=(\$(elapsed_ns $name))"
    done
  done
}
# median / low / high of the numbers given
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
low() { printf '%s\n' "$@" | sort -g | head -1; }
high() { printf '%s\n' "$@" | sort -g | tail -1; }
# The rounds' own ratios a_i / b_i of two time arrays, by name.
round_ratios() {
  local -n a=$1 b=$2
  local i
  for i in "${!a[@]}"; do awk -v x="${a[i]}" -v y="${b[i]}" 'BEGIN { printf "%.3f\n", x / y }'; done
}
# "median (low-high)" of the rounds' ratios a_i / b_i
ratio_figure() {
  local r
  mapfile -t r < <(round_ratios "$1" "$2")
  printf '%.2f (%.2f-%.2f)' "$(median "${r[@]}")" "$(low "${r[@]}")" "$(high "${r[@]}")"
}
ratio_median() {
  local r
  mapfile -t r < <(round_ratios "$1" "$2")
  median "${r[@]}"
}
# "MB/s median (low-high)" of a time array, by name, for size bytes
throughput_figure() {
  local -n t=$1
  local size=$2
  awk -v b="$size" -v m="$(median "${t[@]}")" -v lo="$(low "${t[@]}")" -v hi="$(high "${t[@]}")" \
    'BEGIN { mb = b / 1048576; printf "%.0f MB/s (%.0f-%.0f)", mb / (m / 1e9), mb / (hi / 1e9), mb / (lo / 1e9) }'
}
ms_figure() {
  local -n t=$1
  awk -v m="$(median "${t[@]}")" -v lo="$(low "${t[@]}")" -v hi="$(high "${t[@]}")" \
    'BEGIN { printf "%.0f ms (%.0f-%.0f)", m / 1e6, lo / 1e6, hi / 1e6 }'
}
verdict() { awk -v v="$1" -v t="$2" -v op="$3" 'BEGIN { ok = op == ">=" ? v >= t : v <= t; print ok ? "met" : "MISSED" }'; }
peak_rss_kb() { /usr/bin/time -f %M "$program" "$1" "$work/rss.out" 2>&1 >/dev/null </dev/null | tail -1; }

# ---- inputs ---------------------------------------------------------------
mb=$((1024 * 1024))
"$tools/tova_make_document" "$work/text256.wp" $((256 * mb)) text 1
"$tools/tova_make_document" "$work/text1.wp" $((1 * mb)) text 1
"$tools/tova_make_document" "$work/random16.wp" $((16 * mb)) random 2
"$tools/tova_make_document" "$work/random64.wp" $((64 * mb)) random 3
"$tools/tova_make_document" "$work/small.wp" 5000 text 4

echo "Program measured: $program_note"
echo "$rounds rounds per comparison; medians, with the range over the rounds in brackets;" \
  "$([[ $sync_first != 0 ]] && echo "dirty data written before each run" || echo "no sync between runs")"

baseline=${TOVA_BENCH_BASELINE:-}
if [[ -n $baseline && ! -x $baseline ]]; then
  echo "TOVA_BENCH_BASELINE: $baseline is not a program" >&2
  exit 2
fi

# ---- 256 MB of document text ----------------------------------------------
size256=$(stat -c %s "$work/text256.wp")
cat "$work/text256.wp" >/dev/null  # into the page cache
big_tova() { "$program" "$work/text256.wp" "$work/tova.out"; }
big_dd() { dd if="$work/text256.wp" of="$work/dd.out" bs=1M status=none; }
big_cat() { cat "$work/text256.wp" >"$work/cat.out"; }
big_walk() { "$tools/tova_plain_walk" "$work/text256.wp" "$work/walk.out"; }
big_tova >/dev/null 2>&1 </dev/null
if cmp -s "$work/text256.wp" "$work/tova.out"; then same="output identical to input"; else same="OUTPUT DIFFERS from input"; fi
measure big_tova big_dd big_cat big_walk
to_dd=$(ratio_median times_big_dd times_big_tova)
echo "256 MB document text ($same):"
echo "  tova $(throughput_figure times_big_tova "$size256"); dd bs=1M $(throughput_figure times_big_dd "$size256");" \
  "cat $(throughput_figure times_big_cat "$size256")"
echo "  throughput tova/dd = $(ratio_figure times_big_dd times_big_tova) (target >= 0.8: $(verdict "$to_dd" 0.8 '>='));" \
  "tova/cat = $(ratio_figure times_big_cat times_big_tova)"
echo "  plain single-threaded walk (tova_plain_walk): $(throughput_figure times_big_walk "$size256");" \
  "walk/dd = $(ratio_figure times_big_dd times_big_walk); tova/walk = $(ratio_figure times_big_walk times_big_tova)"

# ---- memory ---------------------------------------------------------------
rss1=$(peak_rss_kb "$work/text1.wp")
rss256=$(peak_rss_kb "$work/text256.wp")
echo "peak RSS: 1 MB input $rss1 KB, 256 MB input $rss256 KB; difference $((rss256 - rss1)) KB" \
  "(target <= 1024: $(verdict $((rss256 - rss1)) 1024 '<='))"

# ---- before and after -----------------------------------------------------
if [[ -n $baseline ]]; then
  big_base() { "$baseline" "$work/text256.wp" "$work/base.out"; }
  "$program" "$work/text256.wp" "$work/tova.cmp" >/dev/null 2>&1 </dev/null
  "$baseline" "$work/text256.wp" "$work/base.cmp" >/dev/null 2>&1 </dev/null
  if cmp -s "$work/tova.cmp" "$work/base.cmp"; then same="the same output"; else same="OUTPUTS DIFFER"; fi
  rm -f "$work/tova.cmp" "$work/base.cmp"
  measure big_tova big_base
  echo "against the baseline ($baseline), 256 MB document text ($same): tova $(ms_figure times_big_tova)," \
    "baseline $(ms_figure times_big_base); tova/baseline time = $(ratio_figure times_big_tova times_big_base)"
fi
rm -f "$work/text1.wp" "$work/text256.wp" "$work"/*.out

# ---- random bytes ---------------------------------------------------------
size64=$(stat -c %s "$work/random64.wp")
random_16() { "$program" "$work/random16.wp" "$work/tova.out"; }
random_64() { "$program" "$work/random64.wp" "$work/tova.out"; }
measure random_16 random_64
scaling=$(ratio_median times_random_64 times_random_16)
echo "random bytes: 16 MB $(ms_figure times_random_16), 64 MB $(ms_figure times_random_64);" \
  "64 MB / 16 MB = $(ratio_figure times_random_64 times_random_16) (target <= 4.5: $(verdict "$scaling" 4.5 '<='));" \
  "64 MB at $(throughput_figure times_random_64 "$size64")"
if [[ -n $baseline ]]; then
  random_base() { "$baseline" "$work/random64.wp" "$work/base.out"; }
  measure random_64 random_base
  echo "against the baseline, 64 MB of random bytes: tova $(ms_figure times_random_64)," \
    "baseline $(ms_figure times_random_base); tova/baseline time = $(ratio_figure times_random_64 times_random_base)"
fi
rm -f "$work/random16.wp" "$work/random64.wp" "$work"/*.out

# ---- a small document -----------------------------------------------------
runs=50
small_tova() { for ((k = 0; k < runs; ++k)); do "$program" "$work/small.wp" "$work/small.out"; done; }
small_cp() { for ((k = 0; k < runs; ++k)); do cp "$work/small.wp" "$work/small-cp.out"; done; }
measure small_tova small_cp
per_run() {
  local -n t=$1
  awk -v m="$(median "${t[@]}")" -v n=$runs 'BEGIN { printf "%.0f us", m / n / 1000 }'
}
small=$(ratio_median times_small_tova times_small_cp)
echo "5 KB document, start to exit: tova $(per_run times_small_tova), cp $(per_run times_small_cp) per run;" \
  "tova/cp = $(ratio_figure times_small_tova times_small_cp) (target <= 1.3: $(verdict "$small" 1.3 '<='))"

echo "in-memory benchmark (Google Benchmark):"
"$tools/tova_repair_bench" --benchmark_min_time=0.5 2>/dev/null | grep -E '^BM_'
