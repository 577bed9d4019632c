#!/usr/bin/env python3
"""Checks what a person sees of a game played in a real terminal.

terminal_test.sh plays games in tmux panes and saves, for every move prompt,
the pane's whole text (prompt.K.txt), its visible screen (visible.K.txt) and
the cursor position (cursor.K: "x y"), and the text once the game has ended
(final.txt). This script reads them back.

A terminal shows a character of ambiguous East Asian width (the circles and
stars) one or two columns wide, as it is set up; the game asks it which and,
where it is one column, follows each such character with a blank, so that
every glyph keeps two columns. The checks count display columns the way the
terminal does (--ambiguous 1 or 2): wide and full-width characters take two
columns, ambiguous ones the given number, the rest one. The widths the
terminal really gave each character, measured by measure_widths.sh in a pane
of the same terminal, must agree with that count.

"game" checks every board picture by display columns, as it stands on the
screen:

  * every line of a picture holds its labels, edges, row letters and cells
    at the right columns: the element of board column c on line t (t = -1
    top labels, 0 top edge, 1..n rows, n+1 bottom edge, n+2 bottom labels)
    begins at display column n + 2 + 2c - t, so each line begins one column
    to the left of the line above, every cell sits between its six
    neighbours and the right-hand row letter stands 2 (n + 3) columns right
    of the left-hand one; an element is one two-column character, or an
    ambiguous one with the blank that follows it where it is one column;
  * the stones appear where they were typed, the computer's last stone is
    the one highlighted, and the final picture shows the winning chain as a
    connected run of highlighted stones between the winner's two edges;
  * the seating line is the first line of the screen, the prompt ends the
    last line with the cursor right after it, and the final message is the
    last line;
  * with --pipe, the whole screen is the text the same game writes to a pipe
    (Shift_JIS), as the terminal shows it: every line the same, nothing more.

"text" compares the screen with the game's pipe output only, padded or not
as the game was told; for games whose board is not meant to stand straight
in that terminal, and for moves typed before the game started.

"typescript" reads what script(1) recorded of a game whose moves were all
typed before it started: the typed moves echoed, the game's question to the
terminal, then the game's text, exactly, each prompt's line ended. It writes prompt.K.txt and
final.txt for "game".

Usage:
  screen_check.py chars DIR...            print the characters seen, one a line
  screen_check.py game DIR --size N --first human|kestrel --moves "M1 M2 ..."
                  --end win-human|win-kestrel|forfeit-human --status S
                  --ambiguous 1|2 [--widths FILE] [--pipe FILE]
  screen_check.py text DIR --moves "M1 ..." --status S --pipe FILE
                  --padded yes|no [--typed-ahead]
  screen_check.py typescript FILE DIR --moves "M1 ..." --pipe FILE
"""
import argparse
import os
import re
import sys
import unicodedata

# Texts as the terminal shows them, written with escapes.
WHITE_CIRCLE = "\u25cb"   # side 1: its stones and its edges
WHITE_STAR = "\u2606"     # side 2: its stones and its edges
BLACK_CIRCLE = "\u25cf"   # highlighted stone of side 1
BLACK_STAR = "\u2605"     # highlighted stone of side 2
EMPTY = "\u30fb"          # empty cell
IDEO_SPACE = "\u3000"     # full-width space
BLACK_SQUARE = "\u25a0"   # row 0
STONES = (EMPTY, WHITE_CIRCLE, WHITE_STAR, BLACK_CIRCLE, BLACK_STAR)
# "○ の番です。座標入力して下さい（例：1a ）："
PROMPT = (WHITE_CIRCLE + " \u306e\u756a\u3067\u3059\u3002\u5ea7\u6a19\u5165\u529b"
          "\u3057\u3066\u4e0b\u3055\u3044\uff08\u4f8b\uff1a1a \uff09\uff1a")
NAMES = {"human": (WHITE_CIRCLE, "human"), "kestrel": (WHITE_STAR, "kestrel")}
# What the game writes before anything else to a terminal that never
# answers: the question where the cursor stands, and nothing more (the circle
# follows only an answer).
PROBE = "\x1b[6n"
# Leftovers of a terminal's answer or of an escape sequence shown as text.
STRAY = re.compile(r"\x1b|\^\[|\[\d+;\d+R|[\x00-\x08\x0b-\x1f\x7f]")

