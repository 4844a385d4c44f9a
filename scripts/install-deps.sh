#!/usr/bin/env bash
# Installs what is missing on Debian 12. Runs apt-get as root, or through sudo for an ordinary
# user.
#   install-deps.sh          everything: the program, the tests, benchmarks, fuzzers, the
#                            Windows cross-build and the Debian package's checks
#   install-deps.sh --run    only what the window, the two converters and tonalis-cli need to
#                            build and run (scripts/run.sh)
set -euo pipefail

run_packages=(
    build-essential cmake
    qt6-base-dev                      # the window
    libqt6svg6                        # the window's icon (Qt's SVG icon engine)
    libcli11-dev nlohmann-json3-dev   # the command line: its options and its JSON report
    libpugixml-dev                    # MIDNAM kit layouts (XML) for the command line
    fonts-dejavu-core                 # text in the window where no other font is installed
)
test_packages=(
    pkg-config
    libgtest-dev libgmock-dev         # tests
    libbenchmark-dev                  # benchmarks
    clang-14 libclang-rt-14-dev       # fuzzers (libFuzzer with sanitizers)
    python3 python3-mido              # an independent MIDI reader for the tests
    python3-jsonschema                # checks tonalis-cli's reports against their schema
    zsh                               # checks the syntax of the zsh completion
    openttd-openmsx mma               # real MIDI files nobody here wrote, for the converter tests
    librsvg2-bin                      # renders the map picture of the docs to PNG
    dpkg-dev file desktop-file-utils  # the Debian package: its dependencies and desktop entry
    help2man                          # the package's manual pages, from the programs' --help
    lintian appstream                 # checks of the package and of its AppStream metadata
    xvfb xauth                        # a virtual display for machines without one
    x11-utils                         # xprop and xwininfo: the window's icon on a display
    g++-mingw-w64-x86-64-posix        # the Windows cross-build
    wine wine64                       # runs the Windows build's tests
    googletest                        # GoogleTest's sources, built for Windows
)

case ${1:-} in
    --run) packages=("${run_packages[@]}") ;;
    '') packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 [--run]" >&2
        exit 2
        ;;
esac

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
