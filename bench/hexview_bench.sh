#!/usr/bin/env bash
# Figures for the hex cursor view, through the fake terminal (each key is
# decoded, handled, drawn, written as terminal bytes and read back):
#   - time per key on a 1 GiB file: end of file (Ctrl-PgDn), PgUp (100 a
#     round), top of file (Ctrl-PgUp), End; target under 5 ms each
#   - peak resident memory after those keys and a find over the 1 GiB file,
#     against the fake terminal alone; target under 8 MiB more
#   - find of a text that stands only at the end of a 256 MiB file, against
#     `grep -c -F` on the same file, rounds interleaved; target at most 2x
#
# usage: bench/hexview_bench.sh [ROUNDS]   (default 9)
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench, made
#                     with `cmake --preset bench` when missing)
# The 1 GiB file is sparse (its last bytes written); the 256 MiB file holds
# generated words. Both go to a temporary folder under /tmp, deleted at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
build=${TOVA_BENCH_BUILD:-$root/build/bench}
rounds=${1:-9}

source "$root/bench/bench_build.sh"
bench_build tova_hexview_bench
bench=$build/bench/hexview/tova_hexview_bench

work=$(mktemp -d /tmp/tova-hexview-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
big=$work/big.bin
text=$work/text.bin
needle="NEEDLE-AT-THE-END-7f3a"
truncate -s 1G "$big"
printf 'the last line of the big file' | dd of="$big" bs=1 seek=$(((1 << 30) - 29)) conv=notrunc status=none
"$bench" make-text "$text" 256 "$needle"
cat "$text" >/dev/null  # both contenders read from the page cache

python3 - "$bench" "$big" "$text" "$needle" "$rounds" <<'PY'
import json, statistics, subprocess, sys, time

bench, big, text, needle, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
med = statistics.median

# Time per key: Google Benchmark repetitions, their median rate.
out = subprocess.run([bench, "keys", big, f"--benchmark_repetitions={rounds}",
                      "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                     check=True, capture_output=True, text=True).stdout
rates = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rates[b["run_name"]] = b["items_per_second"]
print(f"1 GiB file, 80x25 fake terminal, median of {rounds} repetitions (target < 5 ms a key):")
for name, label in [("EndOfFile", "end of file (Ctrl-PgDn)"), ("PageUp", "PgUp, 100 a round"),
                    ("TopOfFile", "top of file (Ctrl-PgUp)"), ("EndOfLine", "End (end of the line)")]:
    print(f"  {label:26s} {1e3 / rates[name]:8.3f} ms a key")

def run(args):
    start = time.perf_counter()
    done = subprocess.run(args, check=False, capture_output=True, text=True, env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"})
    return time.perf_counter() - start, done

def peak(args):
    _, done = run(args)
    return int(done.stdout.split("peak_rss_kb")[1].split()[0])

empty, used = [], []
for _ in range(min(rounds, 5)):
    empty.append(peak([bench, "rss"]))
    used.append(peak([bench, "rss", big]))
print(f"peak RSS: fake terminal alone {med(empty):.0f} KB, after the keys and a find over 1 GiB "
      f"{med(used):.0f} KB: {(med(used) - med(empty)) / 1024:.2f} MiB more (target < 8 MiB)")

grep_s, view_s, inner_ms = [], [], []
for _ in range(rounds):
    t, done = run(["grep", "-c", "-F", needle, text])
    assert done.stdout.strip() == "1", done.stdout
    grep_s.append(t)
    t, done = run([bench, "find", text, needle])
    assert "match 268435456" in done.stdout, done.stdout
    view_s.append(t)
    inner_ms.append(float(done.stdout.split("find_ms")[1].split()[0]))
print(f"find a text at the end of 256 MiB, {rounds} rounds interleaved, whole processes:")
print("  grep -c -F (LC_ALL=C) s: " + " ".join(f"{x:.3f}" for x in grep_s))
print("  hex view find        s: " + " ".join(f"{x:.3f}" for x in view_s))
print(f"  medians: grep {med(grep_s):.3f} s, hex view {med(view_s):.3f} s "
      f"(the find itself {med(inner_ms):.1f} ms); ratio hex view / grep {med(view_s) / med(grep_s):.2f}x "
      f"(target <= 2x)")
PY
