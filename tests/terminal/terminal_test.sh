#!/usr/bin/env bash
# The game as a person sees it in a UTF-8 terminal: hexgame runs under
# luit -encoding SJIS in tmux panes, keys are typed with send-keys and the
# screen is read back with capture-pane. screen_check.py then checks every
# picture by display columns, and the widths the terminal really gave each
# character are measured in a pane of the same terminal.
#
# The terminal shows characters of ambiguous East Asian width (the circles
# and stars) two columns wide, as a person sets it up to play; a terminal
# that shows them one column wide is checked too, to see ./play warn.
#
# Also ./play in a terminal: the game's exit status comes through luit, the
# arguments arrive unchanged, a missing luit is explained.
#
# Usage: terminal_test.sh HEXGAME SOURCE_DIR WORK_DIR
# Exit status 77 (skipped) when tmux, luit or what they need is missing.
set -u
game=$1
source_dir=$2
work=$3
here=$source_dir/tests/terminal

skip() {
    echo "SKIPPED: $*"
    exit 77
}
command -v tmux >/dev/null || skip "tmux is not installed (Debian package tmux)"
command -v luit >/dev/null || skip "luit is not installed (Debian package x11-utils)"
[ -f /usr/share/fonts/X11/encodings/encodings.dir ] ||
    skip "luit's conversion tables are missing (Debian package xfonts-encodings)"
command -v python3 >/dev/null || skip "python3 is not installed"
if ! command -v localedef >/dev/null || [ ! -f /usr/share/i18n/charmaps/UTF-8.gz ] ||
    [ ! -f /usr/share/i18n/locales/C ]; then
    skip "locale sources are missing (Debian package locales)"
fi

rm -rf "$work"
mkdir -p "$work/locale"
failures=0
passes=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
    passes=$((passes + 1))
}

# A locale that counts ambiguous-width characters two columns wide, under the
# name tmux picks for itself (C.UTF-8), found through LOCPATH.
python3 "$here/wide_charmap.py" /usr/share/i18n/charmaps/UTF-8.gz "$work/UTF-8-wide" &&
    localedef -c -i C -f "$work/UTF-8-wide" "$work/locale/C.UTF-8" >"$work/localedef.log" 2>&1
[ -f "$work/locale/C.UTF-8/LC_CTYPE" ] || {
    cat "$work/localedef.log"
    echo "FAIL: could not build the wide locale"
    exit 1
}

