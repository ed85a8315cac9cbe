#!/usr/bin/env bash
# Builds tova and repairs the damaged sample document examples/damaged.wp
# into build/demo/repaired.wp, in line mode (no screen, for any terminal).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh build
cmake --preset default -DTOVA_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default --target tova
mkdir -p build/demo
# tova names the copy and what it did ("Repaired copy: ... (5 repairs, ...)").
./build/default/src/app/tova examples/damaged.wp build/demo/repaired.wp | cat
if command -v wpd2text >/dev/null; then
  echo "--- its text, read by wpd2text ---"
  wpd2text build/demo/repaired.wp
fi
