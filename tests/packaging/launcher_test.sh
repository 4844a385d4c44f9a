#!/usr/bin/env bash
# The launcher in an installation of stand-ins: a window that reports the folder it started in
# (and refuses, as the real one does, where Midicsv.exe or setup.txt is missing), converters
# that are one-line scripts, and a small template.
#   launcher_test.sh LAUNCHER BIN_TO_LIBEXEC BIN_TO_TEMPLATE CASE
set -uo pipefail

launcher=$1
bin_to_libexec=$2
bin_to_template=$3
case_name=$4

tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() { # WHAT ACTUAL EXPECTED
    [ "$2" = "$3" ] || fail "$1: got [$2], expected [$3]"
}
expect_file() { # WHAT FILE CONTENT
    if [ ! -f "$2" ]; then
        fail "$1: $2 is missing"
    else
        expect_eq "$1" "$(cat "$2")" "$3"
    fi
}

# The installation, with blanks in its path.
prefix="$tmp/usr local"
mkdir -p "$prefix/bin"
cp "$launcher" "$prefix/bin/tonalis"
libexec="$prefix/bin/$bin_to_libexec"
template="$prefix/bin/$bin_to_template"
mkdir -p "$libexec" "$template/transposer" "$template/samples/more"
cat >"$libexec/tonalis" <<'EOF'
#!/bin/sh
if [ ! -e Midicsv.exe ] || [ ! -e setup.txt ]; then
    printf 'refused in %s\n' "$PWD"
    exit 1
fi
printf 'window in %s\n' "$PWD"
EOF
printf '#!/bin/sh\necho midicsv\n' >"$libexec/Midicsv.exe"
printf '#!/bin/sh\necho csvmidi\n' >"$libexec/Csvmidi.exe"
chmod +x "$libexec/tonalis" "$libexec/Midicsv.exe" "$libexec/Csvmidi.exe"
printf 'setup 1\r\n' >"$template/setup.txt"
printf 'map A 1\n' >"$template/transposer/A.txt"
printf 'map B 1\n' >"$template/transposer/B.txt"
printf 'help 1\n' >"$template/Help.rtf"
printf 'groove\n' >"$template/samples/more/groove.mid"
# Installed files are read-only to the user.
chmod -R a-w "$template"

home="$tmp/home of user"
mkdir -p "$home"

# Runs the launcher in a clean environment; sets status, out and err.
start() { # [VAR=VALUE...] -- [ARG...]
    local env_args=()
    while [ "$1" != -- ]; do
        env_args+=("$1")
        shift
    done
    shift
    out=$(cd "$tmp" && env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        "${env_args[@]}" "$prefix/bin/tonalis" "$@" 2>"$tmp/stderr")
    status=$?
    err=$(cat "$tmp/stderr")
}

default_folder="$home/.local/share/tonalis"

# Edits a template file as a later version of the package would.
ship() { # PATH CONTENT
    chmod -R u+w "$template"
    mkdir -p "$(dirname "$template/$1")"
    printf '%s\n' "$2" >"$template/$1"
    chmod -R a-w "$template"
}

case $case_name in
fresh_home)
    start --
    expect_eq "status" "$status" 0
    expect_eq "window" "$out" "window in $default_folder"
    expect_eq "messages" "$err" ""
    for file in setup.txt transposer/A.txt transposer/B.txt Help.rtf samples/more/groove.mid; do
        cmp -s "$template/$file" "$default_folder/$file" || fail "$file not copied"
        [ -w "$default_folder/$file" ] || fail "$file is not writable by its user"
    done
    for program in Midicsv.exe Csvmidi.exe; do
        expect_eq "$program" "$(readlink -f "$default_folder/$program")" \
            "$(readlink -f "$libexec/$program")"
    done
    expect_eq "converter runs" "$("$default_folder/Midicsv.exe")" midicsv
    # Nothing else lands in the folder but the record of what was copied.
    expect_eq "folder" "$(cd "$default_folder" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" \
        "./.tonalis-template.sha256 ./Csvmidi.exe ./Help.rtf ./Midicsv.exe ./samples ./samples/more ./samples/more/groove.mid ./setup.txt ./transposer ./transposer/A.txt ./transposer/B.txt "
    ;;

