#!/usr/bin/env python3
"""Checks what a person sees of a game played in a real terminal.

terminal_test.sh plays games in tmux panes and saves, for every move prompt,
the pane's whole text (prompt.K.txt), its visible screen (visible.K.txt) and
the cursor position (cursor.K: "x y"), and the text once the game has ended
(final.txt). This script reads them back and checks the board pictures by
display columns, as they stand on the screen:

  * every line of a picture holds its labels, edges, row letters and cells
    at the right columns: the element of board column c on line t (t = -1
    top labels, 0 top edge, 1..n rows, n+1 bottom edge, n+2 bottom labels)
    begins at display column n + 2 + 2c - t, so each line begins one column
    to the left of the line above and every cell sits between its six
    neighbours;
  * the stones appear where they were typed, the computer's last stone is
    the one highlighted, and the final picture shows the winning chain as a
    connected run of highlighted stones between the winner's two edges;
  * the prompt ends the last line, with the cursor right after it, and the
    final message is the last line.

Display columns are counted from East Asian widths: wide, full-width and
ambiguous characters take two columns (every double-byte Shift_JIS character
does), the rest one. The widths the terminal really used, measured by
measure_widths.sh, must agree with that count.

Usage:
  screen_check.py chars DIR...            print the characters seen, one a line
  screen_check.py game DIR --size N --first human|kestrel --moves "M1 M2 ..."
                  --end win-human|win-kestrel|forfeit-human --status S
                  --widths FILE
"""
import argparse
import os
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
STONES = {EMPTY, WHITE_CIRCLE, WHITE_STAR, BLACK_CIRCLE, BLACK_STAR}
# "○ の番です。座標入力して下さい（例：1a ）："
PROMPT = (WHITE_CIRCLE + " \u306e\u756a\u3067\u3059\u3002\u5ea7\u6a19\u5165\u529b"
          "\u3057\u3066\u4e0b\u3055\u3044\uff08\u4f8b\uff1a1a \uff09\uff1a")
NAMES = {"human": (WHITE_CIRCLE, "human"), "kestrel": (WHITE_STAR, "kestrel")}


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


def width(ch):
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F", "A") else 1


def text_width(text):
    return sum(width(ch) for ch in text)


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
    """The two columns beginning at display column start: one wide character
    or two narrow ones."""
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
    for index, text in enumerate(lines):
        t = index - 1
        here = "%s, picture line t=%d %r" % (where, t, text)
        cells = placed(text)
        # Only blanks (ASCII or full-width) may come before the first element.
        content = [(col, ch) for col, ch in cells if ch not in (" ", IDEO_SPACE)]
        require(content, here + ": no content")
        lead_end = content[0][0]
        require(all(ch in (" ", IDEO_SPACE) for col, ch in cells if col < lead_end), here)
        if 1 <= t <= n:
            row_starts.append(lead_end)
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
        require(lead_end == expected[0][0],
                here + ": begins at display column %d, expected %d" % (lead_end, expected[0][0]))
        for k, (start, want) in enumerate(expected):
            got = element_at(cells, start, here)
            if want is None:
                c = k - 1
                require(got in STONES, here + ": column %d holds %r" % (c, got))
                board[(t, c)] = got
                starts[(t, c)] = start
            else:
                require(got == want, here + ": %r at display column %d, expected %r"
                        % (got, start, want))
        end = expected[-1][0] + 2
        require(text_width(text) == end, here + ": goes on past display column %d" % end)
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


def parse_move(text):
    """(row, column) of a typed move, or None for a move that gives up."""
    if text[0].isalpha():
        letter, number = text[0], int(text[1:])
    else:
        letter, number = text[-1], int(text[:-1])
    return None if number < 0 else (ord(letter.lower()) - 96, number)


def check_game(args):
    n = args.size
    moves = args.moves.split()
    d = args.dir
    name = os.path.basename(os.path.normpath(d))
    prompts = len(moves)
    measured = read_widths(args.widths)

    board_before = {(r, c): EMPTY for r in range(1, n + 1) for c in range(1, n + 1)}
    last_board = None
    human_cells = set()
    for k in range(1, prompts + 1):
        where = "%s, prompt %d" % (name, k)
        whole = nonempty(read_lines(os.path.join(d, "prompt.%d.txt" % k)))
        check_widths(whole, measured, where)
        if k == 1:
            require(whole[0] == seating_line(args.first), where + ": seating line %r" % whole[0])
        require(whole[-1] == PROMPT, where + ": last line %r is not the prompt" % whole[-1])
        board, starts = read_picture(whole[-(n + 5):-1], n, where)
        # The prompt ends the last line and the cursor waits right after it.
        visible = read_lines(os.path.join(d, "visible.%d.txt" % k))
        x, y = (int(v) for v in open(os.path.join(d, "cursor.%d" % k)).read().split())
        require(y < len(visible) and visible[y] == PROMPT,
                where + ": the cursor is on line %d, not on the prompt" % y)
        require(x == text_width(PROMPT), where + ": the cursor stands at column %d, the prompt is %d columns"
                % (x, text_width(PROMPT)))

        # What changed since the last picture: the human's stone where it was
        # typed, and one new highlighted star, the computer's reply.
        expect = {rc: (WHITE_STAR if g == BLACK_STAR else g) for rc, g in board_before.items()}
        if k > 1 or args.first == "kestrel":
            if k > 1:
                cell = parse_move(moves[k - 2])
                require(expect[cell] == EMPTY, where + ": test moves onto a taken cell")
                expect[cell] = WHITE_CIRCLE
                human_cells.add(cell)
            new = [rc for rc in board if board[rc] != expect[rc]]
            require(len(new) == 1 and expect[new[0]] == EMPTY and board[new[0]] == BLACK_STAR,
                    where + ": expected one new highlighted star, the changes are %s"
                    % [(rc, expect[rc], board[rc]) for rc in new])
            expect[new[0]] = BLACK_STAR
        require(board == expect, where + ": board differs from the moves made")
        board_before = board
        last_board = board

    where = "%s, end" % name
    whole = nonempty(read_lines(os.path.join(d, "final.txt")))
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
        require(last == message, where + ": last line %r, expected %r" % (last, message))
    else:
        winner = args.end.split("-")[1]
        cell = parse_move(moves[-1])
        expect = {rc: (WHITE_STAR if g == BLACK_STAR else g) for rc, g in last_board.items()}
        require(expect[cell] == EMPTY, where + ": test moves onto a taken cell")
        expect[cell] = WHITE_CIRCLE
        human_cells.add(cell)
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
        require(last == win_message(winner), where + ": last line %r, expected %r"
                % (last, win_message(winner)))
    require(args.status == 1, "%s: the game ended with status %d, expected 1" % (name, args.status))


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
    parser.add_argument("command", choices=["game"])
    parser.add_argument("dir")
    parser.add_argument("--size", type=int, required=True)
    parser.add_argument("--first", choices=["human", "kestrel"], required=True)
    parser.add_argument("--moves", required=True)
    parser.add_argument("--end", choices=["win-human", "win-kestrel", "forfeit-human"], required=True)
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--widths", required=True)
    args = parser.parse_args()
    try:
        check_game(args)
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    print("ok: %s" % os.path.basename(os.path.normpath(args.dir)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