# Columns the terminal gives a character of ambiguous width (--ambiguous).
ambiguous_width = 2


def seating_line(first):
    # "先手：%s（%s）vs 後手：%s（%s）"
    second = "kestrel" if first == "human" else "human"
    (g1, n1), (g2, n2) = NAMES[first], NAMES[second]
    return ("\u5148\u624b\uff1a%s\uff08%s\uff09vs \u5f8c\u624b\uff1a%s\uff08%s\uff09"
            % (g1, n1, g2, n2))


def win_message(winner):
    # "%s（%s）の勝！"
    glyph, name = NAMES[winner]
    return "%s\uff08%s\uff09\u306e\u52dd\uff01" % (glyph, name)


def forfeit_message(loser, column, row):
    # "%s（%s）が（%s,%s）で降参したので %s（%s）の勝！"
    winner = "kestrel" if loser == "human" else "human"
    (g1, n1), (g2, n2) = NAMES[loser], NAMES[winner]
    return ("%s\uff08%s\uff09\u304c\uff08%s,%s\uff09\u3067\u964d\u53c2\u3057\u305f"
            "\u306e\u3067 %s\uff08%s\uff09\u306e\u52dd\uff01" % (g1, n1, column, row, g2, n2))


def ambiguous(ch):
    return unicodedata.east_asian_width(ch) == "A"


def width(ch):
    kind = unicodedata.east_asian_width(ch)
    if kind in ("W", "F"):
        return 2
    return ambiguous_width if kind == "A" else 1


def text_width(text):
    return sum(width(ch) for ch in text)


def shown(text, padded):
    """The text as the game writes it to a terminal: with a blank after each
    character of ambiguous width when padded."""
    if not padded:
        return text
    return "".join(ch + " " if ambiguous(ch) else ch for ch in text)


def on_screen(text):
    """The text as the game writes it to this terminal (--ambiguous): padded
    where ambiguous characters are one column wide."""
    return shown(text, ambiguous_width == 1)


def column_label(c):
    # Full-width digits below 10, two ASCII digits from 10 on.
    return chr(0xFF10 + c) if c < 10 else str(c)


def row_letter(r):
    return chr(0xFF20 + r) if r > 0 else BLACK_SQUARE


class Failure(Exception):
    pass


def require(condition, message):
    if not condition:
        raise Failure(message)


def placed(text):
    """(start column, character) of every character of a line."""
    out, col = [], 0
    for ch in text:
        out.append((col, ch))
        col += width(ch)
    return out


def element_at(cells, start, where):
    """The two columns beginning at display column start: one wide character,
    or two narrow ones (an ambiguous character and its blank, or two digits)."""
    chars = [ch for col, ch in cells if start <= col < start + 2]
    require(chars and dict(cells).get(start) is not None,
            "%s: nothing begins at display column %d" % (where, start))
    require(text_width("".join(chars)) == 2,
            "%s: the element at display column %d is %r, not two columns wide"
            % (where, start, "".join(chars)))
    return "".join(chars)


