#!/usr/bin/env bash
# ./play away from a terminal: it builds the game when the binary is missing
# or older than a source, and otherwise leaves it alone; it reports a failed
# build; and with no terminal (or no UTF-8 locale) it runs the game directly,
# passing the arguments, the bytes and the exit status through unchanged.
# (In a terminal, under luit, terminal_test.sh checks it.)
#
# Usage: play_test.sh SOURCE_DIR WORK_DIR HEXGAME
set -u
source_dir=$1
work=$2
game=$3

rm -rf "$work"
mkdir -p "$work"
# shellcheck source=tests/terminal/checks.sh
source "$(dirname "$0")/checks.sh"

# Arguments and status pass through unchanged, blanks and empty ones included.
fake=$work/fake_game.sh
printf '#!/bin/sh\nprintf "[%%s]" "$@"\nexit 7\n' >"$fake"
chmod +x "$fake"
for locale in C C.UTF-8; do
    out=$(HEXGAME_PROGRAM=$fake LC_ALL=$locale "$source_dir/play" "two words" "" 1 </dev/null)
    status=$?
    check "LC_ALL=$locale without a terminal: arguments arrive unchanged" [ "$out" = "[two words][][1]" ]
    check "LC_ALL=$locale without a terminal: the program's status 7 is play's" [ "$status" = 7 ]
done

# The game's own bytes (Shift_JIS) reach a pipe untouched, status 1.
printf '3c\n-1a\n' >"$work/moves"
"$game" 5 <"$work/moves" >"$work/direct.out"
direct_status=$?
HEXGAME_PROGRAM=$game LC_ALL=C.UTF-8 "$source_dir/play" 5 <"$work/moves" >"$work/play.out"
check "a game through play ends with the game's status ($direct_status)" [ $? = "$direct_status" ]
check "a game through play writes the game's bytes unchanged" cmp -s "$work/direct.out" "$work/play.out"
# "先手" (first to move) in Shift_JIS begins the output.
check "the output is Shift_JIS" [ "$(head -c 4 "$work/play.out" | od -An -tx1 | tr -d ' \n')" = 90e68ee8 ]

# Building: a copy of what the game is built from, so that the test may age
# and break files (the tests are left out of play's build).
tree=$work/tree
mkdir -p "$tree"
for part in CMakeLists.txt core console players doc play; do
    cp -R "$source_dir/$part" "$tree/" || fail_copy=1
done
[ -z "${fail_copy:-}" ] || { echo "FAIL: could not copy the sources"; exit 1; }
binary=$tree/build-play/hexgame

run_play() {  # run_play NAME: plays a game that gives up at once
    printf -- '-1a\n' | "$tree/play" 3 >"$work/$1.out" 2>"$work/$1.err"
    echo $? >"$work/$1.status"
}
built() { grep -q "building hexgame" "$work/$1.err"; }
status_is() { [ "$(cat "$work/$1.status")" = "$2" ]; }

run_play first
check "a missing binary is built" built first
check "the fresh binary exists" [ -x "$binary" ]
check "the game after the build ends with status 1" status_is first 1
check "the game after the build speaks" cmp -s <(printf -- '-1a\n' | "$binary" 3) "$work/first.out"

run_play again
check "an up-to-date binary is not rebuilt" eval '! built again'
check "the game without a build ends with status 1" status_is again 1

touch -d '2000-01-01 00:00' "$binary"
run_play aged
check "a binary older than the sources is rebuilt" built aged
check "the rebuilt binary is newer than the sources" [ "$binary" -nt "$tree/core/main.cpp" ]

sleep 1
touch "$tree/console/picture.cpp"
run_play touched
check "a changed source brings a rebuild" built touched
check "the game after the rebuild ends with status 1" status_is touched 1

sleep 1
echo 'this is not C++' >>"$tree/core/main.cpp"
run_play broken
check "a failed build is reported" grep -q "the build failed" "$work/broken.err"
check "a failed build shows the compiler's words" grep -q "main.cpp" "$work/broken.err"
check "a failed build starts no game" [ ! -s "$work/broken.out" ]
check "a failed build ends with status 2" status_is broken 2

finish_checks
