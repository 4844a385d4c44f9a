#!/usr/bin/env bash
# Configures and builds into build/ with the `linux` preset (warnings are errors).
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests and benchmarks are turned on here, also in a build/ that scripts/run.sh made without.
cmake --preset linux -DTONALIS_BUILD_TESTS=ON -DTONALIS_BUILD_BENCH=ON
cmake --build --preset linux -j"$(nproc)"
