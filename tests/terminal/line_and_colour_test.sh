#!/usr/bin/env bash
# The game in a default tmux pane, where a person sees it:
# - text that was on the line before the game ("Prefix: ", written by the
#   command that starts it) is still there when the game has asked the
#   terminal its questions, and the game's first line follows it;
# - the stones in colour (capture-pane -e): each side's stones a colour of
#   their own, the highlighted ones (the last move, the winning chain) bold and reversed;
#   NO_COLOR=1 and --color=never give no colour at all;
# - through a pipe the bytes are the plain game's, and --color=always adds
#   colour sequences around the stones and nothing else.
#
# Usage: line_and_colour_test.sh HEXGAME SOURCE_DIR WORK_DIR
# Exit status 77 (skipped) when tmux or python3 is missing.
set -u
game=$1
source_dir=$2
work=$3
here=$source_dir/tests/terminal

# shellcheck source=tests/terminal/checks.sh
. "$here/checks.sh"
# shellcheck source=tests/terminal/terminal_setup.sh
. "$here/terminal_setup.sh"
command -v tmux >/dev/null || skip "tmux is not installed (Debian package tmux)"
command -v python3 >/dev/null || skip "python3 is not installed"

rm -rf "$work"
mkdir -p "$work"
tmux_setup "$work" line

# play NAME MOVES SHELL_COMMAND: runs the command in a pane of the narrow
# terminal, types each move once the pane shows one more prompt, and saves
# the pane's text with its attributes (NAME.screen) once the pane's shell has
# written the status.
prompts_shown() {
    [ "$(tmux_on narrow capture-pane -p -S - -t "$1" | grep -c "$prompt_mark")" -ge "$2" ]
}
play() {
    local name=$1 moves=$2 command=$3 k=0 move
    tmux_on narrow new-session -d -s "$name" -x 120 -y 50 \
        "$command; echo \$? >$(printf '%q' "$work/$name.part"); mv $(printf '%q %q' "$work/$name.part" "$work/$name.status"); exec sleep 600"
    for move in $moves; do
        k=$((k + 1))
        wait_until prompts_shown "$name" "$k"
        tmux_on narrow send-keys -t "$name" -l -- "$move"
        tmux_on narrow send-keys -t "$name" Enter
    done
    wait_until test -s "$work/$name.status"
    sleep 0.3  # the last output reaches the pane
    tmux_on narrow capture-pane -p -e -S - -t "$name" >"$work/$name.screen"
}

moves="3d 1e 2e 5e 4e 3e"  # the human wins: a chain of ● at the end
quoted_game=$(printf '%q' "$game")
play prefix "$moves" "sh -c 'printf \"Prefix: \"; exec $quoted_game 5'"
play coloured "$moves" "$quoted_game 5"
play no_color "$moves" "NO_COLOR=1 $quoted_game 5"
play never "$moves" "$quoted_game --color=never 5"
play always_no_color "$moves" "NO_COLOR=1 $quoted_game --color=always 5"
# shellcheck disable=SC2086  # one move a line
printf '%s\n' $moves | "$game" 5 >"$work/plain.out"
# shellcheck disable=SC2086
printf '%s\n' $moves | "$game" --color=always 5 >"$work/always.out"
# shellcheck disable=SC2086
printf '%s\n' $moves | NO_COLOR=1 TERM=xterm "$game" --color=auto 5 >"$work/auto.out"

check "each game ends with status 1" test "$(cat "$work"/*.status | sort -u)" = 1
check "the text before the game stays on its line" python3 - "$work/prefix.screen" <<'EOF'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
first = re.sub(r"\x1b\[[0-9;]*m", "", lines[0])
print(repr(first))
sys.exit(0 if first.startswith("Prefix: 先手：○") else 1)
EOF

# The attributes each stone carries on the screen, read from the SGR
# sequences of capture-pane -e.
cat >"$work/attributes.py" <<'EOF'
import re, sys

def stones(path):
    text = open(path, encoding="utf-8").read()
    bold, reverse, colour, seen, any_sgr = False, False, None, {}, False
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", text, re.S):
        if m.group(1) is not None:
            any_sgr = True
            for p in (m.group(1) or "0").split(";"):
                p = int(p or 0)
                if p == 0:
                    bold, reverse, colour = False, False, None
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 7:
                    reverse = True
                elif p == 27:
                    reverse = False
                elif 30 <= p <= 37 or 90 <= p <= 97:
                    colour = p
                elif p == 39:
                    colour = None
        elif m.group(2) in "○☆●★・":
            seen.setdefault(m.group(2), set()).add((bold and reverse, colour))
    return seen, any_sgr

mode, path = sys.argv[1], sys.argv[2]
seen, any_sgr = stones(path)
print({k: sorted(v, key=str) for k, v in seen.items()})
if mode == "none":
    sys.exit(1 if any_sgr else 0)
ok = all(seen.get(ch) for ch in "○☆●★")
# Each side one colour, the two sides different; the highlighted stones bold
# and in reverse video, the others neither; empty cells plain.
plain_circle = {c for b, c in seen.get("○", ())}
plain_star = {c for b, c in seen.get("☆", ())}
ok = ok and len(plain_circle) == 1 and len(plain_star) == 1 and plain_circle != plain_star
ok = ok and None not in plain_circle | plain_star
ok = ok and all(not b for b, c in seen["○"] | seen["☆"])
ok = ok and all(b and c is not None for b, c in seen["●"] | seen["★"])
ok = ok and seen.get("・", {(False, None)}) == {(False, None)}
sys.exit(0 if ok else 1)
EOF
check "in colour: each side its colour, the highlighted stones bold and reversed" \
    python3 "$work/attributes.py" colour "$work/coloured.screen"
check "--color=always wins over NO_COLOR" python3 "$work/attributes.py" colour "$work/always_no_color.screen"
check "NO_COLOR=1: no colour" python3 "$work/attributes.py" none "$work/no_color.screen"
check "--color=never: no colour" python3 "$work/attributes.py" none "$work/never.screen"
check "through a pipe, --color=auto writes the plain game" cmp "$work/plain.out" "$work/auto.out"
check "through a pipe, --color=always only adds colour around the stones" python3 - \
    "$work/plain.out" "$work/always.out" <<'EOF'
import re, sys
plain, always = (open(p, "rb").read() for p in sys.argv[1:3])
stone = rb"\x81[\x99\x9a\x9b\x9c]"
wrapped = re.findall(rb"\x1b\[[0-9;]*m(" + stone + rb")\x1b\[0m", always)
stripped = re.sub(rb"\x1b\[[0-9;]*m", b"", always)
sys.exit(0 if stripped == plain and wrapped and len(wrapped) == len(re.findall(stone, plain)) else 1)
EOF
finish_checks
