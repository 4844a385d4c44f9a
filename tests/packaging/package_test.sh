#!/usr/bin/env bash
# The Debian package: built with CPack, its contents and fields, and the programs started from
# it unpacked into a temporary root.
#   package_test.sh BUILD_DIR SOURCE_DIR WITH_CLI(0|1) CASE
set -uo pipefail

build=$1
source=$2
with_cli=$3
case_name=$4
output=$build/package

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() { # WHAT ACTUAL EXPECTED
    [ "$2" = "$3" ] || fail "$1: got [$2], expected [$3]"
}

package() {
    local found=("$output"/tonalis_*.deb)
    if [ "${#found[@]}" -ne 1 ] || [ ! -f "${found[0]}" ]; then
        echo "no single package in $output: ${found[*]}" >&2
        exit 1
    fi
    printf '%s\n' "${found[0]}"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Unpacks the package into a temporary root.
unpack() {
    root=$tmp/root
    dpkg-deb -x "$(package)" "$root" || exit 1
}

case $case_name in
build)
    rm -rf "$output"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$output" || exit 1
    deb=$(package)
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"
    ;;

contents)
    deb=$(package)
    # Every file with its permissions: programs executable, everything else read-only data.
    expected=(
        "-rwxr-xr-x ./usr/bin/tonalis"
        "-rwxr-xr-x ./usr/libexec/tonalis/tonalis"
        "-rwxr-xr-x ./usr/libexec/tonalis/Midicsv.exe"
        "-rwxr-xr-x ./usr/libexec/tonalis/Csvmidi.exe"
        "-rw-r--r-- ./usr/share/applications/tonalis.desktop"
        "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/tonalis.svg"
        "-rw-r--r-- ./usr/share/metainfo/org.tonalis.tonalis.metainfo.xml"
        "-rw-r--r-- ./usr/share/doc/tonalis/copyright"
        "-rw-r--r-- ./usr/share/doc/tonalis/changelog.Debian.gz"
        "-rw-r--r-- ./usr/share/lintian/overrides/tonalis"
        "-rw-r--r-- ./usr/share/man/man1/tonalis.1.gz"
    )
    if [ "$with_cli" = 1 ]; then
        expected+=("-rwxr-xr-x ./usr/bin/tonalis-cli"
            "-rw-r--r-- ./usr/share/man/man1/tonalis-cli.1.gz"
            "-rw-r--r-- ./usr/share/bash-completion/completions/tonalis-cli"
            "-rw-r--r-- ./usr/share/zsh/vendor-completions/_tonalis-cli")
    fi
    while IFS= read -r file; do
        expected+=("-rw-r--r-- ./usr/share/tonalis/template/$file")
    done < <(cd "$source/data" &&
        { find setup.txt Help.rtf README.html transposer layouts -type f &&
            find samples -type f -name '*.csv' | sed 's/\.csv$/.mid/'; })
    expected_list=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
    actual_list=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | LC_ALL=C sort)
    expect_eq "files of the package" "$actual_list" "$expected_list"
    expect_eq "owners other than root" "$(dpkg-deb --contents "$deb" | awk '$2 != "root/root"')" ""

    expect_eq "name" "$(dpkg-deb --field "$deb" Package)" tonalis
    depends=$(dpkg-deb --field "$deb" Depends)
    for runtime in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libc6 libstdc++6; do
        [[ ", $depends," == *", $runtime "* || ", $depends," == *", $runtime,"* ]] ||
            fail "Depends lacks $runtime: $depends"
    done
    ;;

