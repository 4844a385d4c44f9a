#!/usr/bin/env bash
# Installs what the build, the tests and the program need on Debian 12.
# Runs apt-get as root, or through sudo for an ordinary user.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev                      # the window
    libgtest-dev libgmock-dev         # tests
    libbenchmark-dev                  # benchmarks
    libcli11-dev nlohmann-json3-dev   # the command line: its options and its JSON report
    clang-14 libclang-rt-14-dev       # fuzzers (libFuzzer with sanitizers)
    python3 python3-mido              # an independent MIDI reader for the tests
    openttd-openmsx mma               # real MIDI files nobody here wrote, for the converter tests
    libpugixml-dev                    # MIDNAM kit layouts (XML) for the command line
    librsvg2-bin                      # renders the map picture of the docs to PNG
    fonts-dejavu-core                 # text in offscreen screenshots
    xvfb xauth                        # a virtual display for machines without one
    dpkg-dev file desktop-file-utils  # the Debian package: its dependencies and desktop entry
    g++-mingw-w64-x86-64-posix        # the Windows cross-build
    wine wine64                       # runs the Windows build's tests
    googletest                        # GoogleTest's sources, built for Windows
)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
