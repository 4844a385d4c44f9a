#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors).
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests and benchmarks are turned on here, also in a build/ that scripts/run.sh made without.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALIS_WERROR=ON \
    -DTONALIS_BUILD_TESTS=ON -DTONALIS_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"
