#!/usr/bin/env bash
# A whole game typed before the game starts, on a terminal that nobody
# answers: the moves go through script(1), whose pseudo-terminal holds them
# (echoed, as a terminal does) while the game has not started yet. The game
# asks the terminal how wide it shows a circle, gets no answer, and must
# still play every move it finds waiting: the recorded output is the echo,
# the question, then exactly the game's text as a terminal that shows the
# circles one column wide gets it; every picture is checked by display
# columns; the exit status is the game's, 1.
#
# Usage: typed_ahead_test.sh HEXGAME SOURCE_DIR WORK_DIR
# Exit status 77 (skipped) when script (util-linux) or python3 is missing.
game=$1
source_dir=$2
work=$3
here=$source_dir/tests/terminal

# shellcheck source=tests/terminal/terminal_setup.sh
. "$here/terminal_setup.sh"
command -v python3 >/dev/null || skip "python3 is not installed"
case $(script --version 2>/dev/null) in
    *util-linux*) ;;
    *) skip "script from util-linux is not installed (Debian package bsdutils)" ;;
esac

fresh_work "$work"
moves="1a 2c 3c 4b 3d 4e"

# The same game through a pipe: the text the terminal must get.
# shellcheck disable=SC2086  # one move a line
printf '%s\n' $moves | "$game" 5 >"$work/pipe.out"

# The game starts only once the terminal has echoed every move (the file
# go appears); script -e ends with the game's status, timeout with 124 when
# the game waits for moves it lost.
# shellcheck disable=SC2086
printf '%s\n' $moves |
    env -u HEXGAME_AMBIGUOUS_WIDTH -u HEXGAME_RAW_SJIS NO_COLOR=1 SHELL="$BASH" LC_ALL=C.UTF-8 \
        timeout 20 script -qec "while [ ! -e $(printf '%q' "$work/go") ]; do sleep 0.05; done; exec $(printf '%q' "$game") 5" \
        /dev/null >"$work/typescript" &
script_job=$!
# The terminal has echoed the last move typed: every move waits for the game.
wait_until grep -qF -- "${moves##* }" "$work/typescript" 2>/dev/null
touch "$work/go"
wait $script_job
status=$?

check "the game ends with its own status 1 (got $status)" test "$status" = 1
check "every move typed ahead is played: the terminal gets the game's whole text" \
    python3 "$here/screen_check.py" typescript "$work/typescript" "$work/screen" \
    --moves "$moves" --pipe "$work/pipe.out"
if [ -s "$work/screen/final.txt" ]; then
    check "every picture stands straight by display columns, kestrel wins" \
        python3 "$here/screen_check.py" game "$work/screen" --size 5 --first human \
        --moves "$moves" --end win-kestrel --status "$status" --ambiguous 1
fi
finish_checks
