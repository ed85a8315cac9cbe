#!/usr/bin/env bash
# tova-scan against ripgrep on an archive of real documents: COUNT copies
# of the corpus documents (three in ten with damaged text) in 40 folders,
# page cache warm. Both read every file: `rg -c -uuu` for a string no file
# holds, and tova-scan's triage (which reads no document with the WP5
# reader when it writes nothing). Wall time on every core and on one,
# rounds interleaved, medians; the system calls a file costs tova-scan
# (strace -c -f), where strace is there; and the batch repair into a fresh
# folder with the reader against the same without it; and the triage with
# --copies (every file there a copy of one of the corpus documents: the
# most groups to find) against the triage alone.
#
# usage: bench/scan_rg_bench.sh [ROUNDS] [COUNT]   (defaults 9 and 20000)
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
command -v rg >/dev/null || { echo "scan_rg_bench: no ripgrep (apt-get install ripgrep)"; exit 2; }
rounds=${1:-9}
count=${2:-20000}
corpus=$root/../shared/corpus
[[ -d $corpus ]] || { echo "scan_rg_bench: no corpus at $corpus"; exit 2; }
build=${TOVA_BENCH_BUILD:-$root/build/bench}
source "$root/bench/bench_build.sh"
source "$root/bench/bench_timing.sh"
bench_build tova-scan tova_make_corpus_archive
scan=$build/src/scan/tova-scan

work=$(mktemp -d /tmp/tova-rg-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/scan/tova_make_corpus_archive" "$corpus" "$work/a" "$count" 1
find "$work/a" -type f -print0 | xargs -0 cat >/dev/null  # into the page cache
echo "archive: $count files, $(du -sh "$work/a" | cut -f1)"

declare -a scan_all scan_one rg_all rg_one batch_reader batch_plain copies
for ((r = 0; r < rounds; r++)); do
  scan_all+=("$(elapsed_ns "$scan" --no-progress -r "$work/a")")
  rg_all+=("$(elapsed_ns rg -c -uuu XYZZYQ "$work/a")")
  scan_one+=("$(elapsed_ns "$scan" --no-progress -j1 -r "$work/a")")
  rg_one+=("$(elapsed_ns rg -j1 -c -uuu XYZZYQ "$work/a")")
  rm -rf "$work/out"
  batch_reader+=("$(elapsed_ns "$scan" --no-progress -r "$work/a" --repair-into "$work/out")")
  rm -rf "$work/out"
  batch_plain+=("$(elapsed_ns "$scan" --no-progress --no-reader -r "$work/a" --repair-into "$work/out")")
  copies+=("$(elapsed_ns "$scan" --no-progress --copies -r "$work/a")")
done
calls=""
if command -v strace >/dev/null; then
  calls=$(strace -f -c -o "$work/strace" "$scan" --no-progress -r "$work/a" >/dev/null 2>&1 || true
          awk '$NF == "total" { print $(NF-2) }' "$work/strace")
fi

python3 - "$rounds" "$count" "$calls" "${scan_all[@]}" "${rg_all[@]}" "${scan_one[@]}" "${rg_one[@]}" \
  "${batch_reader[@]}" "${batch_plain[@]}" "${copies[@]}" <<'PY'
import statistics, sys
n, files, calls = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
t = [int(x) / 1e9 for x in sys.argv[4:]]
scan_all, rg_all, scan_one, rg_one, batch_reader, batch_plain, copies = (t[k * n:(k + 1) * n] for k in range(7))
m = statistics.median
print(f"{n} rounds interleaved, medians (s):")
print(f"  triage, every core:  tova-scan {m(scan_all):.3f}  rg {m(rg_all):.3f}  ratio {m(scan_all) / m(rg_all):.2f}")
print(f"  triage, one thread:  tova-scan {m(scan_one):.3f}  rg {m(rg_one):.3f}  ratio {m(scan_one) / m(rg_one):.2f}")
print(f"  --repair-into, every core: with the reader {m(batch_reader):.3f}, --no-reader {m(batch_plain):.3f}, "
      f"ratio {m(batch_reader) / m(batch_plain):.2f}")
print(f"  --copies, every core: {m(copies):.3f} against the triage's {m(scan_all):.3f}, "
      f"ratio {m(copies) / m(scan_all):.2f}")
if calls:
    print(f"  system calls: {int(calls) / files:.1f} a file ({calls} in all)")
for name, v in (("scan -j all", scan_all), ("rg", rg_all), ("scan -j1", scan_one), ("rg -j1", rg_one),
                ("batch reader", batch_reader), ("batch plain", batch_plain), ("copies", copies)):
    print(f"  rounds {name:12s}: " + " ".join(f"{x:.3f}" for x in v))
PY
