#!/usr/bin/env bash
# How much of a document tova-scan combine gets back from damaged copies:
# every corpus document copied two and three times, each copy damaged on
# its own (one kind with other seeds, or kinds mixed), combined, and read
# back by wpd2text and a strict reader against the original; beside it each
# copy repaired alone by tova-scan --repair-into. Prints a table by case,
# the versions refused, and the time of three copies of the largest
# document; exits 1 when a target is missed. The copies stay in WORK.
#
# usage: bench/combine_measure.sh [SEEDS] [WORK]   (defaults 5 and a temporary folder)
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench test
seeds=${1:-5}
work=${2:-}
build=${TOVA_BENCH_BUILD:-$root/build/bench}
source "$root/bench/bench_build.sh"
bench_build tova-scan tova_combine_measure
if [[ -z $work ]]; then
  work=$(mktemp -d /tmp/tova-combine.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
"$build/bench/combine/tova_combine_measure" "$root/../shared/corpus" "$work" "$build/src/scan/tova-scan" "$seeds"