socket=hexgame-term-$$
narrow_socket=hexgame-term-narrow-$$
cat >"$work/tmux.conf" <<EOF
set -g history-limit 10000
set -g default-shell $BASH
EOF
# The terminal of the games: wide ambiguous characters.
wide() { env -u TMUX -u TERM LOCPATH="$work/locale" LC_ALL=C.UTF-8 tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
# A terminal as the C library sets it up: ambiguous characters one column.
narrow() { env -u TMUX -u TERM -u LOCPATH LC_ALL=C.UTF-8 tmux -L "$narrow_socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
    local fn path
    for fn in wide narrow; do
        path=$("$fn" display-message -p '#{socket_path}' 2>/dev/null)
        "$fn" kill-server 2>/dev/null
        [ -n "$path" ] && rm -f "$path"
    done
}
trap cleanup EXIT

# Texts looked for on the screen, in UTF-8.
prompt_mark=$(printf '\343\201\256\347\225\252\343\201\247\343\201\231')  # "の番です"
prompt_end=$(printf '\357\274\232')                                      # "：" ends the prompt
over_mark=$(printf '\343\201\256\345\213\235\357\274\201')               # "の勝！"

# Starts a pane in a new session: start TMUX SESSION COMMAND... The command
# is kept on the screen afterwards by a long sleep.
start() {
    local tmux_fn=$1 session=$2
    shift 2
    local command
    command=$(printf '%q ' "$@")
    "$tmux_fn" new-session -d -s "$session" -x 120 -y 60 "$command; exec sleep 600"
}

# Waits until the pane shows the k-th complete prompt, or the game is over.
# wait_prompt TMUX SESSION K; fails after 20 seconds.
wait_prompt() {
    local tmux_fn=$1 session=$2 k=$3 screen tries=0
    while [ $tries -lt 200 ]; do
        screen=$("$tmux_fn" capture-pane -p -J -S - -t "$session")
        local last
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
# seconds, prints it as it is. screen_with TMUX SESSION TEXT
screen_with() {
    local tmux_fn=$1 session=$2 text=$3 screen tries=0
    while :; do
        screen=$("$tmux_fn" capture-pane -p -J -S - -t "$session")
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

# Plays one game in a pane of the wide terminal: play_game NAME "MOVES" COMMAND...
# The command writes the game's status into $work/NAME/status. Saves each
# prompt's screen, visible lines and cursor, then the final text.
play_game() {
    local name=$1 moves=$2
    shift 2
    local dir=$work/$name k=0 move
    mkdir -p "$dir"
    start wide "$name" "$@"
    for move in $moves; do
        k=$((k + 1))
        if ! wait_prompt wide "$name" "$k"; then
            wide capture-pane -p -S - -t "$name" >"$dir/stuck.txt"
            fail "$name: prompt $k did not come; the screen:"
            cat "$dir/stuck.txt"
            return 1
        fi
        wide capture-pane -p -J -S - -t "$name" >"$dir/prompt.$k.txt"
        wide capture-pane -p -t "$name" >"$dir/visible.$k.txt"
        wide display-message -p -t "$name" '#{cursor_x} #{cursor_y}' >"$dir/cursor.$k"
        wide send-keys -t "$name" -l -- "$move"
        wide send-keys -t "$name" Enter
    done
    if ! wait_file "$dir/status"; then
        fail "$name: the game did not end; the screen:"
        wide capture-pane -p -S - -t "$name"
        return 1
    fi
    screen_with wide "$name" "$over_mark" >"$dir/final.txt"
    return 0
}

# The games. Moves are typed at each prompt in turn; the last one ends the
# game (a win, or a move that gives up).
run_game() { play_game "$@" && echo "$1" >>"$work/played"; }
# Under luit, the status is written by a wrapper that luit runs.
run_game kestrel_wins "1a 2c 3c 4b 3d 4e" \
    luit -encoding SJIS -- "$here/with_status.sh" "$work/kestrel_wins/status" "$game" 5
run_game human_gives_up "3c -1a" \
    luit -encoding SJIS -- "$here/with_status.sh" "$work/human_gives_up/status" "$game" 5
run_game size26_letter_first_gives_up "a-1" \
    luit -encoding SJIS -- "$here/with_status.sh" "$work/size26_letter_first_gives_up/status" "$game" 26 1
# Through ./play, which starts luit itself and ends with the game's status.
run_game human_wins_through_play "3d 1e 2e 5e 4e 3e" \
    "$here/with_status.sh" "$work/human_wins_through_play/status" \
    env HEXGAME_PROGRAM="$game" "$source_dir/play" 5

# The widths the terminal gives every character seen in the games.
games=()
while read -r name; do games+=("$work/$name"); done <"$work/played"
python3 "$here/screen_check.py" chars "${games[@]}" >"$work/characters"
start wide measure "$here/measure_widths.sh" "$work/characters" "$work/widths"
wait_file "$work/widths" || fail "the width measurement did not finish"

check() {
    local name=$1
    shift
    [ -d "$work/$name" ] && [ -s "$work/$name/status" ] || return
    if python3 "$here/screen_check.py" game "$work/$name" --status "$(cat "$work/$name/status")" \
        --widths "$work/widths" "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
    fi
}
check kestrel_wins --size 5 --first human --moves "1a 2c 3c 4b 3d 4e" --end win-kestrel
check human_gives_up --size 5 --first human --moves "3c -1a" --end forfeit-human
check size26_letter_first_gives_up --size 26 --first kestrel --moves "a-1" --end forfeit-human
check human_wins_through_play --size 5 --first human --moves "3d 1e 2e 5e 4e 3e" --end win-human

# ./play hands the arguments over unchanged and ends with the program's own
# status, which luit does not pass on.
fake=$work/fake_game.sh
printf '#!/bin/sh\nprintf "[%%s]" "$@"\necho\nexit 7\n' >"$fake"
chmod +x "$fake"
mkdir -p "$work/play_status"
start wide play_status "$here/with_status.sh" "$work/play_status/status" \
    env HEXGAME_PROGRAM="$fake" "$source_dir/play" "two words" 1
if wait_file "$work/play_status/status"; then
    screen=$(screen_with wide play_status "[two words][1]")
    status=$(cat "$work/play_status/status")
    if [ "$status" = 7 ]; then
        pass "play: the program's status 7 comes through luit"
    else
        fail "play: status $status, the program ended with 7"
    fi
    case $screen in
        *"[two words][1]"*) pass "play: arguments arrive unchanged" ;;
        *) fail "play: arguments changed on the way; the screen: $screen" ;;
    esac
else
    fail "play: did not end with the fake program"
fi

# Without luit, ./play says which packages to install and how to read a game
# without it, and starts no game.
mkdir -p "$work/play_no_luit"
start wide play_no_luit "$here/with_status.sh" "$work/play_no_luit/status" \
    env HEXGAME_PROGRAM="$game" HEXGAME_LUIT=/nonexistent/luit "$source_dir/play" 5
if wait_file "$work/play_no_luit/status"; then
    screen=$(screen_with wide play_no_luit "does not serve to play")
    status=$(cat "$work/play_no_luit/status")
    case $screen in
        *"apt-get install x11-utils xfonts-encodings"*"iconv -f CP932 -t UTF-8"*)
            pass "play: a missing luit is explained" ;;
        *) fail "play: no advice on a missing luit; the screen: $screen" ;;
    esac
    case $screen in
        *"$prompt_mark"*) fail "play: started a game without luit" ;;
    esac
    if [ "$status" != 0 ] && [ "$status" != 1 ]; then
        pass "play: a missing luit is an error ($status)"
    else
        fail "play: status $status without luit"
    fi
else
    fail "play: did not end without luit"
fi

# In a terminal that shows the circles one column wide, ./play warns before
# the game; in the wide one it did not (the games through play begin with
# the seating line, which screen_check.py requires).
mkdir -p "$work/play_narrow"
narrow new-session -d -s play_narrow -x 120 -y 60 \
    "$(printf '%q ' "$here/with_status.sh" "$work/play_narrow/status" env HEXGAME_PROGRAM="$game" "$source_dir/play" 3); exec sleep 600"
if wait_prompt narrow play_narrow 1; then
    screen=$(narrow capture-pane -p -J -S - -t play_narrow)
    case $screen in
        *"one column wide"*"ambiguous-width characters wide"*) pass "play: warns of a narrow terminal" ;;
        *) fail "play: no warning in a terminal that shows circles one column wide; the screen: $screen" ;;
    esac
    narrow send-keys -t play_narrow -l -- "-1a"
    narrow send-keys -t play_narrow Enter
    wait_file "$work/play_narrow/status"
else
    fail "play: no prompt in the narrow terminal"
fi

echo "$passes passed, $failures failed"
[ $failures -eq 0 ]
