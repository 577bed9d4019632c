#!/usr/bin/env bash
# The game as a person sees it in a UTF-8 terminal: hexgame runs directly in
# tmux panes, keys are typed with send-keys and the screen is read back with
# capture-pane. screen_check.py then checks every picture by display columns,
# and the widths the terminal really gave each character are measured in a
# pane of the same terminal.
#
# Two terminals: "narrow" is tmux as the C library sets it up, showing
# characters of ambiguous East Asian width (the circles and stars) one column
# wide, so the game must follow each of them with a blank; "wide" is tmux
# with a locale that shows them two columns wide, so the game must not. In
# both the board stands straight. In each: a game kestrel wins, one the human
# wins, one the human gives up, one on the largest board where kestrel moves
# first, one given up before any stone (the message names row ■); a game
# whose moves were typed before it started; and one with
# HEXGAME_AMBIGUOUS_WIDTH set against the terminal, which the game obeys.
#
# Usage: terminal_test.sh HEXGAME SOURCE_DIR WORK_DIR
# Exit status 77 (skipped) when tmux, python3 or the locale sources are missing.
game=$1
source_dir=$2
work=$3
here=$source_dir/tests/terminal

# shellcheck source=tests/terminal/terminal_setup.sh
. "$here/terminal_setup.sh"
need_tmux_and_locales

fresh_work "$work"

# A locale that counts ambiguous-width characters two columns wide, under the
# name tmux picks for itself (C.UTF-8), found through LOCPATH.
build_wide_locale "$work"

tmux_setup "$work" term
tmux_in() { tmux_on "$@"; }

# start TERMINAL SESSION DIR COMMAND...: runs the command in the pane of a
# new session. The pane's shell then writes the command's exit status into
# DIR/status and keeps the screen with a long sleep.
start() {
    local terminal=$1 session=$2 dir=$3
    shift 3
    local command
    command="$(printf '%q ' "$@"); echo \$? >$(printf '%q' "$dir/status.part"); "
    command+="mv $(printf '%q %q' "$dir/status.part" "$dir/status"); exec sleep 600"
    tmux_in "$terminal" new-session -d -s "$session" -x 120 -y 60 "$command"
}

# Whether the pane shows the k-th complete prompt, or the game is over
# (then the wait stops, and fails): prompt_or_end TERMINAL SESSION K
prompt_or_end() {
    local screen
    screen=$(tmux_in "$1" capture-pane -p -J -S - -t "$2")
    shows_prompt "$screen" "$3" && return 0
    case $screen in *"$over_mark"*) game_over=1; return 0 ;; esac
    return 1
}
# Waits until the pane shows the k-th complete prompt; fails when the game is
# over first or after 30 seconds. wait_prompt TERMINAL SESSION K
wait_prompt() {
    game_over=0
    wait_until prompt_or_end "$@" && [ "$game_over" = 0 ]
}

# Whether the pane's whole text, kept in pane_text, holds TEXT:
# pane_holds TERMINAL SESSION TEXT
pane_holds() {
    pane_text=$(tmux_in "$1" capture-pane -p -J -S - -t "$2")
    [[ $pane_text == *"$3"* ]]
}
# Prints the pane's whole text once it shows TEXT (the output of a program
# may reach the screen a little after the program has ended); after 30
# seconds, prints it as it is. screen_with TERMINAL SESSION TEXT
screen_with() {
    wait_until pane_holds "$@"
    printf '%s\n' "$pane_text"
}

# Waits until a file exists and is not empty; fails after 30 seconds.
wait_file() { wait_until test -s "$1"; }

# The same game through a pipe, for the text the screen must hold:
# pipe_game DIR "MOVES" [NAME=VALUE...] -- ARGUMENT...
pipe_game() {
    local dir=$1 moves=$2
    shift 2
    local -a setting=()
    while [ "$1" != -- ]; do
        setting+=("$1")
        shift
    done
    shift
    # shellcheck disable=SC2086  # one move a line
    printf '%s\n' $moves | env "${setting[@]}" "$game" "$@" >"$dir/pipe.out"
}

# Waits until the game in a pane has ended and saves its final screen:
# await_end TERMINAL NAME DIR; fails, showing the screen, when it does not end.
await_end() {
    local terminal=$1 name=$2 dir=$3
    if ! wait_file "$dir/status"; then
        echo "FAIL: $terminal $name: the game did not end; the screen:"
        tmux_in "$terminal" capture-pane -p -S - -t "$name"
        return 1
    fi
    screen_with "$terminal" "$name" "$over_mark" >"$dir/final.txt"
}

# Plays one game in a pane, typing each move at its prompt:
# play_game TERMINAL NAME "MOVES" [NAME=VALUE...] -- ARGUMENT...
# Saves each prompt's screen, visible lines and cursor, then the final text
# into $work/TERMINAL/NAME, with the game's status and its pipe output.
play_game() {
    local terminal=$1 name=$2 moves=$3
    shift 3
    local dir=$work/$terminal/$name k=0 move
    local -a setting=()
    while [ "$1" != -- ]; do
        setting+=("$1")
        shift
    done
    shift
    mkdir -p "$dir"
    pipe_game "$dir" "$moves" "${setting[@]}" -- "$@"
    start "$terminal" "$name" "$dir" env "${setting[@]}" "$game" "$@"
    for move in $moves; do
        k=$((k + 1))
        if ! wait_prompt "$terminal" "$name" "$k"; then
            tmux_in "$terminal" capture-pane -p -S - -t "$name" >"$dir/stuck.txt"
            echo "FAIL: $terminal $name: prompt $k did not come; the screen:"
            cat "$dir/stuck.txt"
            return 1
        fi
        tmux_in "$terminal" capture-pane -p -J -S - -t "$name" >"$dir/prompt.$k.txt"
        tmux_in "$terminal" capture-pane -p -t "$name" >"$dir/visible.$k.txt"
        tmux_in "$terminal" display-message -p -t "$name" '#{cursor_x} #{cursor_y}' >"$dir/cursor.$k"
        tmux_in "$terminal" send-keys -t "$name" -l -- "$move"
        tmux_in "$terminal" send-keys -t "$name" Enter
    done
    await_end "$terminal" "$name" "$dir"
}

