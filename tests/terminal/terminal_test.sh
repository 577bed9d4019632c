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
set -u
game=$1
source_dir=$2
work=$3
here=$source_dir/tests/terminal

# shellcheck source=tests/terminal/checks.sh
. "$here/checks.sh"
# shellcheck source=tests/terminal/terminal_setup.sh
. "$here/terminal_setup.sh"
need_tmux_and_locales

rm -rf "$work"
mkdir -p "$work"

# A locale that counts ambiguous-width characters two columns wide, under the
# name tmux picks for itself (C.UTF-8), found through LOCPATH.
build_wide_locale "$work"

cat >"$work/tmux.conf" <<EOF
set -g history-limit 10000
set -g default-shell $BASH
EOF
# tmux_in TERMINAL ARGUMENT...: a tmux command in one of the two terminals,
# each a server of its own. Settings of the game from outside stay out.
tmux_in() {
    local terminal=$1
    shift
    local -a setting=(env -u TMUX -u TERM -u HEXGAME_AMBIGUOUS_WIDTH -u HEXGAME_RAW_SJIS)
    case $terminal in
        narrow) setting+=(-u LOCPATH LC_ALL=C.UTF-8) ;;
        wide) setting+=(LOCPATH="$work/locale" LC_ALL=C.UTF-8) ;;
    esac
    "${setting[@]}" tmux -L "hexgame-$terminal-$$" -f "$work/tmux.conf" "$@"
}
cleanup() {
    local terminal path
    for terminal in narrow wide; do
        path=$(tmux_in "$terminal" display-message -p '#{socket_path}' 2>/dev/null)
        tmux_in "$terminal" kill-server 2>/dev/null
        [ -n "$path" ] && rm -f "$path"
    done
}
trap cleanup EXIT

# Texts looked for on the screen, in UTF-8.
prompt_mark=$(printf '\343\201\256\347\225\252\343\201\247\343\201\231')  # "の番です"
prompt_end=$(printf '\357\274\232')                                      # "：" ends the prompt
over_mark=$(printf '\343\201\256\345\213\235\357\274\201')               # "の勝！"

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

# Waits until the pane shows the k-th complete prompt, or the game is over.
# wait_prompt TERMINAL SESSION K; fails after 20 seconds.
wait_prompt() {
    local terminal=$1 session=$2 k=$3 screen last tries=0
    while [ $tries -lt 200 ]; do
        screen=$(tmux_in "$terminal" capture-pane -p -J -S - -t "$session")
        last=$(printf '%s\n' "$screen" | grep -v '^ *$' | tail -n 1)
        if [ "$(printf '%s\n' "$screen" | grep -c "$prompt_mark")" -ge "$k" ] &&
            [ "${last%"$prompt_end"}" != "$last" ]; then
            return 0
        fi
        case $screen in *"$over_mark"*) return 1 ;; esac
        sleep 0.1
        tries=$((tries + 1))
    done
    return 1
}

# Prints the pane's whole text once it shows TEXT (the output of a program
# may reach the screen a little after the program has ended); after 20
# seconds, prints it as it is. screen_with TERMINAL SESSION TEXT
screen_with() {
    local terminal=$1 session=$2 text=$3 screen tries=0
    while :; do
        screen=$(tmux_in "$terminal" capture-pane -p -J -S - -t "$session")
        [[ $screen == *"$text"* ]] || [ $tries -ge 200 ] && break
        sleep 0.1
        tries=$((tries + 1))
    done
    printf '%s\n' "$screen"
}

# Waits until a file exists; fails after 20 seconds.
wait_file() {
    local tries=0
    while [ ! -s "$1" ] && [ $tries -lt 200 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -s "$1" ]
}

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

for terminal in narrow wide; do
    case $terminal in
        narrow) ambiguous=1 padded=yes against=2 ;;
        wide) ambiguous=2 padded=no against=1 ;;
    esac
    play_game $terminal kestrel_wins "1a 2c 3c 4b 3d 4e" -- 5
    play_game $terminal human_wins "3d 1e 2e 5e 4e 3e" -- 5
    play_game $terminal human_gives_up "3c -1a" -- 5
    play_game $terminal size26_kestrel_first_gives_up "a-1" -- 26 1
    play_game $terminal gives_up_before_a_stone "-1a" -- 3
    play_game $terminal "setting_$against" "3c -1a" "HEXGAME_AMBIGUOUS_WIDTH=$against" -- 5
    type_ahead $terminal typed_ahead "1a 2c 3c 4b 3d 4e" -- 5

    # The widths this terminal gives every character seen in its games.
    python3 "$here/screen_check.py" chars "$work/$terminal"/*/ >"$work/$terminal/characters"
    mkdir -p "$work/$terminal/measure"
    start $terminal measure "$work/$terminal/measure" \
        "$here/measure_widths.sh" "$work/$terminal/characters" "$work/$terminal/widths"
    wait_file "$work/$terminal/widths"
    check "$terminal: the widths were measured" test -s "$work/$terminal/widths"

    columns=(--ambiguous "$ambiguous" --widths "$work/$terminal/widths")
    check_screen $terminal kestrel_wins game --size 5 --first human --moves "1a 2c 3c 4b 3d 4e" \
        --end win-kestrel "${columns[@]}" --pipe "$work/$terminal/kestrel_wins/pipe.out"
    check_screen $terminal human_wins game --size 5 --first human --moves "3d 1e 2e 5e 4e 3e" \
        --end win-human "${columns[@]}" --pipe "$work/$terminal/human_wins/pipe.out"
    check_screen $terminal human_gives_up game --size 5 --first human --moves "3c -1a" \
        --end forfeit-human "${columns[@]}" --pipe "$work/$terminal/human_gives_up/pipe.out"
    check_screen $terminal size26_kestrel_first_gives_up game --size 26 --first kestrel --moves "a-1" \
        --end forfeit-human "${columns[@]}" \
        --pipe "$work/$terminal/size26_kestrel_first_gives_up/pipe.out"
    check_screen $terminal gives_up_before_a_stone game --size 3 --first human --moves=-1a \
        --end forfeit-human "${columns[@]}" --pipe "$work/$terminal/gives_up_before_a_stone/pipe.out"
    # Told the other width, the game pads as told (the board is crooked then).
    [ "$against" = 1 ] && told=yes || told=no
    check_screen $terminal "setting_$against" text --moves "3c -1a" --padded "$told" \
        --pipe "$work/$terminal/setting_$against/pipe.out"
    check_screen $terminal typed_ahead text --moves "1a 2c 3c 4b 3d 4e" --padded "$padded" \
        --typed-ahead --pipe "$work/$terminal/typed_ahead/pipe.out"
done

finish_checks
