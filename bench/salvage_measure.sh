#!/usr/bin/env bash
# How much of a damaged document comes back, unattended (tova-scan
# --repair-into) and by a person who knows the damage (tova with the right
# answers and start): every corpus document damaged in every class, SEEDS
# seeds each, read back by wpd2text. Prints a table by class; exits 1 when
# a target is missed. The copies and a line for each stay in WORK.
#
# usage: bench/salvage_measure.sh [SEEDS] [WORK]   (defaults 5 and a temporary folder)
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench test
seeds=${1:-5}
work=${2:-}
build=${TOVA_BENCH_BUILD:-$root/build/bench}
source "$root/bench/bench_build.sh"
bench_build tova tova-scan tova_salvage_measure
if [[ -z $work ]]; then
  work=$(mktemp -d /tmp/tova-salvage.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
"$build/bench/salvage/tova_salvage_measure" "$root/../shared/corpus" "$work" \
  "$build/src/app/tova" "$build/src/scan/tova-scan" "$seeds"
