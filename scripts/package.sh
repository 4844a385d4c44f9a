#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in build/package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
rm -rf build/package
cpack --config build/CPackConfig.cmake -G DEB -B build/package
ls build/package/tonalis_*.deb
