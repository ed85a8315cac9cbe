#!/usr/bin/env bash
# One task of a Slurm job array of tova-scan: task K of N scans shard K/N
# of the archive (every file whose place in the walk's order is K modulo N)
# and writes its JSON Lines to RUN_DIR/shard-K-of-N.jsonl, whole or not at
# all. Copies (--repair-into DIR) of all shards go into one DIR, each
# shard's manifest beside them as DIR/tova-manifest.K-of-N.jsonl.
#
#   sbatch --array=0-3 tova-scan-shard.sbatch RUN_DIR [TOVA-SCAN OPTION]... ARCHIVE...
#
# N is the array's task count. A task run again alone (--array=2) is an
# array of one task: give it the count of the whole run,
#   sbatch --array=2 --export=ALL,TOVA_SHARDS=4 tova-scan-shard.sbatch RUN_DIR ...
# Without Slurm, TOVA_SHARD=K and TOVA_SHARDS=N name the shard, as GNU
# parallel gives them:
#   parallel --joblog jobs.log -j 4 TOVA_SHARD={} TOVA_SHARDS=4 tova-scan-shard.sbatch RUN_DIR ... ::: 0 1 2 3
# TOVA_SCAN names the tova-scan to run (default: the one on PATH).
#SBATCH --job-name=tova-scan
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: sbatch --array=0-N-1 $0 RUN_DIR [TOVA-SCAN OPTION]... ARCHIVE..." >&2
  exit 2
fi
run_dir=$1
shift
task=${TOVA_SHARD:-${SLURM_ARRAY_TASK_ID:?neither a task of a job array (sbatch --array) nor given TOVA_SHARD}}
count=${TOVA_SHARDS:-${SLURM_ARRAY_TASK_COUNT:?the count of shards: TOVA_SHARDS}}
if [ "$task" -ge "$count" ]; then
  echo "$0: task $task of $count shards: a task run again alone needs --export=ALL,TOVA_SHARDS=N" >&2
  exit 2
fi
mkdir -p "$run_dir"
report="$run_dir/shard-$task-of-$count.jsonl"
status=0
"${TOVA_SCAN:-tova-scan}" --no-progress --shard "$task/$count" --json -o "$report" "$@" || status=$?
# 0 and 1 say what the scan found; 2 a file that could not be read or
# written, said in this task's log: the shard is whole once its report is.
if [ "$status" -le 1 ] || { [ "$status" -eq 2 ] && [ -f "$report" ]; }; then
  exit 0
fi
exit "$status"
