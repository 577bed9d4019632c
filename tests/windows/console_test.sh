#!/usr/bin/env bash
# The Windows build in Wine's console, as a person sees it: cmd runs in a
# tmux pane (Wine shows its console on the terminal it was started in), under
# a locale whose console code page is not 932. In that one console, chcp
# tells the code page, games are played with send-keys and read back with
# capture-pane, and chcp tells it again afterwards: the game must show its
# board and texts right and leave the code page as it found it.
#
# Two terminals: one shows characters of ambiguous width (the circles and
# stars) two columns wide, as a Japanese console does; the other one column
# wide, and the game is told so with HEXGAME_AMBIGUOUS_WIDTH=1. In both,
# tests/terminal's screen_check.py checks every picture by display columns
# and the whole screen against the same game's output to a pipe.
#
# Usage: console_test.sh WINE HEXGAME.EXE SOURCE_DIR WORK_DIR
# WINEPREFIX and the rest of Wine's environment come from the caller
# (tests/windows/wine_leg.sh). Exit status 77 (skipped) when tmux, python3
# or the locale sources are missing.
wine=$1
game=$2
source_dir=$3
work=$4
terminal=$source_dir/tests/terminal

# shellcheck source=../terminal/terminal_setup.sh
. "$terminal/terminal_setup.sh"
need_tmux_and_locales

fresh_work "$work"

# The terminal's locale counts ambiguous-width characters two columns wide
# (found through LOCPATH by tmux alone); Wine runs in the plain C.UTF-8
# locale, for which it takes code page 437 as the console's.
build_wide_locale "$work"
# Two terminals: "wide" shows ambiguous-width characters two columns wide, as
# a Japanese console does; "narrow" one column, as the C library counts them,
# where the game is told so with HEXGAME_AMBIGUOUS_WIDTH=1.
tmux_setup "$work" wine
kind=wide
term() { tmux_on "$kind" "$@"; }

# cmd starts in the game's folder. Its prompt is set (prompt, "$G" is ">")
# to a text of its own instead of that folder: a build folder's long path
# would wrap the prompt, and the command after it, at the console's width.
game_dir=$(cd "$(dirname "$game")" && pwd)
game_name=$(basename "$game")
cmd_prompt="hexgame>"
cmd_start=(env -u LOCPATH LC_ALL=C.UTF-8 TERM=xterm "$wine" cmd /k 'prompt hexgame$G')

session=console

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
screen() { term capture-pane -p -J -S - -t "$session"; }
# Whether COUNT lines of the pane begin with TEXT: has_lines TEXT COUNT
has_lines() {
    [ "$(screen | TEXT=$1 awk 'index($0, ENVIRON["TEXT"]) == 1 { n++ } END { print n + 0 }')" -ge "$2" ]
}
# Waits until COUNT lines of the pane begin with TEXT; after 30 seconds
# fails. wait_lines TEXT COUNT
wait_lines() { wait_until has_lines "$@"; }
# Types a line into the console.
type_line() {
    term send-keys -t "$session" -l -- "$1"
    term send-keys -t "$session" Enter
}
# Waits for cmd's next prompt: one more line that begins with it.
prompts_seen=0
wait_cmd_prompt() {
    prompts_seen=$((prompts_seen + 1))
    wait_lines "$cmd_prompt" "$prompts_seen"
}
# The code page chcp shows in the console, into page (empty when none is
# shown). Not run in a subshell: it counts cmd's prompts.
code_page() {
    type_line chcp
    wait_cmd_prompt
    page=$(screen | sed -n 's/^Active code page: \([0-9]*\).*/\1/p' | tail -n 1)
}

# Plays one game: play NAME "MOVES" ARGUMENTS... Saves, as screen_check.py
# reads them, every prompt's text from the game's first line on, the visible
# lines and the cursor, then the text up to the final message, and the
# game's exit status as cmd reports it.
# The game's part of the pane: the lines after its command line, up to cmd's
# next prompt.
game_text() {
    # (awk -v would read the backslashes of the folder as escapes)
    screen | COMMAND="$cmd_prompt$1" PROMPT="$cmd_prompt" awk '
        $0 == ENVIRON["COMMAND"] { n = NR; from = NR + 1; to = 0; next }
        n && !to && index($0, ENVIRON["PROMPT"]) == 1 { to = NR - 1 }
        { all[NR] = $0 }
        END { if (!to) to = NR; for (i = from; n && i <= to; i++) print all[i] }'
}
# Whether the game's part of the pane shows its k-th complete prompt:
# game_prompt COMMAND K
game_prompt() { shows_prompt "$(game_text "$1")" "$2"; }
play() {
    local name=$1 moves=$2 k=0 move
    shift 2
    local dir=$work/$kind/$name command="$game_name $*"
    mkdir -p "$dir"
    # The same game into a pipe, for the screen to be compared with.
    # shellcheck disable=SC2086  # one move a line
    printf '%s\n' $moves | env $setting "$wine" "$game" "$@" >"$dir/pipe.out" 2>/dev/null
    type_line "$command"
    for move in $moves; do
        k=$((k + 1))
        if ! wait_until game_prompt "$command" "$k"; then
            fail "$name: prompt $k did not come; the pane:"
            screen
            return 1
        fi
        game_text "$command" >"$dir/prompt.$k.txt"
        term capture-pane -p -t "$session" >"$dir/visible.$k.txt"
        term display-message -p -t "$session" '#{cursor_x} #{cursor_y}' >"$dir/cursor.$k"
        type_line "$move"
    done
    if ! wait_cmd_prompt; then
        fail "$name: the game did not end; the pane:"
        screen
        return 1
    fi
    game_text "$command" >"$dir/final.txt"
    type_line "echo status %errorlevel%"
    wait_cmd_prompt
    screen | sed -n 's/^status \([0-9]*\)$/\1/p' | tail -n 1 >"$dir/status"
    games+=("$dir")
}

