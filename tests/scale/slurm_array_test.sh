#!/usr/bin/env bash
# A Slurm job array of four shards of tova-scan over an archive, merged by
# a step that waits for the array (afterok), gives what one run gives;
# with one task failed, the merge does not run, and once that task alone
# has run again the merge gives the same.
#   slurm_array_test.sh TOVA-SCAN ARCHIVE-GENERATOR SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/scale_common.sh"
. "$scale_dir/slurm_cluster.sh"
need_tools munged mungekey slurmctld slurmd sbatch sinfo python3
trap 'stop_cluster; cleanup_work' EXIT
started=$SECONDS

start_cluster "$work/cluster"
echo "cluster idle after $((SECONDS - started)) s"
make_one_run

contrib="$source_dir/contrib/slurm"
run="$work/slurm"
mkdir -p "$run"
cd "$run"
# Each task of the array scans its shard; the merge step waits for all.
array() {
  timeout 300 sbatch --parsable --array="$1" --output="$run/task-%a.log" "$contrib/tova-scan-shard.sbatch" \
    "$run" --repair-into fixed -r "$work/archive"
}
merge() {
  timeout 300 sbatch --wait --dependency="afterok:$1" --kill-on-invalid-dep=yes --output="$run/merge.log" \
    "$contrib/tova-scan-merge.sbatch" "$run" 4 fixed
}

export TOVA_SCAN="$scan"
jobs=$(array 0-3)
merge "$jobs"
check_merged "$run"
echo "four tasks and the merge: $((SECONDS - started)) s"

# Task 2 fails: the merge is never run.
rm -rf "$run"/* "$run"/fixed
TOVA_SCAN=$(failing_scan)
export TOVA_SCAN TOVA_TEST_FAILING_SHARD=2
jobs=$(array 0-3)
# The merge is cancelled, never run (sbatch --wait may still say 0).
merge "$jobs" || true
if [ -e "$run/merge.log" ] || [ -e "$run/report.jsonl" ]; then
  echo "FAILED: the merge ran after a task had failed" >&2
  exit 1
fi
grep -q "shard 2/4 fails" "$run/task-2.log"
[ ! -e "$run/shard-2-of-4.jsonl" ]
# Task 2 alone again, the whole run's count given, then the merge.
unset TOVA_TEST_FAILING_SHARD
jobs=$(TOVA_SHARDS=4 array 2)
merge "$jobs"
check_merged "$run"
echo "slurm: $((SECONDS - started)) s in all"