def read_picture(lines, n, where):
    """Checks the n + 4 lines of a board picture, element by element, and
    returns the cells as a dict {(row, column): glyph} and each cell's start
    column on the screen."""
    require(len(lines) == n + 4, "%s: %d picture lines, expected %d" % (where, len(lines), n + 4))
    board, starts = {}, {}
    row_starts = []
    stones = {on_screen(g): g for g in STONES}
    for index, text in enumerate(lines):
        t = index - 1
        here = "%s, picture line t=%d %r" % (where, t, text)
        expected = []  # (start, text or None for a cell)
        if t in (-1, n + 2):
            expected = [(n + 2 + 2 * c - t, column_label(c)) for c in range(1, n + 1)]
        elif t in (0, n + 1):
            expected = [(n + 2 + 2 * c - t, WHITE_STAR) for c in range(1, n + 1)]
        else:
            r = t
            expected.append((n - r, row_letter(r)))
            expected.append((n + 2 - r, WHITE_CIRCLE))
            expected += [(n + 2 + 2 * c - r, None) for c in range(1, n + 1)]
            expected.append((3 * n + 4 - r, WHITE_CIRCLE))
            expected.append((3 * n + 6 - r, row_letter(r)))
        end = expected[-1][0] + 2
        # The screen keeps no blanks at the end of a line: the blank after
        # the last element, where there is one, is put back.
        text = text.rstrip(" ")
        text += " " * max(0, end - text_width(text))
        cells = placed(text)
        # Only blanks (ASCII or full-width) may come before the first element.
        content = [(col, ch) for col, ch in cells if ch not in (" ", IDEO_SPACE)]
        require(content, here + ": no content")
        lead_end = content[0][0]
        if 1 <= t <= n:
            row_starts.append(lead_end)
        require(lead_end == expected[0][0],
                here + ": begins at display column %d, expected %d" % (lead_end, expected[0][0]))
        for k, (start, want) in enumerate(expected):
            got = element_at(cells, start, here)
            if want is None:
                c = k - 1
                require(got in stones, here + ": column %d holds %r" % (c, got))
                board[(t, c)] = stones[got]
                starts[(t, c)] = start
            else:
                require(got == on_screen(want), here + ": %r at display column %d, expected %r"
                        % (got, start, on_screen(want)))
        require(text_width(text) == end, here + ": goes on past display column %d" % end)
        if 1 <= t <= n:
            # The row letter on the right stands 2 (n + 3) columns right of
            # the one on the left.
            (left, first), (right, last) = content[0], content[-1]
            require(first == last == row_letter(t) and right - left == 2 * (n + 3),
                    here + ": row letters %r at column %d and %r at column %d"
                    % (first, left, last, right))
    # Each row begins one column, half a cell, to the left of the row above.
    for r in range(1, n):
        require(row_starts[r] == row_starts[r - 1] - 1,
                "%s: row %d begins at column %d, the row above at %d"
                % (where, r + 1, row_starts[r], row_starts[r - 1]))
    return board, starts


def touching(a, b):
    """Whether two cells touch on the screen: side by side on a line, or on
    neighbouring lines overlapping by one column (each is two columns wide)."""
    (line_a, col_a), (line_b, col_b) = a, b
    if line_a == line_b:
        return abs(col_a - col_b) == 2
    return abs(line_a - line_b) == 1 and abs(col_a - col_b) == 1


def check_chain(board, starts, glyph, n, across, where):
    """The cells showing glyph form one chain joining the winner's two edges,
    judged by where the cells stand on the screen."""
    cells = [rc for rc, g in board.items() if g == glyph]
    require(cells, where + ": no %r on the board" % glyph)
    pos = {rc: (rc[0], starts[rc]) for rc in cells}
    seen, todo = {cells[0]}, [cells[0]]
    while todo:
        a = todo.pop()
        for b in cells:
            if b not in seen and touching(pos[a], pos[b]):
                seen.add(b)
                todo.append(b)
    require(len(seen) == len(cells), where + ": the %r cells are not one chain: %s"
            % (glyph, sorted(cells)))
    if across:  # left edge glyph at n + 2 - r, right edge at 3n + 4 - r
        require(any(pos[rc][1] == n + 4 - rc[0] for rc in cells), where + ": chain misses the left edge")
        require(any(pos[rc][1] == 3 * n + 2 - rc[0] for rc in cells), where + ": chain misses the right edge")
    else:
        require(any(rc[0] == 1 for rc in cells), where + ": chain misses the top edge")
        require(any(rc[0] == n for rc in cells), where + ": chain misses the bottom edge")


def nonempty(lines):
    return [line for line in lines if line.strip()]


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def screen_lines(lines):
    """Lines as a screen holds them: no blanks at the end of a line, no empty
    lines at the end."""
    out = [line.rstrip(" ") for line in lines]
    while out and out[-1] == "":
        out.pop()
    return out


def parse_move(text):
    """(row, column) of a typed move, or None for a move that gives up."""
    if text[0].isalpha():
        letter, number = text[0], int(text[1:])
    else:
        letter, number = text[-1], int(text[:-1])
    return None if number < 0 else (ord(letter.lower()) - 96, number)


