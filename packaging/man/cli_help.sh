#!/bin/sh
# The help of tonalis-cli as one text for help2man: the program's own --help, then each
# command's, in the order the program lists them, so the manual page names every option.
#   cli_help.sh PROGRAM --help | --version
program=$1
shift
case ${1:-} in
    --help)
        "$program" --help || exit 1
        commands=$("$program" --help | sed -n '/^Commands:/,/^$/ s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
        for command in $commands; do
            printf '\n'
            # help2man takes lines like "Options:" for sections of its own; each command's
            # are named after the command.
            "$program" "$command" --help | sed "s/^\([A-Z][A-Za-z ]*\):\$/\1 of $command:/" ||
                exit 1
        done
        ;;
    *) exec "$program" "$@" ;;
esac
