#!/usr/bin/env bash
# Configures and builds into build/ with the `linux` preset (warnings are errors).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset linux
cmake --build --preset linux -j"$(nproc)"