def no_stray(lines, where):
    """No escape sequence, answer of the terminal or control character on the
    screen."""
    for i, line in enumerate(lines):
        m = STRAY.search(line)
        require(m is None, "%s: stray %r on line %d: %r" % (where, m and m.group(0), i, line))


def same_lines(got, want, where):
    got, want = screen_lines(got), screen_lines(want)
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else None
        w = want[i] if i < len(want) else None
        require(g == w, "%s: line %d is %r, expected %r" % (where, i, g, w))


def pipe_text(path, moves):
    """The game's output through a pipe, decoded from code page 932, cut into
    the pieces before and after each prompt (one prompt per move)."""
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    pieces = text.split(PROMPT)
    require(len(pieces) == len(moves) + 1, "%s: %d prompts, expected %d (one per move)"
            % (path, len(pieces) - 1, len(moves)))
    return pieces


def echoed(pieces, moves, k):
    """The text up to the k-th prompt (all of it for k = None) as a terminal
    shows it when each move is typed at its prompt: the move's echo and a new
    line follow the prompt."""
    last = len(pieces) - 1 if k is None else k
    text = ""
    for i in range(last):
        text += pieces[i] + PROMPT
        if k is None or i < k - 1:
            text += moves[i] + "\n"
    if k is None:
        text += pieces[-1]
    return text


def check_game(args):
    n = args.size
    moves = args.moves.split()
    d = args.dir
    name = os.path.basename(os.path.normpath(d))
    prompts = len(moves)
    measured = read_widths(args.widths) if args.widths else None
    pieces = pipe_text(args.pipe, moves) if args.pipe else None
    prompt = on_screen(PROMPT)

    board_before = {(r, c): EMPTY for r in range(1, n + 1) for c in range(1, n + 1)}
    last_board = None
    for k in range(1, prompts + 1):
        where = "%s, prompt %d" % (name, k)
        lines = read_lines(os.path.join(d, "prompt.%d.txt" % k))
        no_stray(lines, where)
        if pieces:
            same_lines(lines, on_screen(echoed(pieces, moves, k)).split("\n"),
                       where + ", against the pipe")
        whole = nonempty(lines)
        if measured is not None:
            check_widths(whole, measured, where)
        if k == 1:
            # The question to the terminal leaves nothing: the seating line
            # is the screen's first line.
            require(lines and lines[0].rstrip(" ") == on_screen(seating_line(args.first)),
                    where + ": first line %r, not the seating line" % (lines[:1],))
        require(whole[-1] == prompt, where + ": last line %r is not the prompt" % whole[-1])
        board, starts = read_picture(whole[-(n + 5):-1], n, where)
        cursor_file = os.path.join(d, "cursor.%d" % k)
        if os.path.exists(cursor_file):
            # The prompt ends the last line and the cursor waits right after it.
            visible = read_lines(os.path.join(d, "visible.%d.txt" % k))
            x, y = (int(v) for v in open(cursor_file).read().split())
            require(y < len(visible) and visible[y] == prompt,
                    where + ": the cursor is on line %d, not on the prompt" % y)
            require(x == text_width(prompt), where + ": the cursor stands at column %d, the prompt is %d columns"
                    % (x, text_width(prompt)))

        # What changed since the last picture: the human's stone where it was
        # typed, and one new highlighted star, the computer's reply.
        expect = {rc: (WHITE_STAR if g == BLACK_STAR else g) for rc, g in board_before.items()}
        if k > 1 or args.first == "kestrel":
            if k > 1:
                cell = parse_move(moves[k - 2])
                require(expect[cell] == EMPTY, where + ": test moves onto a taken cell")
                expect[cell] = WHITE_CIRCLE
            new = [rc for rc in board if board[rc] != expect[rc]]
            require(len(new) == 1 and expect[new[0]] == EMPTY and board[new[0]] == BLACK_STAR,
                    where + ": expected one new highlighted star, the changes are %s"
                    % [(rc, expect[rc], board[rc]) for rc in new])
            expect[new[0]] = BLACK_STAR
        require(board == expect, where + ": board differs from the moves made")
        board_before = board
        last_board = board

    where = "%s, end" % name
    lines = read_lines(os.path.join(d, "final.txt"))
    no_stray(lines, where)
    if pieces:
        same_lines(lines, on_screen(echoed(pieces, moves, None)).split("\n"), where + ", against the pipe")
    whole = nonempty(lines)
    if measured is not None:
        check_widths(whole, measured, where)
    board, starts = read_picture(whole[-(n + 5):-1], n, where)
    last = whole[-1]
    if args.end == "forfeit-human":
        require(parse_move(moves[-1]) is None, where + ": the last move does not give up")
        require(board == last_board, where + ": the board changed when the human gave up")
        stars = [rc for rc, g in board.items() if g == BLACK_STAR]
        if stars:
            r, c = stars[0]
            # The column's label stands in the top label line above the star.
            labels = placed(whole[-(n + 5)])
            top = element_at(labels, starts[(r, c)] + r + 1, where + ", label above the star")
            require(top == column_label(c), where + ": label above the star %r" % top)
            message = forfeit_message("human", top, row_letter(r))
        else:
            message = forfeit_message("human", column_label(0), row_letter(0))
        require(last == on_screen(message), where + ": last line %r, expected %r" % (last, on_screen(message)))
    else:
        winner = args.end.split("-")[1]
        cell = parse_move(moves[-1])
        expect = {rc: (WHITE_STAR if g == BLACK_STAR else g) for rc, g in last_board.items()}
        require(expect[cell] == EMPTY, where + ": test moves onto a taken cell")
        expect[cell] = WHITE_CIRCLE
        if winner == "human":
            # Only the chain is highlighted; every other stone is plain.
            plain = {rc: (WHITE_CIRCLE if g == BLACK_CIRCLE else g) for rc, g in board.items()}
            require(plain == expect, where + ": final board differs from the moves made")
            require(BLACK_STAR not in board.values(), where + ": a star is still highlighted")
            require(board[cell] == BLACK_CIRCLE, where + ": the winning stone is not highlighted")
            check_chain(board, starts, BLACK_CIRCLE, n, True, where)
        else:
            plain = {rc: (WHITE_STAR if g == BLACK_STAR else g) for rc, g in board.items()}
            new = [rc for rc in plain if plain[rc] != expect[rc]]
            require(len(new) == 1 and expect[new[0]] == EMPTY and plain[new[0]] == WHITE_STAR,
                    where + ": expected one new star, the changes are %s" % new)
            require(board[new[0]] == BLACK_STAR, where + ": the winning stone is not highlighted")
            require(BLACK_CIRCLE not in board.values(), where + ": a circle is highlighted")
            check_chain(board, starts, BLACK_STAR, n, False, where)
        message = on_screen(win_message(winner))
        require(last == message, where + ": last line %r, expected %r" % (last, message))
    require(args.status == 1, "%s: the game ended with status %d, expected 1" % (name, args.status))


