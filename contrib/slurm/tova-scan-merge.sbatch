#!/usr/bin/env bash
# The step after a job array of tova-scan-shard.sbatch: the N shards'
# JSON Lines made one, RUN_DIR/report.jsonl, sorted by path, and with
# REPAIR_DIR the shards' manifests made one, RUN_DIR/manifest.jsonl. A
# shard's report that is missing fails the step and names it.
#
#   jobs=$(sbatch --parsable --array=0-3 tova-scan-shard.sbatch RUN_DIR ... ARCHIVE)
#   sbatch --dependency=afterok:$jobs --kill-on-invalid-dep=yes tova-scan-merge.sbatch RUN_DIR 4 [REPAIR_DIR]
#
# TOVA_SCAN names the tova-scan to run (default: the one on PATH).
#SBATCH --job-name=tova-scan-merge
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: sbatch --dependency=afterok:JOB $0 RUN_DIR N [REPAIR_DIR]" >&2
  exit 2
fi
run_dir=$1
count=$2
repair_dir=${3:-}
scan=${TOVA_SCAN:-tova-scan}

shards=()
for ((k = 0; k < count; k++)); do shards+=("$run_dir/shard-$k-of-$count.jsonl"); done
"$scan" merge "$run_dir/report.jsonl" "${shards[@]}"

if [ -n "$repair_dir" ]; then
  # A shard that wrote nothing has no manifest.
  manifests=()
  for ((k = 0; k < count; k++)); do
    manifest="$repair_dir/tova-manifest.$k-of-$count.jsonl"
    [ -f "$manifest" ] && manifests+=("$manifest")
  done
  if [ ${#manifests[@]} -gt 0 ]; then
    "$scan" merge "$run_dir/manifest.jsonl" "${manifests[@]}"
  fi
fi
