#!/usr/bin/env bash
# Builds the fuzzers and runs them for a bounded time: three quarters of it
# on the Ordinary Way, the rest on the toolkit's prompts.
#
# usage: fuzz/run_fuzz.sh [SECONDS]   (default 60)
#   TOVA_FUZZ_BUILD  build folder (default build/fuzz, made with
#                    `cmake --preset fuzz` when missing)
# The seeds are fuzz/repair/seeds plus the document text of every real
# document in ../shared/corpus, when that folder exists. A crash leaves its
# input in the build folder's artifacts/; add it to fuzz/repair/seeds as
# regression-NAME so that the replay test keeps it.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TOVA_FUZZ_BUILD:-$root/build/fuzz}

if [[ ! -f $build/CMakeCache.txt ]]; then
  if [[ $build == "$root/build/fuzz" ]]; then
    (cd "$root" && cmake --preset fuzz >/dev/null)
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DTOVA_BUILD_FUZZ=ON -DTOVA_BUILD_TESTS=OFF >/dev/null
  fi
fi
cmake --build "$build" --target tova_repair_fuzzer tova_prompts_fuzzer >/dev/null
prompt_seconds=$((seconds / 4))
seconds=$((seconds - prompt_seconds))

work=$(mktemp -d /tmp/tova-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$root"/fuzz/repair/seeds/* "$work/corpus/"
for doc in "$root"/../shared/corpus/*.wp; do
  [[ -f $doc ]] || continue
  pointer=$(od -An -tu4 -j4 -N4 "$doc" | tr -d ' ')
  tail -c +$((pointer + 1)) "$doc" >"$work/corpus/text-$(basename "$doc")"
done

artifacts=$build/artifacts
mkdir -p "$artifacts"
"$build/fuzz/repair/tova_repair_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus"

mkdir -p "$work/prompts"
printf '\0\0y1\rletter.doc\r\x1b[D\x7f\r' >"$work/prompts/seed"
"$build/fuzz/ui/tova_prompts_fuzzer" -max_total_time="$prompt_seconds" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/prompts"