start)
    unpack
    home="$tmp/home of user"
    mkdir -p "$home"
    work="$home/.local/share/tonalis"
    out=$(cd "$tmp" && env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 \
        QT_QPA_PLATFORM=offscreen TONALIS_START_CHECK=1 \
        "$root/usr/bin/tonalis" 2>"$tmp/stderr")
    expect_eq "status" "$?" 0
    cat "$tmp/stderr" >&2
    # The window read the setup file of the working folder: its page-1 list.
    maps=$(tr -d '\r' <"$work/setup.txt" | awk '$0 == "<MIDIFILE\\>" { on = 0 } on { n++ }
        $0 == "<MIDIFILE>" { on = 1 } END { print n }')
    expect_eq "window" "$out" "Started in $work with $maps transposer files"
    # The converters in the working folder are the installed ones, and they work.
    csv=$("$work/Midicsv.exe" "$work/samples/gm_rock_groove.mid")
    expect_eq "Midicsv.exe" "$?" 0
    [[ "$csv" == *"Header"* ]] || fail "Midicsv.exe wrote no header: $csv"
    if [ "$with_cli" = 1 ]; then
        expect_eq "batch program in the working folder" "$(readlink "$work/tonalis-cli")" \
            "$root/usr/bin/tonalis-cli"
    fi

    # The window keeps its own rule: where its files are missing it refuses to start.
    mkdir "$tmp/empty"
    out=$(cd "$tmp/empty" && env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 \
        QT_QPA_PLATFORM=offscreen TONALIS_START_CHECK=1 \
        "$root/usr/libexec/tonalis/tonalis" 2>"$tmp/stderr")
    expect_eq "refusal status" "$?" 1
    expect_eq "refusal" "$out" ""
    grep -q "No Midicsv.exe" "$tmp/stderr" || fail "refusal box: $(cat "$tmp/stderr")"
    ;;

desktop_entry)
    unpack
    entry=$root/usr/share/applications/tonalis.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate"
    # The entry starts the launcher on the PATH and names the installed icon.
    expect_eq "Exec" "$(sed -n 's/^Exec=//p' "$entry")" tonalis
    expect_eq "Icon" "$(sed -n 's/^Icon=//p' "$entry")" tonalis
    [ -x "$root/usr/bin/tonalis" ] || fail "no launcher on the PATH"
    ;;

lintian)
    # Every tag lintian shows is printed; errors and warnings fail (the overrides it honours
    # say why they are there).
    lintian --info --display-info --fail-on error,warning "$(package)" ||
        fail "lintian reports errors or warnings"
    ;;

metadata)
    unpack
    deb=$(package)
    version=$(dpkg-deb --field "$deb" Version)
    metainfo=$root/usr/share/metainfo/org.tonalis.tonalis.metainfo.xml
    appstreamcli validate --no-net --strict --pedantic "$metainfo" || fail "appstreamcli validate"
    # The newest release names the program's version, the changelog's newest entry the
    # package's (VERSION-REVISION).
    expect_eq "release in the metadata" \
        "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)" "${version%-*}"
    expect_eq "changelog" "$(zcat "$root/usr/share/doc/tonalis/changelog.Debian.gz" |
        sed -n '1s/^tonalis (\([^)]*\)).*/\1/p')" "$version"
    # The screenshots are the pictures in docs/.
    while IFS= read -r picture; do
        [ -f "$source/docs/$picture" ] || fail "screenshot $picture is not in docs/"
    done < <(sed -n 's|.*<image[^>]*>.*/docs/\([^<]*\)</image>.*|\1|p' "$metainfo")
    # The manual pages name the programs' options as --help gives them.
    man_text() { MANWIDTH=200 man -l "$1" 2>/dev/null || zcat "$1"; }
    tonalis_page=$(man_text "$root/usr/share/man/man1/tonalis.1.gz")
    for option in --workfolder --version TONALIS_WORKFOLDER; do
        [[ "$tonalis_page" == *"$option"* ]] || fail "tonalis(1) does not name $option"
    done
    if [ "$with_cli" = 1 ]; then
        cli_page=$(man_text "$root/usr/share/man/man1/tonalis-cli.1.gz")
        for option in remap macro check --map --recursive --channel --dry-run --title; do
            [[ "$cli_page" == *"$option"* ]] || fail "tonalis-cli(1) does not name $option"
        done
    fi
    ;;

window_icon)
    # The window started from the package on a virtual display carries its icon.
    unpack
    home="$tmp/home of user"
    mkdir -p "$home"
    cat >"$tmp/on_display.sh" <<'EOF'
root=$1
home=$2
env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    "$root/usr/bin/tonalis" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
window=
for _ in $(seq 1 600); do
    # The main window carries the program's class ("tonalis"), the toolkit's helper windows none.
    window=$(xwininfo -root -tree 2>/dev/null | awk '/\("tonalis" / { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "no window appeared"
    exit 1
fi
xprop -id "$window" _NET_WM_ICON | head -c 200
printf '\n'
EOF
    out=$(xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/on_display.sh" "$root" "$home" 2>&1)
    echo "$out"
    [[ "$out" == *"_NET_WM_ICON(CARDINAL) = "* ]] || fail "the window has no icon: $out"
    ;;

*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ]
