#!/usr/bin/env bash
# scripts/run.sh tells about a missing or unreachable display in one line before it installs or
# builds anything. It runs here as a copy beside a stand-in of install-deps.sh that notes it was
# called.
#   run_script_test.sh SOURCE_DIR
set -uo pipefail

source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/scripts"
cp "$source/scripts/run.sh" "$tmp/scripts/run.sh"
printf '#!/bin/sh\ntouch "%s/installed"\nexit 3\n' "$tmp" >"$tmp/scripts/install-deps.sh"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A display number that no server on this machine serves.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || awk -v name="@/tmp/.X11-unix/X$free" \
    '$NF == name { found = 1 } END { exit !found }' /proc/net/unix 2>/dev/null; do
    free=$((free + 1))
done

virtual='under a virtual display, e.g. xvfb-run -a bash scripts/run.sh'
command -v xvfb-run >/dev/null 2>&1 || virtual="$virtual (Debian packages xvfb and xauth)"
# VARIABLES | LINE
while IFS='|' read -r variables expected; do
    eval "vars=($variables)"
    out=$(env -i PATH="$PATH" "${vars[@]}" bash "$tmp/scripts/run.sh" 2>&1)
    status=$?
    [ "$status" -eq 1 ] || fail "$variables: status $status"
    [ "$out" = "$(eval "printf '%s' \"$expected\"")" ] || fail "$variables: got [$out]"
    [ -e "$tmp/installed" ] && fail "$variables: installed before telling"
    rm -f "$tmp/installed"
done <<'CASES'
|No display found (neither X11 nor Wayland): start the program $virtual
DISPLAY=|No display found (neither X11 nor Wayland): start the program $virtual
QT_QPA_PLATFORM=xcb|No display found (neither X11 nor Wayland): start the program $virtual
DISPLAY=:$free|Cannot open the display \":$free\" named by DISPLAY: start the program on a running display, or $virtual
DISPLAY=unix:$free.0|Cannot open the display \"unix:$free.0\" named by DISPLAY: start the program on a running display, or $virtual
DISPLAY=:$free QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-0|Cannot open the display \":$free\" named by DISPLAY: start the program on a running display, or $virtual
CASES

# A display this machine cannot judge, and a platform without a display, go on to the install.
for variables in "DISPLAY=:$free WAYLAND_DISPLAY=wayland-0" "DISPLAY=otherhost:0" \
    "QT_QPA_PLATFORM=offscreen"; do
    eval "vars=($variables)"
    env -i PATH="$PATH" "${vars[@]}" bash "$tmp/scripts/run.sh" >/dev/null 2>&1
    [ -e "$tmp/installed" ] || fail "$variables: stopped before the install"
    rm -f "$tmp/installed"
done

[ "$failures" -eq 0 ]