def check_text(args):
    """The screen holds the game's pipe output as the game was told to write
    it (padded or not), moves echoed where they were typed."""
    moves = args.moves.split()
    d = args.dir
    name = os.path.basename(os.path.normpath(d))
    padded = args.padded == "yes"
    pieces = pipe_text(args.pipe, moves)
    if args.typed_ahead:
        # Typed before the game started: the echo of every move comes first,
        # then the game's text, each prompt's line ended by the game, since
        # its move was waiting when the prompt was written.
        want = "".join(m + "\n" for m in moves) + shown((PROMPT + "\n").join(pieces), padded)
    else:
        want = shown(echoed(pieces, moves, None), padded)
        for k in range(1, len(moves) + 1):
            path = os.path.join(d, "prompt.%d.txt" % k)
            if os.path.exists(path):
                lines = read_lines(path)
                no_stray(lines, "%s, prompt %d" % (name, k))
                same_lines(lines, shown(echoed(pieces, moves, k), padded).split("\n"),
                           "%s, prompt %d" % (name, k))
    lines = read_lines(os.path.join(d, "final.txt"))
    no_stray(lines, name + ", end")
    same_lines(lines, want.split("\n"), name + ", end")
    require(args.status == 1, "%s: the game ended with status %d, expected 1" % (name, args.status))