later_starts)
    start --
    # The program rewrites setup.txt and the user edits a map.
    printf 'setup of the user\r\n' >"$default_folder/setup.txt"
    printf 'map A of the user\n' >"$default_folder/transposer/A.txt"
    # A later package changes every file and brings a new map.
    ship setup.txt 'setup 2'
    ship transposer/A.txt 'map A 2'
    ship transposer/B.txt 'map B 2'
    ship transposer/C.txt 'map C 2'
    start --
    expect_eq "status" "$status" 0
    expect_eq "window" "$out" "window in $default_folder"
    expect_file "changed setup.txt" "$default_folder/setup.txt" $'setup of the user\r'
    expect_file "edited map" "$default_folder/transposer/A.txt" "map A of the user"
    expect_file "unchanged map follows the package" "$default_folder/transposer/B.txt" "map B 2"
    expect_file "new map" "$default_folder/transposer/C.txt" "map C 2"
    # A third start changes nothing: the edits stay edits.
    start --
    expect_file "setup.txt, third start" "$default_folder/setup.txt" $'setup of the user\r'
    expect_file "edited map, third start" "$default_folder/transposer/A.txt" "map A of the user"
    ;;

removed_files)
    start --
    rm "$default_folder/transposer/B.txt" "$default_folder/setup.txt" "$default_folder/Midicsv.exe"
    start --
    expect_eq "status" "$status" 0
    [ -e "$default_folder/transposer/B.txt" ] && fail "a map the user removed came back"
    expect_file "setup.txt is required" "$default_folder/setup.txt" $'setup 1\r'
    [ -x "$default_folder/Midicsv.exe" ] || fail "Midicsv.exe is not linked again"
    ;;

existing_folder)
    # A folder made by hand before: its files are the user's and stay; a link of ours that
    # points elsewhere (an older installation) is renewed.
    own="$tmp/own folder"
    mkdir -p "$own/transposer"
    printf 'own setup\n' >"$own/setup.txt"
    printf 'own A\n' >"$own/transposer/A.txt"
    printf '#!/bin/sh\necho own\n' >"$own/Midicsv.exe"
    ln -s "$tmp/gone/Csvmidi.exe" "$own/Csvmidi.exe"
    start -- --workfolder "$own"
    expect_eq "status" "$status" 0
    expect_file "own setup.txt" "$own/setup.txt" "own setup"
    expect_file "own map" "$own/transposer/A.txt" "own A"
    expect_file "own converter" "$own/Midicsv.exe" $'#!/bin/sh\necho own'
    expect_eq "renewed link" "$(readlink "$own/Csvmidi.exe")" "$libexec/Csvmidi.exe"
    expect_file "added map" "$own/transposer/B.txt" "map B 1"
    ;;

folder_choice)
    # VARIABLES | ARGUMENTS | FOLDER (relative to the temporary folder the launcher runs in)
    vars=()
    args=()
    while IFS='|' read -r variables arguments expected; do
        eval "vars=($variables)"
        eval "args=($arguments)"
        start "${vars[@]}" -- "${args[@]}"
        expect_eq "$variables | $arguments: status" "$status" 0
        expect_eq "$variables | $arguments" "$out" "window in $tmp/$expected"
    done <<'EOF'
XDG_DATA_HOME="$tmp/data home"||data home/tonalis
XDG_DATA_HOME=relative||home of user/.local/share/tonalis
TONALIS_WORKFOLDER="$tmp/by variable"||by variable
TONALIS_WORKFOLDER="$tmp/by variable"|--workfolder "$tmp/by option"|by option
XDG_DATA_HOME="$tmp/data home"|--workfolder="$tmp/by = option"|by = option
|--workfolder "-dash folder"|-dash folder
|--workfolder "folder 'quoted' \$(touch x)"|folder 'quoted' $(touch x)
|--workfolder "back\\slash \\t folder"|back\slash \t folder
EOF
    [ -e "$tmp/x" ] && fail "a folder name ran a command"
    ;;

