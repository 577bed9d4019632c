# shellcheck shell=bash
# The start the terminal tests share, sourced as their first step: unset
# variables are errors, the counted checks of checks.sh, and what follows.
set -u
# shellcheck source=tests/terminal/checks.sh
. "${BASH_SOURCE[0]%/*}/checks.sh"

# fresh_work DIR: the test's work folder, emptied of an earlier run.
fresh_work() {
    [ -n "$1" ] || {
        echo "FAIL: no work folder given (see the test's usage line)"
        exit 1
    }
    rm -rf "$1"
    mkdir -p "$1"
}

# Ends the test as skipped (ctest's SKIP_RETURN_CODE), saying why.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# Skips the test unless tmux, python3 and the locale sources are there.
need_tmux_and_locales() {
    command -v tmux >/dev/null || skip "tmux is not installed (Debian package tmux)"
    command -v python3 >/dev/null || skip "python3 is not installed"
    if ! command -v localedef >/dev/null || [ ! -f /usr/share/i18n/charmaps/UTF-8.gz ] ||
        [ ! -f /usr/share/i18n/locales/C ]; then
        skip "locale sources are missing (Debian package locales)"
    fi
}

# build_wide_locale DIR: a locale that counts ambiguous-width characters two
# columns wide, under the name tmux picks for itself (C.UTF-8), in
# DIR/locale for LOCPATH. Fails the test when it cannot be built.
build_wide_locale() {
    local dir=$1 charmaps=${BASH_SOURCE[0]%/*}
    mkdir -p "$dir/locale"
    python3 "$charmaps/wide_charmap.py" /usr/share/i18n/charmaps/UTF-8.gz "$dir/UTF-8-wide" &&
        localedef -c -i C -f "$dir/UTF-8-wide" "$dir/locale/C.UTF-8" >"$dir/localedef.log" 2>&1
    [ -f "$dir/locale/C.UTF-8/LC_CTYPE" ] || {
        cat "$dir/localedef.log"
        echo "FAIL: could not build the wide locale"
        exit 1
    }
}

# wait_until COMMAND...: runs the command every 0.1 s until it succeeds; fails
# after 30 seconds. The one polling loop of the terminal tests.
wait_until() {
    local tries=0
    until "$@"; do
        [ $tries -ge 300 ] && return 1
        sleep 0.1
        tries=$((tries + 1))
    done
}

# Texts looked for on the screen, in UTF-8.
prompt_mark=$(printf '\343\201\256\347\225\252\343\201\247\343\201\231')  # "の番です"
prompt_end=$(printf '\357\274\232')                                      # "：" ends the prompt
over_mark=$(printf '\343\201\256\345\213\235\357\274\201')               # "の勝！"

# shows_prompt TEXT K: the text holds K move prompts and its last line that
# is not blank ends with the prompt's last character.
shows_prompt() {
    local last
    last=$(printf '%s\n' "$1" | grep -v '^ *$' | tail -n 1)
    [ "$(printf '%s\n' "$1" | grep -c "$prompt_mark")" -ge "$2" ] && [ "${last%"$prompt_end"}" != "$last" ]
}

# Two kinds of tmux terminal, each a server of its own: "narrow" is tmux as
# the C library sets it up, showing ambiguous-width characters one column
# wide; "wide" counts them two columns wide through the locale that
# build_wide_locale made in the work folder. tmux_setup WORK NAME writes the
# servers' configuration and removes both servers when the test ends; then
# tmux_on KIND ARGUMENT... runs a tmux command in one of them. Settings of
# the game from outside stay out.
tmux_setup() {
    tmux_work=$1
    tmux_name=$2
    printf 'set -g history-limit 10000\nset -g default-shell %s\n' "$BASH" >"$tmux_work/tmux.conf"
    trap tmux_cleanup EXIT
}
tmux_on() {
    local kind=$1
    shift
    local -a setting=(env -u TMUX -u TERM -u HEXGAME_AMBIGUOUS_WIDTH -u HEXGAME_RAW_SJIS -u NO_COLOR)
    case $kind in
        narrow) setting+=(-u LOCPATH LC_ALL=C.UTF-8) ;;
        wide) setting+=(LOCPATH="$tmux_work/locale" LC_ALL=C.UTF-8) ;;
    esac
    "${setting[@]}" tmux -L "hexgame-$tmux_name-$kind-$$" -f "$tmux_work/tmux.conf" "$@"
}
tmux_cleanup() {
    local kind path
    for kind in narrow wide; do
        path=$(tmux_on "$kind" display-message -p '#{socket_path}' 2>/dev/null)
        tmux_on "$kind" kill-server 2>/dev/null
        [ -n "$path" ] && rm -f "$path"
    done
}
