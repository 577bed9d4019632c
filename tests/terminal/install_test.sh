#!/usr/bin/env bash
# cmake --install into a temporary prefix puts the game in bin/ and its
# manual page in share/man/man6/; the installed game plays, and the page
# renders without a warning.
#
# Usage: install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -u
build=$1
source_dir=$2
work=$3

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
# shellcheck source=tests/terminal/checks.sh
source "$(dirname "$0")/checks.sh"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
check "cmake --install succeeds" [ $? = 0 ] || cat "$work/install.log"
game=$prefix/bin/hexgame
page=$prefix/share/man/man6/hexgame.6
check "the game is installed in bin/" [ -x "$game" ]
check "the manual page is installed in share/man/man6/" cmp -s "$page" "$source_dir/doc/hexgame.6"

# The installed game plays: it gives up at once and ends with status 1; its
# first bytes are "先手" (first to move) in Shift_JIS.
printf -- '-1a\n' | "$game" 3 >"$work/game.out"
check "the installed game ends with status 1" [ $? = 1 ]
check "the installed game speaks Shift_JIS" \
    [ "$(head -c 4 "$work/game.out" | od -An -tx1 | tr -d ' \n')" = 90e68ee8 ]

if command -v groff >/dev/null; then
    groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.err"
    check "groff formats the page" [ $? = 0 ]
    check "groff warns of nothing" [ ! -s "$work/groff.err" ] || cat "$work/groff.err"
else
    echo "note: groff is missing, the page's warnings were not checked"
fi
if command -v man >/dev/null; then
    MANWIDTH=80 man -l "$page" >"$work/page.txt" 2>"$work/man.err"
    check "man -l shows the page" [ $? = 0 ]
    check "man -l warns of nothing" [ ! -s "$work/man.err" ] || cat "$work/man.err"
    # The page tells the arguments, options, moves, giving up, exit status,
    # what a terminal gets, the settings and the terminal size.
    for heading in NAME SYNOPSIS ARGUMENTS OPTIONS MOVES "GIVING UP" "EXIT STATUS" ENCODING \
        ENVIRONMENT "TERMINAL SIZE"; do
        check "the page has a section $heading" grep -q "^$heading\$" "$work/page.txt"
    done
    for setting in HEXGAME_AMBIGUOUS_WIDTH HEXGAME_RAW_SJIS; do
        check "the page explains $setting" grep -q "^ *$setting=" "$work/page.txt"
    done
    check "the page gives the width of the largest board" grep -q "85 for size 26" "$work/page.txt"
    # The forfeit message's circle and square come through as characters.
    check "the page shows the board's characters" grep -q "$(printf '\342\227\213')" "$work/page.txt"
    check "the page names the exit status" grep -q "exits with status 1" "$work/page.txt"
else
    echo "note: man is missing, the page was not shown"
fi
if command -v lexgrog >/dev/null; then
    check "the NAME section reads as a whatis entry" lexgrog "$page" >/dev/null
fi

finish_checks
