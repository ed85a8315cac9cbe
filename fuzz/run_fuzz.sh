#!/usr/bin/env bash
# Builds the fuzzers and runs them for a bounded time: a third of it on the
# Ordinary Way, a quarter on the toolkit's prompts, a quarter on the hex
# view and the start-of-text selection, the rest on combining damaged
# copies of a document.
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
# The build's own output only when it fails (ninja says its errors on
# standard output).
if ! built=$(cmake --build "$build" --target tova_repair_fuzzer tova_prompts_fuzzer tova_hexview_fuzzer \
  tova_combine_fuzzer 2>&1); then
  echo "$built"
  exit 1
fi
prompt_seconds=$((seconds / 4))
hexview_seconds=$((seconds / 4))
combine_seconds=$((seconds / 6))
seconds=$((seconds - prompt_seconds - hexview_seconds - combine_seconds))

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

# Hex view seeds: an 80 x 25 screen, a 200-byte file (a header whose
# pointer names no place, or one that leaves text), then keys.
mkdir -p "$work/hexview"
header() { printf '\xffWPC%b\x01\x0a\x00\x00\x00\x00\x00\x00' "$1"; }
{ printf '\x4f\x18\xc8\x00'; header '\xf9\xff\xff\xff'; head -c 184 /dev/zero | tr '\0' a
  printf '\x1b[B\x1b[C\x1b\rn'; } >"$work/hexview/move"
{ printf '\x4f\x18\xc8\x00'; header '\xf9\xff\xff\xff'; head -c 184 /dev/zero | tr '\0' a
  printf '\x11fa\r\r\x0c\x0b3\x113\x1bOP\x1b[6~\x1b\nl5\r\x1b1001\r\x1b\rn'; } >"$work/hexview/commands"
{ printf '\x4f\x18\xc8\x00'; header '\x10\x00\x00\x00'; head -c 184 /dev/zero | tr '\0' a
  printf 'n\x1b[6;5~\x1b1 2\r\x1b\ry'; } >"$work/hexview/offer"
"$build/fuzz/ui/tova_hexview_fuzzer" -max_total_time="$hexview_seconds" -timeout=20 -rss_limit_mb=2048 \
  -max_len=1024 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/hexview"

mkdir -p "$work/combine"
cp "$root"/fuzz/scan/seeds/* "$work/combine/"
"$build/fuzz/scan/tova_combine_fuzzer" -max_total_time="$combine_seconds" -timeout=20 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/combine"
