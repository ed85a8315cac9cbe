#!/usr/bin/env bash
# Four shards of tova-scan run by GNU parallel on one machine, merged, give
# what one run gives; with one shard failed, the merge names the missing
# report, and once parallel has run the failed job again (--resume-failed)
# the merge gives the same.
#   gnu_parallel_test.sh TOVA-SCAN ARCHIVE-GENERATOR SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/scale_common.sh"
need_tools parallel python3
trap cleanup_work EXIT
started=$SECONDS
make_one_run

run="$work/parallel"
mkdir -p "$run"
cd "$run"
# The README's lines: each job its shard of the archive, run by the
# script a Slurm array runs; then the merges.
shards() {
  parallel --will-cite --joblog "$run/jobs.log" "$@" -j 4 \
    TOVA_SHARD={} TOVA_SHARDS=4 "$source_dir/contrib/slurm/tova-scan-shard.sbatch" "$run" --repair-into fixed \
    -r "$work/archive" ::: 0 1 2 3
}
merge() {
  "$scan" merge "$run/report.jsonl" "$run"/shard-{0,1,2,3}-of-4.jsonl &&
    "$scan" merge "$run/manifest.jsonl" fixed/tova-manifest.*-of-4.jsonl
}
export TOVA_SCAN=$scan
shards
merge
check_merged "$run"

rm -rf "$run"/* fixed
if TOVA_SCAN=$(failing_scan) TOVA_TEST_FAILING_SHARD=2 shards; then
  echo "FAILED: parallel says every job ran though shard 2 failed" >&2
  exit 1
fi
if merge 2>"$run/merge.err"; then
  echo "FAILED: the merge ran without shard 2's report" >&2
  exit 1
fi
grep -q "shard-2-of-4.jsonl" "$run/merge.err"
shards --resume-failed
# The header, the four jobs and the one run again.
[ "$(grep -c . "$run/jobs.log")" -eq 6 ] || { echo "FAILED: not the failed job alone ran again" >&2; exit 1; }
merge
check_merged "$run"
echo "parallel: $((SECONDS - started)) s"