# Plays the games in one terminal's console: console_games KIND AMBIGUOUS
# [SETTING], SETTING set in cmd before the games.
console_games() {
    kind=$1
    ambiguous=$2
    setting=${3:-}
    mkdir -p "$work/$kind"
    prompts_seen=0
    games=()
    term new-session -d -s "$session" -x 120 -y 60 -c "$game_dir" \
        "$(printf '%q ' "${cmd_start[@]}"); exec sleep 600"
    if ! wait_cmd_prompt; then
        fail "$kind: Wine's console did not start; the pane:"
        screen
        return
    fi

    code_page
    before=$page
    check "$kind: the console's code page before the game is known ($before)" test -n "$before"
    check "$kind: the console starts at a code page other than 932" test "${before:-932}" != 932

    if [ -n "$setting" ]; then
        type_line "set $setting"
        wait_cmd_prompt
    fi

    # A game kestrel wins, one the user gives up, and the largest board with
    # kestrel first, the user giving up on a letter-first move.
    play kestrel_wins "1a 2c 3c 4b 3d 4e" 5
    play human_gives_up "3c -1a" 5
    # In both consoles: a picture of 26 rows fills the C library's buffer
    # many times, and a flush between the two bytes of a character showed a
    # stray one (row J of the narrow console, every time) until the game
    # flushed only between whole characters.
    play size26_gives_up "a-1" 26 1
    # Both settings in the wide console: the raw switch wins, no blank
    # follows a circle or star, and the pictures stand straight at two
    # columns.
    if [ "$kind" = wide ]; then
        type_line "set HEXGAME_AMBIGUOUS_WIDTH=1"
        wait_cmd_prompt
        type_line "set HEXGAME_RAW_SJIS=1"
        wait_cmd_prompt
        play raw_and_one_column "1a 2c 3c 4b 3d 4e" 5
    fi

    code_page
    after=$page
    check "$kind: the code page is back to $before after the games (chcp: ${after:-nothing})" test "$after" = "$before"

    # The widths the pane's terminal gives every character seen in the games.
    python3 "$terminal/screen_check.py" chars "${games[@]}" >"$work/$kind/characters"
    term new-session -d -s measure -x 120 -y 10 \
        "$(printf '%q ' "$terminal/measure_widths.sh" "$work/$kind/characters" "$work/$kind/widths"); exec sleep 600"
    wait_until test -s "$work/$kind/widths"

    picture() {
        local name=$1
        shift
        python3 "$terminal/screen_check.py" game "$work/$kind/$name" \
            --status "$(cat "$work/$kind/$name/status")" --ambiguous "$ambiguous" \
            --widths "$work/$kind/widths" --pipe "$work/$kind/$name/pipe.out" "$@"
    }
    check "$kind kestrel_wins: every picture, the texts and status 1 in the console" \
        picture kestrel_wins --size 5 --first human --moves "1a 2c 3c 4b 3d 4e" --end win-kestrel
    check "$kind human_gives_up: every picture, the texts and status 1 in the console" \
        picture human_gives_up --size 5 --first human --moves "3c -1a" --end forfeit-human
    check "$kind size26_gives_up: every picture, the texts and status 1 in the console" \
        picture size26_gives_up --size 26 --first kestrel --moves "a-1" --end forfeit-human
    if [ "$kind" = wide ]; then
        check "$kind, HEXGAME_AMBIGUOUS_WIDTH=1 and HEXGAME_RAW_SJIS=1: no blanks, every picture straight" \
            picture raw_and_one_column --size 5 --first human --moves "1a 2c 3c 4b 3d 4e" --end win-kestrel
    fi

}

# A console 40 columns wide, narrower than the widest line of a size-9
# game (56 columns, the message of a seat giving up): the notice names the
# console's own width, and reaches it in one piece, legible.
thin_console() {
    kind=wide
    session=thin
    prompts_seen=0
    term new-session -d -s "$session" -x 40 -y 50 -c "$game_dir" \
        "$(printf '%q ' "${cmd_start[@]}"); exec sleep 600"
    if ! wait_cmd_prompt; then
        fail "thin: Wine's console did not start; the pane:"
        screen
        return
    fi
    type_line "$game_name 9 <NUL"
    wait_cmd_prompt
    local notice
    notice=$(printf '\347\253\257\346\234\253\343\201\256\345\271\205\343\201\257 40 \346\241\201')  # "端末の幅は 40 桁"
    check "a console 40 columns wide: the notice says 40 columns, legible" \
        eval 'screen | grep -qF -- "$notice"' || screen
    session=console
}

console_games wide 2
console_games narrow 1 HEXGAME_AMBIGUOUS_WIDTH=1
thin_console

finish_checks
