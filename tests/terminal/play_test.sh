#!/usr/bin/env bash
# ./play: it runs the game in its own place, passing the arguments, the bytes
# and the exit status through; it builds the game when the binary is missing
# or older than a source of any folder the game is built from, and otherwise
# leaves it alone; it recovers by itself from a failed build, a half-made
# build folder, one set up for other sources and a moved clone; it works
# through symbolic links; it says what is missing or which step failed. In a
# terminal (tmux, skipped where it is missing), Ctrl-C ends the game with the
# shell's usual status 130 and Ctrl-Z suspends it.
#
# Usage: play_test.sh SOURCE_DIR WORK_DIR HEXGAME
source_dir=$1
work=$2
game=$3

# shellcheck source=tests/terminal/terminal_setup.sh
source "$(dirname "$0")/terminal_setup.sh"
fresh_work "$work"
work=$(cd -P "$work" && pwd)
# The checks below look for the files of cmake's default generator.
unset CMAKE_GENERATOR

# --- Running the game: a stand-in program through HEXGAME_PROGRAM ---------

# Arguments, blanks and empty ones included, and every exit status pass
# through unchanged; a program ended by a signal gives the shell's status.
fake=$work/fake_game.sh
# shellcheck disable=SC2016 # the stand-in's own text
printf '#!/bin/sh\nprintf "[%%s]" "$@"\n[ "$FAKE_STATUS" = TERM ] && kill -TERM $$\nexit "$FAKE_STATUS"\n' >"$fake"
chmod +x "$fake"
for case in 0:0 1:1 7:7 255:255 TERM:143; do
    out=$(FAKE_STATUS=${case%:*} HEXGAME_PROGRAM=$fake "$source_dir/play" "two words" "" 1 </dev/null)
    status=$?
    check "program ending with ${case%:*}: arguments arrive unchanged" [ "$out" = "[two words][][1]" ]
    check "program ending with ${case%:*}: play ends with ${case#*:}" [ "$status" = "${case#*:}" ]
done

# The program runs in play's place (exec), not as a child that play waits
# for: only so do Ctrl-C and Ctrl-Z reach it as they would reach the game.
printf '#!/bin/sh\necho $$\n' >"$work/pid_game.sh"
chmod +x "$work/pid_game.sh"
HEXGAME_PROGRAM=$work/pid_game.sh "$source_dir/play" >"$work/pid.out" </dev/null &
play_pid=$!
wait "$play_pid"
check "the program runs as play's own process" [ "$(cat "$work/pid.out")" = "$play_pid" ]

# The game's own bytes (Shift_JIS) reach a pipe untouched, status 1.
printf '3c\n-1a\n' >"$work/moves"
"$game" 5 <"$work/moves" >"$work/direct.out"
direct_status=$?
HEXGAME_PROGRAM=$game "$source_dir/play" 5 <"$work/moves" >"$work/play.out"
check "a game through play ends with the game's status ($direct_status)" [ $? = "$direct_status" ]
check "a game through play writes the game's bytes unchanged" cmp -s "$work/direct.out" "$work/play.out"
# "先手" (first to move) in Shift_JIS begins the output.
check "the output is Shift_JIS" [ "$(head -c 4 "$work/play.out" | od -An -tx1 | tr -d ' \n')" = 90e68ee8 ]

# --- Building: a copy of what the game is built from ----------------------
# The test may age, break and move its files (the tests are left out of
# play's build).
tree=$work/tree
mkdir -p "$tree"
# The folders the game's sources are listed from in CMakeLists.txt.
source_folders=$(grep -oE '^ *[a-z_]+/[a-z_]+[.]cpp' "$source_dir/CMakeLists.txt" |
    sed 's|^ *||; s|/.*||' | sort -u)
check "the game's source folders are found in CMakeLists.txt" [ -n "$source_folders" ]
# shellcheck disable=SC2086 # a list of folders
for part in CMakeLists.txt doc play $source_folders; do
    cp -R "$source_dir/$part" "$tree/" || fail_copy=1
done
[ -z "${fail_copy:-}" ] || { echo "FAIL: could not copy the sources"; exit 1; }
binary=$tree/build-play/hexgame

# What a game of size 3 that gives up at once prints.
printf -- '-1a\n' | "$game" 3 >"$work/expected.out"

# play_as NAME PLAY [VARIABLE=VALUE...]: plays a game of size 3 that gives
# up at once through PLAY, with the variables set; keeps its output, its
# messages (shown indented) and its status under NAME.
play_as() {
    local name=$1 play=$2
    shift 2
    printf -- '-1a\n' | env "$@" "$play" 3 >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
    echo "$name:"
    sed 's/^/    /' "$work/$name.err"
}
run_play() { play_as "$1" "$tree/play"; }
status_is() { [ "$(cat "$work/$1.status")" = "$2" ]; }
says() { grep -qF -- "$2" "$work/$1.err"; }
built() { says "$1" "building hexgame"; }
played() { status_is "$1" 1 && cmp -s "$work/expected.out" "$work/$1.out"; }
nothing_played() { [ ! -s "$work/$1.out" ]; }
# check_rebuilt NAME WHAT: the run set up build-play/ afresh, built the game
# and played it.
check_rebuilt() {
    check "$2: play starts build-play/ afresh" says "$1" "afresh"
    check "$2: the game is built" built "$1"
    check "$2: the game is played, status 1" played "$1"
}

