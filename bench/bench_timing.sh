# Sourced by the benchmark scripts.
# elapsed_ns COMMAND...: the nanoseconds COMMAND takes, its output discarded
# and its standard input empty. A command that fails is timed all the same:
# tova-scan exits 1 when it finds damage, rg when it finds no match.
elapsed_ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null || true
  end=$(date +%s%N)
  echo $((end - start))
}
