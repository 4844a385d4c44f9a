#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# A short fuzzing run of the converters' readers (libFuzzer with sanitizers).
bash bench/fuzz.sh 15
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The Qt-free programs and tests with AddressSanitizer, UndefinedBehaviorSanitizer and the
# standard library's assertions, in build-sanitize/.
cmake --preset sanitize
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"
# tonalis-cli's parallel remap under ThreadSanitizer, in build-tsan/.
cmake --preset tsan
cmake --build --preset tsan -j"$(nproc)"
ctest --preset tsan -j"$(nproc)"
# The same core, converters and tests built for Windows, run under Wine.
bash scripts/test-windows.sh