# PATH folders holding the tools play and cmake use, one without a C++
# compiler, one without cmake.
tools() {
    local folder=$1 tool
    shift
    mkdir -p "$folder"
    for tool in "$@"; do
        ln -s "$(command -v "$tool")" "$folder/$tool" || return 1
    done
}
basic_tools="bash env sh find rm mkdir tail readlink cat sed grep uname dirname"
# shellcheck disable=SC2086 # a list of words, on purpose
if ! tools "$work/no_compiler" $basic_tools cmake make ||
    ! tools "$work/no_cmake" $basic_tools make c++; then
    echo "FAIL: could not gather the basic tools"
    exit 1
fi

# The first play on a machine without a compiler fails; once there is one,
# the next play builds and plays, with no cleaning by hand.
play_as no_compiler "$tree/play" -u CXX PATH="$work/no_compiler"
check "without a compiler: play says so" says no_compiler "no C++ compiler"
check "without a compiler: play names the packages" says no_compiler "g++ cmake make"
check "without a compiler: play ends with status 2" status_is no_compiler 2
check "without a compiler: no game starts" nothing_played no_compiler
play_as bad_cxx "$tree/play" CXX=/nonexistent/c++
check "a CXX that names no compiler: play says so" says bad_cxx "no C++ compiler CXX=/nonexistent/c++"
check "a CXX that names no compiler: play ends with status 2" status_is bad_cxx 2
run_play first
check_rebuilt first "after a failed first build"
check "the fresh binary exists" [ -x "$binary" ]

run_play again
check "an up-to-date binary is not rebuilt" eval '! built again'
check "the game without a build is played" played again

touch -d '2000-01-01 00:00' "$binary"
run_play aged
check "a binary older than the sources is rebuilt" built aged
check "the rebuilt binary is newer than the sources" [ "$binary" -nt "$tree/core/main.cpp" ]
check "the game after the rebuild is played" played aged

# A change in any folder the game is built from brings a rebuild: the whole
# tree made old, the binary a little newer, then one source of one folder
# newer still.
for folder in $source_folders CMakeLists.txt; do
    find "$tree" -path "$tree/build-play" -prune -o -exec touch -d '2001-01-01 00:00' {} +
    touch -d '2001-06-01 00:00' "$binary"
    changed=$(find "$tree/$folder" -type f | sort | head -n 1)
    touch -d '2002-01-01 00:00' "$changed"
    run_play "changed_${folder%.txt}"
    check "a changed ${changed#"$tree"/} brings a rebuild" built "changed_${folder%.txt}"
    check "the game after the rebuild is played" played "changed_${folder%.txt}"
done

# Failed builds, each followed by the fix: the next play builds and plays.
# NAME FILE TEXT STEP: TEXT appended to FILE breaks the build at STEP.
while read -r name file text step; do
    sleep 1
    cp "$tree/$file" "$work/$name.saved"
    echo "$text" >>"$tree/$file"
    run_play "$name"
    check "$name: play says the build failed $step" says "$name" "the build failed $step"
    check "$name: play shows the end of the log" says "$name" "${file##*/}"
    check "$name: play says where the whole log is" says "$name" "$tree/build-play/play-build.log"
    check "$name: no game starts" nothing_played "$name"
    check "$name: play ends with status 2" status_is "$name" 2
    cp "$work/$name.saved" "$tree/$file"
    run_play "$name-fixed"
    check "$name, then fixed: the game is built" built "$name-fixed"
    check "$name, then fixed: the game is played" played "$name-fixed"
done <<'EOF'
broken_source core/main.cpp this_is_not_C++ while compiling hexgame
broken_cmake CMakeLists.txt this_is_not_cmake( while configuring with cmake
EOF

# Without cmake, play says what is missing and leaves the build alone.
sleep 1
touch "$tree/core/board.cpp"
play_as no_cmake "$tree/play" PATH="$work/no_cmake"
check "without cmake: play says so" says no_cmake "cmake is not installed"
check "without cmake: play names the packages" says no_cmake "g++ cmake make"
check "without cmake: play ends with status 2" status_is no_cmake 2
check "without cmake: no game starts" nothing_played no_cmake
check "without cmake: the build folder is kept" [ -f "$tree/build-play/CMakeCache.txt" ]

# Half-made build folders: when a build is needed, play sets them up afresh,
# builds and plays.
while read -r name how; do
    sleep 1
    touch "$tree/core/board.cpp"
    case $how in
        junk) rm -rf "$tree/build-play"
              mkdir -p "$tree/build-play/CMakeFiles"
              echo junk >"$tree/build-play/junk" ;;
        file) rm -rf "$tree/build-play"
              echo junk >"$tree/build-play" ;;
        junk_cache) echo junk >"$tree/build-play/CMakeCache.txt" ;;
        no_makefile) rm "$tree/build-play/Makefile" ;;
        compiler_gone) sed -i 's|^CMAKE_CXX_COMPILER:\(.*\)=.*|CMAKE_CXX_COMPILER:\1=/nonexistent/c++|' \
                           "$tree/build-play/CMakeCache.txt" ;;
    esac
    run_play "$name"
    check_rebuilt "$name" "$name"
    check "$name: the build folder is whole again" [ -f "$tree/build-play/Makefile" ]
