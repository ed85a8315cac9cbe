#!/usr/bin/env bash
# Builds tova with its tests and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh test scale
cmake --preset default -DTOVA_BUILD_TESTS=ON
cmake --build --preset default
ctest --preset default
