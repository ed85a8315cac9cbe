#!/usr/bin/env bash
# Drastic Surgery throughput against dd bs=15000 on the same 256 MB file, in
# the same run, rounds interleaved; and peak memory for a 1 MB and a 256 MB
# input (it must not grow with the file).
#
# usage: bench/surgery_bench.sh [BUILD_DIR] [ROUNDS]
#   BUILD_DIR defaults to build/surgery/release (configured and built here,
#   Release, benchmarks on). Scratch files go to /tmp and are removed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
build=${1:-$root/build/surgery/release}
rounds=${2:-9}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVA_BUILD_BENCH=ON \
  -DTOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tova_surgery_bench >/dev/null
bench=$build/bench/surgery/tova_surgery_bench

work=$(mktemp -d /tmp/tova-surgery-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
big=$work/big.doc
small=$work/small.doc
head -c $((256 << 20)) /dev/urandom >"$big"
head -c $((1 << 20)) /dev/urandom >"$small"
cat "$big" >/dev/null  # both contenders read from the page cache

# dd's own report: "... bytes ... copied, 0.123 s, ..."
dd_seconds() {
  rm -f "$work/dd.out"
  dd if="$big" of="$work/dd.out" bs=15000 2>&1 | sed -n 's/.* copied, \([0-9.e-]*\) s.*/\1/p'
  rm -f "$work/dd.out"
}

# One copy of the big file inside the bench, in seconds.
surgery_seconds() {
  TOVA_SURGERY_BENCH_INPUT=$big "$bench" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(b["real_time"]/1e3)'
}

peak_rss_kb() {
  TOVA_SURGERY_BENCH_INPUT=$1 "$bench" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print(int(json.load(sys.stdin)["benchmarks"][0]["peak_rss_kb"]))'
}

dd_times=()
surgery_times=()
for ((i = 0; i < rounds; i++)); do
  dd_times+=("$(dd_seconds)")
  surgery_times+=("$(surgery_seconds)")
done

python3 - "$rounds" "${dd_times[@]}" "${surgery_times[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1])
dd = [float(x) for x in sys.argv[2:2 + n]]
su = [float(x) for x in sys.argv[2 + n:2 + 2 * n]]
mb = 256 * 1024 * 1024 / 1e6  # decimal MB of the 256 MiB file
print(f"rounds: {n}, file: 256 MiB, DocStart 16")
print("dd bs=15000       s: " + " ".join(f"{x:.3f}" for x in dd))
print("Drastic Surgery   s: " + " ".join(f"{x:.3f}" for x in su))
md, ms = statistics.median(dd), statistics.median(su)
print(f"median throughput: dd {mb / md:.0f} MB/s, Drastic Surgery {mb / ms:.0f} MB/s")
print(f"ratio (median) Drastic Surgery / dd: {md / ms:.2f}x (target >= 0.8x)")
print(f"ratio (best)   Drastic Surgery / dd: {min(dd) / min(su):.2f}x")
PY

rss_small=$(peak_rss_kb "$small")
rss_big=$(peak_rss_kb "$big")
echo "peak RSS: 1 MiB input ${rss_small} KB, 256 MiB input ${rss_big} KB"
