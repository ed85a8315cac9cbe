#!/usr/bin/env bash
# Opens the directory pick list on a folder of 100,000 files and closes it
# with Esc (read, sort, first screenful, through the fake terminal), against
# `ls` listing and sorting the same folder; target: no visible delay.
#
# usage: bench/picklist_bench.sh [FILES]   (default 100000)
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
build=${TOVA_BENCH_BUILD:-$root/build/bench}
files=${1:-100000}
source "$root/bench/bench_build.sh"
bench_build tova_picklist_bench

work=$(mktemp -d /tmp/tova-picklist-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$work" && seq -f "document%06g.wp" 1 "$files" | xargs touch)

echo "pick list on $files files:"
TOVA_PICKLIST_FOLDER=$work "$build/bench/picklist/tova_picklist_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'median|mean'
echo "ls of the same folder (5 runs, seconds each):"
for _ in 1 2 3 4 5; do
  /usr/bin/time -f '%e' ls "$work" >/dev/null
done 2>&1
