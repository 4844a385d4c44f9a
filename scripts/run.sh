#!/usr/bin/env bash
# Installs what the program needs, builds the window, the converters and tonalis-cli (no tests),
# assembles the working folder and starts the program in it.
#
# build/ is shared with scripts/build.sh and scripts/test.sh: a build folder made here leaves
# the tests, benchmarks and tools out, with the compiler flags of build.sh, so a later test.sh
# turns them on and adds them without building anything twice. An existing build/ keeps its
# settings; only what the window needs is built.
set -euo pipefail
cd "$(dirname "$0")/.."

# The window needs a display: X11 or Wayland, unless a Qt platform is chosen by hand. Told
# before anything is installed or built.
virtual="under a virtual display, e.g. xvfb-run -a bash scripts/run.sh"
if ! command -v xvfb-run >/dev/null 2>&1; then
    virtual="$virtual (Debian packages xvfb and xauth)"
fi
case ${QT_QPA_PLATFORM:-} in
    '' | xcb | wayland)
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            echo "No display found (neither X11 nor Wayland): start the program $virtual"
            exit 1
        fi
        # An X display of this machine (":N", ":N.S" or "unix:N") is a socket, in the file
        # system or in the abstract name space; a display of another host is left to the
        # window to open.
        if { [ -z "${WAYLAND_DISPLAY:-}" ] || [ "${QT_QPA_PLATFORM:-}" = xcb ]; } &&
            [[ ${DISPLAY:-} =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
            socket=/tmp/.X11-unix/X${BASH_REMATCH[2]}
            if [ ! -S "$socket" ] &&
                ! awk -v name="@$socket" '$NF == name { found = 1 } END { exit !found }' \
                    /proc/net/unix 2>/dev/null; then
                echo "Cannot open the display \"$DISPLAY\" named by DISPLAY: start the program on a running display, or $virtual"
                exit 1
            fi
        fi
        ;;
esac

bash scripts/install-deps.sh --run
if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset linux -DTONALIS_BUILD_TESTS=OFF -DTONALIS_BUILD_BENCH=OFF
else
    cmake -S . -B build
fi
# The working folder brings the converters and tonalis-cli with it.
cmake --build build -j"$(nproc)" --target tonalis workfolder

work=build/workfolder
if [ ! -x build/bin/tonalis ]; then
    echo "The window program is not built yet; the working folder is in $work."
    exit 0
fi
if [ ! -d "$work" ]; then
    echo "The working folder $work has not been assembled."
    exit 1
fi
cd "$work"
exec ../bin/tonalis
