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
if [ ! -d "$work" ]; then
    echo "The working folder $work has not been assembled."
    exit 1
fi
# The window needs a display: X11 or Wayland, unless a Qt platform is chosen by hand.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found (neither X11 nor Wayland): start the program under a virtual display, e.g. xvfb-run -a bash scripts/run.sh"
    exit 1
fi
cd "$work"
exec ../bin/tonalis