done <<'EOF'
junk_folder junk
plain_file file
junk_cache junk_cache
no_makefile no_makefile
compiler_gone compiler_gone
EOF
check "what was in a junk folder is gone" [ ! -e "$tree/build-play/junk" ]

# A clone moved (here copied, built folder and all) to another folder: its
# cache names the old folder, so play sets it up afresh and builds in the
# new one, without touching the old build.
moved=$work/moved
cp -a "$tree" "$moved"
touch -r "$binary" "$work/old_binary_time"
sleep 1
touch "$moved/core/board.cpp"
play_as moved "$moved/play"
check_rebuilt moved "a moved clone"
check "a moved clone: play names the old folder" says moved "$tree"
check "a moved clone: the cache names the new folder" \
    grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$moved" "$moved/build-play/CMakeCache.txt"
check "a moved clone: the old build is untouched" [ ! "$binary" -nt "$work/old_binary_time" ]

# A build folder set up in its own place but for the sources of another
# folder is not built in either: play starts it afresh. (Without cmake on
# PATH play stops right after saying so, and no build is spent on it.)
sed -i "s|^CMAKE_HOME_DIRECTORY:INTERNAL=.*|CMAKE_HOME_DIRECTORY:INTERNAL=$work/other|" \
    "$moved/build-play/CMakeCache.txt"
touch "$moved/core/board.cpp"
play_as other_sources "$moved/play" PATH="$work/no_cmake"
check "set up for other sources: play starts build-play/ afresh, naming them" \
    says other_sources "starting $moved/build-play afresh: it was set up for the sources in $work/other"

# Through symbolic links: to play from another folder, a relative link to
# that link, and play in a linked folder. The game is built beside the real
# play and nowhere else.
mkdir -p "$work/bin" "$work/links"
ln -s "$tree/play" "$work/bin/hexplay"
ln -s ../bin/hexplay "$work/links/play2"
ln -s "$tree" "$work/tree_link"
for link in "$work/bin/hexplay" "$work/links/play2" "$work/tree_link/play"; do
    play_as linked "$link"
    check "through $link: the up-to-date game is not rebuilt" eval '! built linked'
    check "through $link: the game is played" played linked
done
sleep 1
touch "$tree/core/board.cpp"
play_as linked_build "$work/links/play2"
check "through links: the game is built beside the real play" says linked_build "building hexgame in $tree/build-play"
check "through links: the game is played" played linked_build
# shellcheck disable=SC2016 # expanded by eval
check "through links: nothing is built beside the links" \
    eval '[ ! -e "$work/bin/build-play" ] && [ ! -e "$work/links/build-play" ]'
check "through links: the binary is newer than the sources" [ "$binary" -nt "$tree/core/board.cpp" ]

# --- Ctrl-C and Ctrl-Z in a terminal --------------------------------------
if ! command -v tmux >/dev/null; then
    echo "SKIPPED: Ctrl-C and Ctrl-Z in a terminal: tmux is not installed (Debian package tmux)"
    finish_checks
    exit
fi
tmux_setup "$work" play
term() { tmux_on narrow "$@"; }
# wait_for WHAT COMMAND...: waits for the command to succeed (wait_until).
wait_for() {
    local what=$1
    shift
    wait_until "$@" && return 0
    echo "waited in vain for $what; the pane shows:"
    term capture-pane -p -t play | sed 's/^/    /'
    return 1
}
foreground_is() { [ "$(term display-message -p -t play '#{pane_current_command}')" = "$1" ]; }
screen_has() { term capture-pane -p -t play | grep -qF -- "$1"; }
type_line() { term send-keys -t play -l "$1" && term send-keys -t play Enter; }

term new-session -d -s play -x 100 -y 40 "cd $(printf %q "$tree") && exec env PS1='$ ' bash --norc --noprofile -i"
wait_for "the shell" foreground_is bash
type_line "./play 5"
check "in a terminal the game runs in play's place" wait_for "the game" foreground_is hexgame
term send-keys -t play C-c
wait_for "the shell after Ctrl-C" foreground_is bash
type_line 'echo "status after Ctrl-C: $?"'
check "Ctrl-C ends the game with status 130" wait_for "the status" screen_has "status after Ctrl-C: 130"

type_line "./play 5"
wait_for "the game" foreground_is hexgame
term send-keys -t play C-z
check "Ctrl-Z suspends the game" wait_for "a stopped job" screen_has "Stopped"
type_line 'jobs -l >jobs.txt; kill -KILL %1'
wait_for "the jobs" [ -s "$tree/jobs.txt" ]
check "the suspended game is the shell's job" grep -q 'Stopped.*play 5' "$tree/jobs.txt"

finish_checks