# Types every move before the game starts, then lets it start and waits for
# its end: type_ahead TERMINAL NAME "MOVES" -- ARGUMENT...
type_ahead() {
    local terminal=$1 name=$2 moves=$3
    shift 4
    local dir=$work/$terminal/$name move screen
    mkdir -p "$dir"
    pipe_game "$dir" "$moves" -- "$@"
    # shellcheck disable=SC2016  # expanded by the pane's shell
    start "$terminal" "$name" "$dir" "$BASH" -c \
        'while [ ! -e "$1" ]; do sleep 0.05; done; shift; exec "$@"' \
        wait "$dir/go" "$game" "$@"
    for move in $moves; do
        tmux_in "$terminal" send-keys -t "$name" -l -- "$move"
        tmux_in "$terminal" send-keys -t "$name" Enter
    done
    # The terminal has echoed the last move: every move waits for the game.
    screen=$(screen_with "$terminal" "$name" "${moves##* }")
    [[ $screen == *"${moves##* }"* ]] || {
        echo "FAIL: $terminal $name: the typed moves do not show; the screen: $screen"
        return 1
    }
    touch "$dir/go"
    await_end "$terminal" "$name" "$dir"
}

# check_screen TERMINAL NAME SCREEN_CHECK_ARGUMENT...: one counted check of a
# game that was played to its end.
check_screen() {
    local terminal=$1 name=$2
    shift 2
    local dir=$work/$terminal/$name
    if [ ! -s "$dir/final.txt" ] || [ ! -s "$dir/status" ]; then
        check "$terminal $name: played to the end" false
        return
    fi
    check "$terminal $name" python3 "$here/screen_check.py" "$1" "$dir" \
        --status "$(cat "$dir/status")" "${@:2}"
}

# The games played in each terminal, each written once: its moves, its
# arguments, and how screen_check.py reads its pictures and its end.
games=(kestrel_wins human_wins human_gives_up size26_kestrel_first_gives_up gives_up_before_a_stone)
declare -A moves_of=(
    [kestrel_wins]="1a 2c 3c 4b 3d 4e"
    [human_wins]="3d 1e 2e 5e 4e 3e"
    [human_gives_up]="3c -1a"
    [size26_kestrel_first_gives_up]="a-1"
    [gives_up_before_a_stone]="-1a"
)
declare -A arguments_of=(
    [kestrel_wins]="5" [human_wins]="5" [human_gives_up]="5"
    [size26_kestrel_first_gives_up]="26 1" [gives_up_before_a_stone]="3"
)
declare -A reading_of=(
    [kestrel_wins]="--size 5 --first human --end win-kestrel"
    [human_wins]="--size 5 --first human --end win-human"
    [human_gives_up]="--size 5 --first human --end forfeit-human"
    [size26_kestrel_first_gives_up]="--size 26 --first kestrel --end forfeit-human"
    [gives_up_before_a_stone]="--size 3 --first human --end forfeit-human"
)
# Told the other width than its terminal's, a game that gives up at once;
# and a whole game typed before the game starts.
setting_moves="3c -1a"
typed_moves="1a 2c 3c 4b 3d 4e"

for terminal in narrow wide; do
    case $terminal in
        narrow) ambiguous=1 padded=yes against=2 ;;
        wide) ambiguous=2 padded=no against=1 ;;
    esac
    for name in "${games[@]}"; do
        # shellcheck disable=SC2086  # the arguments split at blanks
        play_game $terminal "$name" "${moves_of[$name]}" -- ${arguments_of[$name]}
    done
    play_game $terminal "setting_$against" "$setting_moves" "HEXGAME_AMBIGUOUS_WIDTH=$against" -- 5
    type_ahead $terminal typed_ahead "$typed_moves" -- 5

    # The widths this terminal gives every character seen in its games.
    python3 "$here/screen_check.py" chars "$work/$terminal"/*/ >"$work/$terminal/characters"
    mkdir -p "$work/$terminal/measure"
    start $terminal measure "$work/$terminal/measure" \
        "$here/measure_widths.sh" "$work/$terminal/characters" "$work/$terminal/widths"
    wait_file "$work/$terminal/widths"
    check "$terminal: the widths were measured" test -s "$work/$terminal/widths"

    columns=(--ambiguous "$ambiguous" --widths "$work/$terminal/widths")
    for name in "${games[@]}"; do
        # shellcheck disable=SC2086  # the reading's options split at blanks
        check_screen $terminal "$name" game ${reading_of[$name]} --moves="${moves_of[$name]}" \
            "${columns[@]}" --pipe "$work/$terminal/$name/pipe.out"
    done
    # Told the other width, the game pads as told (the board is crooked then).
    [ "$against" = 1 ] && told=yes || told=no
    check_screen $terminal "setting_$against" text --moves="$setting_moves" --padded "$told" \
        --pipe "$work/$terminal/setting_$against/pipe.out"
    check_screen $terminal typed_ahead text --moves="$typed_moves" --padded "$padded" \
        --typed-ahead --pipe "$work/$terminal/typed_ahead/pipe.out"
done

finish_checks
