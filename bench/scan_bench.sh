#!/usr/bin/env bash
# tova-scan on an archive of 10,000 small documents (2 to 8 KB; one in ten
# with damaged text): files per second on one thread and on every core, with
# the reader asked (--read) and without it (--no-reader),
# rounds interleaved, medians; and, for scale, cat reading the same files
# (one process for them all), which is the floor for opening and reading
# 10,000 files.
#
# usage: bench/scan_bench.sh [ROUNDS] [FILES]   (defaults 7 and 10000)
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench, made
#                     with `cmake --preset bench` when missing)
# The archive goes to a temporary folder under /tmp and is deleted at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
rounds=${1:-7}
count=${2:-10000}
build=${TOVA_BENCH_BUILD:-$root/build/bench}
source "$root/bench/bench_build.sh"
source "$root/bench/bench_timing.sh"
bench_build tova-scan tova_make_archive
scan=$build/src/scan/tova-scan
cores=$(nproc)

work=$(mktemp -d /tmp/tova-scan-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/scan/tova_make_archive" "$work/archive" "$count" 1
find "$work/archive" -type f -print0 >"$work/list"
xargs -0 cat <"$work/list" >/dev/null  # into the page cache

read_all() { xargs -0 cat <"$work/list" >/dev/null; }

one=() all=() cat_times=() bare=()
for ((r = 0; r < rounds; r++)); do
  one+=("$(elapsed_ns "$scan" --no-progress --read -j 1 -r "$work/archive")")
  all+=("$(elapsed_ns "$scan" --no-progress --read -j "$cores" -r "$work/archive")")
  cat_times+=("$(elapsed_ns read_all)")
  bare+=("$(elapsed_ns "$scan" --no-progress --no-reader -j "$cores" -r "$work/archive")")
done
{ "$scan" --no-progress --read -r "$work/archive" || true; } | tail -1

python3 - "$rounds" "$count" "$cores" "${one[@]}" "${all[@]}" "${cat_times[@]}" "${bare[@]}" <<'PY'
import statistics, sys
n, files, cores = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
t = [int(x) / 1e9 for x in sys.argv[4:]]
one, every, cat, bare = t[:n], t[n:2 * n], t[2 * n:3 * n], t[3 * n:4 * n]
fps = lambda s: files / s
print(f"{files} files, {n} rounds interleaved, medians:")
print(f"  --read -j 1:        {statistics.median(one):.3f} s  {fps(statistics.median(one)):8.0f} files/s")
print(f"  --read -j {cores:<2}:       {statistics.median(every):.3f} s  {fps(statistics.median(every)):8.0f} files/s"
      f"  ({statistics.median(one) / statistics.median(every):.1f}x one thread)")
print(f"  cat of every file:  {statistics.median(cat):.3f} s  {fps(statistics.median(cat)):8.0f} files/s")
print(f"  --no-reader -j {cores:<2}: {statistics.median(bare):.3f} s  {fps(statistics.median(bare)):8.0f} files/s"
      f"  (the reader costs {statistics.median(every) / statistics.median(bare):.1f}x)")
print("  rounds -j 1  s: " + " ".join(f"{x:.3f}" for x in one))
print(f"  rounds -j {cores:<2} s: " + " ".join(f"{x:.3f}" for x in every))
PY
