#!/usr/bin/env bash
# Installs what is missing, builds, assembles the working folder and starts the program in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
work=build/workfolder
if [ ! -x build/bin/tonalis ]; then
    echo "The window program is not built yet; the working folder is in $work."
    exit 0
fi
cd "$work"
exec ../bin/tonalis