no_display)
    # The folder is made ready; the window is not started without a display to show it on.
    start QT_QPA_PLATFORM= --
    expect_eq "status" "$status" 1
    expect_eq "window" "$out" ""
    expect_eq "message" "$err" "tonalis: No display found (neither X11 nor Wayland): start the program under a virtual display, e.g. xvfb-run -a tonalis"
    [ -f "$default_folder/setup.txt" ] || fail "the folder is not filled"
    vars=()
    for variables in "DISPLAY=:1" "WAYLAND_DISPLAY=wayland-0" "QT_QPA_PLATFORM=xcb DISPLAY=:1"; do
        eval "vars=($variables)"
        start "${vars[@]}" --
        expect_eq "$variables" "$out" "window in $default_folder"
    done
    ;;

bad_arguments)
    for arguments in "--workfolder" "--workfolder=" "--verbose" "song.mid"; do
        eval "args=($arguments)"
        start -- "${args[@]}"
        expect_eq "$arguments: status" "$status" 2
        expect_eq "$arguments: window" "$out" ""
        expect_eq "$arguments: one message" "$(printf '%s\n' "$err" | wc -l)" 1
    done
    start -- --help
    expect_eq "--help" "$status" 0
    [[ "$out" == *"--workfolder DIR"* ]] || fail "--help does not name --workfolder"
    ;;

version)
    # Answered by the launcher itself: no folder is made and no window started.
    start -- --version
    expect_eq "status" "$status" 0
    [[ "$out" =~ ^tonalis\ [0-9]+(\.[0-9]+)+$ ]] || fail "version: got [$out]"
    expect_eq "messages" "$err" ""
    [ -e "$default_folder" ] && fail "--version made the working folder"
    ;;

unwritable_home)
    # Root writes anywhere; without the capabilities that allow it, it keeps to the
    # permission bits like any user.
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --inh-caps=-all "--bounding-set=-dac_override,-dac_read_search" --)
        if ! "${as_user[@]}" true 2>/dev/null; then
            echo "cannot drop root's file capabilities here" >&2
            exit 77
        fi
    fi
    chmod a-w "$home"
    out=$(cd "$tmp" && env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        "${as_user[@]}" "$prefix/bin/tonalis" 2>"$tmp/stderr")
    status=$?
    err=$(cat "$tmp/stderr")
    expect_eq "status" "$status" 1
    expect_eq "window" "$out" ""
    expect_eq "message" "$err" "tonalis: cannot use $default_folder as the working folder: Permission denied. Choose another one with --workfolder DIR or the TONALIS_WORKFOLDER variable."
    # A working folder that exists but cannot be written.
    chmod u+w "$home"
    mkdir -p "$default_folder"
    chmod a-w "$default_folder"
    out=$(cd "$tmp" && env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        "${as_user[@]}" "$prefix/bin/tonalis" 2>"$tmp/stderr")
    expect_eq "read-only folder: status" "$?" 1
    expect_eq "read-only folder" "$(cat "$tmp/stderr")" "tonalis: cannot use $default_folder as the working folder: Permission denied. Choose another one with --workfolder DIR or the TONALIS_WORKFOLDER variable."
    ;;

unusable_home)
    # A home that is not a folder at all; started from a desktop menu, the message is also
    # shown in a box.
    printf 'file\n' >"$tmp/home file"
    mkdir "$tmp/tools"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/box"\n' "$tmp" >"$tmp/tools/zenity"
    chmod +x "$tmp/tools/zenity"
    start HOME="$tmp/home file" DISPLAY=:0 PATH="$tmp/tools:$PATH" --
    expect_eq "home is a file: status" "$status" 1
    message="cannot use $tmp/home file/.local/share/tonalis as the working folder: Not a directory. Choose another one with --workfolder DIR or the TONALIS_WORKFOLDER variable."
    expect_eq "home is a file" "$err" "tonalis: $message"
    expect_eq "home is a file: window" "$out" ""
    expect_file "box" "$tmp/box" "--error
--no-markup
--title=Tonalis
--text=tonalis: $message"
    out=$(cd "$tmp" && env -i PATH="$PATH" "$prefix/bin/tonalis" 2>"$tmp/stderr")
    expect_eq "no home: status" "$?" 1
    expect_eq "no home" "$(cat "$tmp/stderr")" "tonalis: HOME is not set; name a working folder with --workfolder DIR"
    ;;

*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ]
