# What the tests of a run in shards share: the packages they need, the
# archive, one run's report to compare with, and the comparison.
# Sourced by a test, which has set -euo pipefail; the test's arguments:
# the tova-scan binary, the archive generator, the source tree.

scan=$1
make_archive=$2
source_dir=$3
scale_dir="$source_dir/tests/scale"

# A test whose tools are missing skips (77) where CI is not set; in CI
# it fails: the CI installs them.
need_tools() {
  local tool missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -z "${CI:-}" ]; then
    echo "skipped: not installed: ${missing[*]} (bash tools/install_deps.sh scale installs them)"
    exit 77
  fi
  echo "FAILED: not installed: ${missing[*]}; tools/test.sh installs them (tools/install_deps.sh scale)" >&2
  exit 1
}

work=$(mktemp -d)
cleanup_work() { rm -rf "$work"; }

# The archive, and one run of tova-scan over it in its own folder: the
# report sorted as merge sorts, and the manifest of its copies.
files=300
make_one_run() {
  "$make_archive" "$work/archive" "$files"
  mkdir -p "$work/one"
  (cd "$work/one" && "$scan" --no-progress -r "$work/archive" --json --repair-into fixed >report.jsonl 2>summary) ||
    [ $? -le 1 ]
}

# Asserts that run's merged report and manifest are one run's, every file
# of the archive in them once.
check_merged() {
  local run=$1
  python3 "$scale_dir/same_as_one_run.py" "$((files + 3))" "$work/one/report.jsonl" "$run/report.jsonl" \
    "$work/one/fixed/tova-manifest.jsonl" "$run/manifest.jsonl"
}

# A tova-scan that fails, as a lost machine would, where the test's switch
# TOVA_TEST_FAILING_SHARD names its shard.
failing_scan() {
  cat >"$work/failing-scan" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
previous=
for argument in "\$@"; do
  if [ "\$previous" = --shard ] && [ "\${argument%%/*}" = "\${TOVA_TEST_FAILING_SHARD:-none}" ]; then
    echo "shard \$argument fails, as the test asks" >&2
    exit 3
  fi
  previous=\$argument
done
exec "$scan" "\$@"
SCRIPT
  chmod +x "$work/failing-scan"
  echo "$work/failing-scan"
}
