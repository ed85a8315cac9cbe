#!/usr/bin/env bash
# The HTML report of 20,000 files: the time tova-scan report takes to make
# the page, the time headless Chromium takes to open it (navigation start to
# the end of the load event, the script's first drawing of the table
# included), and the time a filter by status and a search take to draw the
# table again. Medians of the rounds.
#
# The records come from a scan (with copies) of an archive of the corpus's
# documents (tova_make_corpus_archive, three in ten damaged); every damaged
# file's record then gains the fields the scan is growing (damage kinds,
# decided_by, copy_status, exports and a reading_diff of some 300 words), so
# that the page is as large as a fuller scan would make it.
#
# usage: bench/html_bench.sh [ROUNDS] [FILES]   (defaults 5 and 20000)
#   TOVA_BENCH_BUILD  the optimised build folder (default build/bench)
#   TOVA_CORPUS_DIR   the corpus (default ../shared/corpus beside the tree)
# Everything goes to a temporary folder under /tmp, deleted at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install_deps.sh" bench
rounds=${1:-5}
count=${2:-20000}
build=${TOVA_BENCH_BUILD:-$root/build/bench}
corpus=${TOVA_CORPUS_DIR:-$root/../shared/corpus}
source "$root/bench/bench_build.sh"
source "$root/bench/bench_timing.sh"
bench_build tova-scan tova_make_corpus_archive
scan=$build/src/scan/tova-scan

work=$(mktemp -d /tmp/tova-html-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/scan/tova_make_corpus_archive" "$corpus" "$work/archive" "$count" 1
(cd "$work" && { "$scan" --json --no-progress -r --repair-into copies archive >scan.jsonl || true; })

python3 - "$work/scan.jsonl" "$work/run.jsonl" <<'PY'
import json, random, sys
rng = random.Random(1)
words = ("the archive kept every letter of the parish council from nineteen eighty one to the end "
         "of the century and each minute was typed again when the old machine failed").split()
with open(sys.argv[1]) as scan, open(sys.argv[2], "w") as out:
    for line in scan:
        r = json.loads(line)
        damaged = r["status"] == "damaged"
        r["damage"] = ["text"] if damaged and r["repair_count"] else (["header"] if damaged else [])
        r["warnings"] = []
        r["decided_by"] = "reader" if damaged else "evidence"
        r["copy_status"] = "well-formed" if r.get("repair_outcome") == "repaired" else None
        r["exports"] = []
        if damaged:
            diff = []
            for _ in range(30):
                diff.append(["same", " ".join(rng.choice(words) for _ in range(9))])
                kind = rng.choice(["gained", "gone", "lost"])
                diff.append([kind, "x\u00e9Qz" if kind == "gone" else rng.choice(words)])
                if kind == "gone":
                    diff.append(["marker", "**FIX**"])
            r["reading_diff"] = diff
            r["reading_diff_cut"] = True
        out.write(json.dumps(r, separators=(",", ":")) + "\n")
PY

made=()
for ((r = 0; r < rounds; r++)); do
  made+=("$(elapsed_ns "$scan" report --html "$work/page.html" "$work/run.jsonl")")
done
"$scan" report --html "$work/page.html" "$work/run.jsonl"

/usr/bin/python3 - "$rounds" "$count" "$work" "${made[@]}" <<'PY'
import os, statistics, sys, tempfile
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
rounds, files, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
made = [int(x) / 1e9 for x in sys.argv[4:]]
page = os.path.join(work, "page.html")
options = webdriver.ChromeOptions()
for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--window-size=1280,1000",
             "--user-data-dir=" + tempfile.mkdtemp(dir=work)]:
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
loads, status_filters, searches = [], [], []
for r in range(rounds):
    driver.get("about:blank")
    driver.get("file://" + page)
    loads.append(driver.execute_script(
        "var n = performance.getEntriesByType('navigation')[0]; return n.loadEventEnd - n.startTime;") / 1e3)
    status_filters.append(driver.execute_script("""
        var s = document.getElementById('filter-status'), t = performance.now();
        s.value = '1'; s.dispatchEvent(new Event('change'));
        var spent = performance.now() - t;
        s.value = '-1'; s.dispatchEvent(new Event('change'));
        return spent;""") / 1e3)
    searches.append(driver.execute_script("""
        var s = document.getElementById('filter-text'), t = performance.now();
        s.value = 'f17/doc1'; s.dispatchEvent(new Event('input'));
        var spent = performance.now() - t;
        s.value = ''; s.dispatchEvent(new Event('input'));
        return spent;""") / 1e3)
driver.quit()
size = os.path.getsize(page)
records = os.path.getsize(os.path.join(work, "run.jsonl"))
print(f"{files} files, {records / 2**20:.1f} MiB of JSON Lines, a page of {size / 2**20:.1f} MiB; {rounds} rounds, medians:")
print(f"  tova-scan report:           {statistics.median(made):.3f} s")
print(f"  Chromium opens the page:    {statistics.median(loads):.3f} s")
print(f"  filter by status:           {statistics.median(status_filters) * 1e3:.1f} ms")
print(f"  search for a name:          {statistics.median(searches) * 1e3:.1f} ms")
print("  rounds report s: " + " ".join(f"{x:.3f}" for x in made))
print("  rounds open   s: " + " ".join(f"{x:.3f}" for x in loads))
PY
