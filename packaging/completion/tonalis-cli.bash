# Bash completion for tonalis-cli: commands, options, map names from the working folder's
# transposer/ folder, MIDI files and folders. Needs nothing but bash itself.

_tonalis_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local -a commands=(remap macro check maps layouts map learn help)
    local -a global=(--help -h --version -V --quiet -q --verbose -v)
    local -a options

    # The command is the first word that is no option.
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    # Words and file names are split at line ends only (names may hold blanks).
    local IFS=$'\n'
    case $prev in
        --map)
            COMPREPLY=($(compgen -f -- "$cur"))
            local name
            while IFS= read -r name; do
                [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
            done < <(tonalis-cli maps --names 2>/dev/null)
            return
            ;;
        --out)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --svg | --html | --fix)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --from | --to)
            COMPREPLY=($(compgen -W "$(printf '%s\n' GM GM2)" -- "$cur") $(compgen -f -- "$cur"))
            return
            ;;
        --report)
            COMPREPLY=($(compgen -f -X '!*.json' -- "$cur") $(compgen -d -- "$cur"))
            [[ - == "$cur"* ]] && COMPREPLY+=(-)
            return
            ;;
        --channel)
            COMPREPLY=($(compgen -W "$(printf '%s\n' {1..16})" -- "$cur"))
            return
            ;;
        --suffix | --jobs | -j | --title | --description | --group)
            COMPREPLY=()
            return
            ;;
    esac

    case $command in
        "")
            COMPREPLY=($(compgen -W "${commands[*]}"$'\n'"${global[*]}" -- "$cur"))
            return
            ;;
        remap)
            options=(--map --suffix --out --recursive -r --channel --jobs -j --dry-run -n --report
                --strict --skip-existing --overwrite)
            ;;
        macro) options=(--map --title --description --group --out) ;;
        check) options=(--map --svg --html --from --to) ;;
        maps) options=(--names) ;;
        layouts) options=() ;;
        map) options=(--from --to --fix --out) ;;
        learn) options=(--out) ;;
        help)
            COMPREPLY=($(compgen -W "$(printf '%s\n' remap macro check maps layouts map learn)" -- "$cur"))
            return
            ;;
        *) return ;;
    esac
    options+=(--help -h --quiet -q --verbose -v)
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
    elif [ "$command" = remap ]; then
        # Folders and MIDI files, in any letter case.
        COMPREPLY=($(compgen -d -- "$cur") $(shopt -s extglob nocaseglob nocasematch
            compgen -f -X '!*.@(mid|midi|kar)' -- "$cur"))
    elif [ "$command" = learn ]; then
        COMPREPLY=($(compgen -d -- "$cur") $(shopt -s nocaseglob nocasematch
            compgen -f -X '!*.mid' -- "$cur"))
    fi
}
complete -o filenames -o bashdefault -F _tonalis_cli tonalis-cli
