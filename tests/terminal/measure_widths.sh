#!/usr/bin/env bash
# Runs inside a terminal and asks it how many columns each character takes:
# prints the character at the start of a line, then asks where the cursor is
# (ESC [ 6 n). CHARACTERS holds one character a line. Writes one line per
# character to OUTPUT: the character, a tab and its width as the terminal
# shows it ("?" when the terminal does not answer), then a line "end".
#
# Usage: measure_widths.sh CHARACTERS OUTPUT
set -u
characters=$1
output=$2
saved=$(stty -g)
stty -echo -icanon
{
    while IFS= read -r ch; do
        printf '\r\033[K%s\033[6n' "$ch" >/dev/tty
        reply=
        IFS= read -r -d R -t 2 reply </dev/tty
        column=${reply##*;}
        case $column in
            '' | *[!0-9]*) printf '%s\t?\n' "$ch" ;;
            *) printf '%s\t%d\n' "$ch" $((column - 1)) ;;
        esac
    done <"$characters"
    echo end
} >"$output.part"
stty "$saved"
mv "$output.part" "$output"