def check_typescript(args):
    """What script(1) recorded: the echo of the moves typed ahead, the
    question to the terminal (which nobody answers there), then exactly the
    game's text, padded as for a terminal that shows ambiguous characters
    one column wide, every line ended by CR LF. Writes the game's text as
    prompt.K.txt and final.txt into the directory."""
    moves = args.moves.split()
    name = os.path.basename(args.file)
    with open(args.file, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Failure("%s: not UTF-8: %s" % (name, error))
    echo = "".join(m + "\r\n" for m in moves)
    require(text.startswith(echo), "%s: begins with %r, not with the echo of the moves typed ahead %r"
            % (name, text[:len(echo)], echo))
    text = text[len(echo):]
    require(text.startswith(PROBE), "%s: the game's output begins with %r, not with the question %r"
            % (name, text[:len(PROBE)], PROBE))
    text = text[len(PROBE):]
    pieces = pipe_text(args.pipe, moves)
    # Each prompt's line ended by the game: its move was waiting already.
    want = shown((PROMPT + "\n").join(pieces), True).replace("\n", "\r\n")
    if text != want:
        i = next((i for i in range(min(len(text), len(want))) if text[i] != want[i]),
                 min(len(text), len(want)))
        raise Failure("%s: differs from the game's pipe output at character %d: %r, expected %r"
                      % (name, i, text[i:i + 40], want[i:i + 40]))
    # The screen of a terminal that echoes each move on its prompt's line.
    text = text.replace("\r\n", "\n")
    prompt = shown(PROMPT, True)
    parts = text.split(prompt + "\n")
    os.makedirs(args.dir, exist_ok=True)
    for k in range(1, len(parts)):
        with open(os.path.join(args.dir, "prompt.%d.txt" % k), "w", encoding="utf-8") as f:
            f.write((prompt + "\n").join(parts[:k]) + prompt + "\n")
    with open(os.path.join(args.dir, "final.txt"), "w", encoding="utf-8") as f:
        f.write((prompt + "\n").join(parts))


def read_widths(path):
    measured = {}
    lines = read_lines(path)
    require(lines and lines[-1] == "end", "%s: the width measurement did not finish" % path)
    for line in lines[:-1]:
        ch, w = line.split("\t")
        measured[ch] = w
    return measured


def check_widths(lines, measured, where):
    """The terminal shows every character as wide as it is counted here."""
    for ch in sorted(set("".join(lines))):
        got = measured.get(ch)
        require(got is not None, "%s: the width of %r was not measured" % (where, ch))
        require(got == str(width(ch)), "%s: the terminal shows %r (U+%04X) %s columns wide, counted %d"
                % (where, ch, ord(ch), got, width(ch)))


def main():
    global ambiguous_width
    if len(sys.argv) > 1 and sys.argv[1] == "chars":
        seen = set()
        for d in sys.argv[2:]:
            for f in os.listdir(d):
                if f.endswith(".txt"):
                    seen.update("".join(read_lines(os.path.join(d, f))))
        for ch in sorted(seen):
            print(ch)
        return 0
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    game = commands.add_parser("game")
    game.add_argument("dir")
    game.add_argument("--size", type=int, required=True)
    game.add_argument("--first", choices=["human", "kestrel"], required=True)
    game.add_argument("--moves", required=True)
    game.add_argument("--end", choices=["win-human", "win-kestrel", "forfeit-human"], required=True)
    game.add_argument("--status", type=int, required=True)
    game.add_argument("--ambiguous", type=int, choices=[1, 2], required=True)
    game.add_argument("--widths")
    game.add_argument("--pipe")
    text = commands.add_parser("text")
    text.add_argument("dir")
    text.add_argument("--moves", required=True)
    text.add_argument("--status", type=int, required=True)
    text.add_argument("--pipe", required=True)
    text.add_argument("--padded", choices=["yes", "no"], required=True)
    text.add_argument("--typed-ahead", action="store_true")
    typescript = commands.add_parser("typescript")
    typescript.add_argument("file")
    typescript.add_argument("dir")
    typescript.add_argument("--moves", required=True)
    typescript.add_argument("--pipe", required=True)
    args = parser.parse_args()
    try:
        if args.command == "game":
            ambiguous_width = args.ambiguous
            check_game(args)
        elif args.command == "text":
            check_text(args)
        else:
            check_typescript(args)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
