#!/usr/bin/env bash
# Cross-builds the core, the converters and their tests for Windows with MinGW-w64 into
# build-windows/ and runs the tests under Wine. Wine works in a fresh prefix in a temporary
# folder, which is removed at the end; it needs no display and no input.
set -euo pipefail
cd "$(dirname "$0")/.."

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tonalis-wine.XXXXXX")"
export WINEPREFIX
export WINEDEBUG=-all
# No prompts to install Wine's .NET or HTML engines.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
finish() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap finish EXIT

# One Wine server serves every program of the run; the prefix is made once, here.
wineserver -p </dev/null
wineboot --init </dev/null >/dev/null 2>&1 || {
    echo "Wine could not set up its prefix in $WINEPREFIX" >&2
    exit 1
}

cmake --preset windows-mingw </dev/null
cmake --build --preset windows-mingw -j"$(nproc)" </dev/null
# Now and then Wine fails to start a test program at all (it ends at once, with no output);
# such a test is run once more. A test that fails for a reason of its own fails both times.
ctest --preset windows-mingw -j"$(nproc)" --repeat until-pass:2 </dev/null
