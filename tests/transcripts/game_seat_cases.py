#!/usr/bin/env python3
"""Writes the whole-game and console-seat transcript cases
(tests/transcripts/game_*/ and tests/transcripts/seat_*/).

Every expected output is composed here from the game's texts and the layout
rules of the board picture, and encoded as Shift_JIS (code page 932); nothing
is taken from the program's output. The course of each game (where the lane
walk answers, which chain the win highlights) is worked out by hand from the
rules of the walk, the turn loop and the connection detection; the reasoning
stands next to each case.

Run it from anywhere: it rewrites the game_* and seat_* directories next to
this file, removes those of no case and prints their names (the build finds
every case folder by itself). With --check it rewrites nothing and reports
every file that differs from what it would write and every stray folder or
file; CI runs that (tests/support/case_folders.py).

Cells are written as the user types them: column number, row letter ("12z" is
column 12, row 26).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no cache left in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import case_folders  # noqa: E402  (tests/support, found through the line above)

FULL_SPACE = "\u3000"
GLYPH = {0: "・", 1: "○", 2: "☆", 3: "●", 4: "★"}  # cell codes
SIDE_GLYPH = {1: "○", 2: "☆"}
NAME = {1: "human", 2: "kestrel"}  # seat 0 plays side 1, seat 1 side 2
WIDE_DIGITS = "０１２３４５６７８９"
SQUARE = "■"
DIAMOND = "◆"

SEATING = "先手：%s（%s）vs 後手：%s（%s）\n"
MOVE_PROMPT = "%s の番です。座標入力して下さい（例：1a ）："
REFUSAL = "そこには打てません！\n"
FORFEIT = "%s（%s）が（%s,%s）で降参したので %s（%s）の勝！\n"
WIN = "%s（%s）の勝！\n"


def column_label(c):
    if 0 <= c <= 9:
        return WIDE_DIGITS[c]
    if 10 <= c <= 26:
        return "%d" % c
    return DIAMOND


def row_glyph(r):
    """The glyph of character r + 64: a full-width capital for rows 1..26."""
    return chr(0xFF20 + r) if 1 <= r <= 26 else SQUARE


def picture(n, cells):
    """The board of size n; cells maps (row, column) to a cell code."""
    labels = "".join(column_label(c) for c in range(1, n + 1))
    lines = [" " * n + FULL_SPACE * 2 + " " + labels,
             " " * n + FULL_SPACE * 2 + GLYPH[2] * n]
    for r in range(1, n + 1):
        row = "".join(GLYPH[cells.get((r, c), 0)] for c in range(1, n + 1))
        lines.append(" " * (n - r) + row_glyph(r) + GLYPH[1] + row + GLYPH[1] + row_glyph(r))
    lines.append(FULL_SPACE + " " + GLYPH[2] * n)
    lines.append(FULL_SPACE + labels)
    return "".join(line + "\n" for line in lines)


def cell(text):
    """(row, column) of a cell written as column number and row letter."""
    return int(text[:-1]), ord(text[-1]) - ord("a") + 1


def rc(text):
    col, row = cell(text)
    return row, col


class Game:
    """One run of the program: the seating line, then the turns as the turn
    loop plays them. The stone placed last is stored with its marked code
    until the other seat has placed its next stone; a forfeit draws the board
    as it stands, a win draws it with every stone plain but the chain that
    the detection marks."""

    def __init__(self, size, kestrel_first=False):
        self.size = size
        self.cells = {}
        self.highlighted = None
        self.input = b""
        first, second = (2, 1) if kestrel_first else (1, 2)
        self.out = SEATING % (SIDE_GLYPH[first], NAME[first], SIDE_GLYPH[second], NAME[second])
        self.over = False

    # The console seat: every attempt draws the board and prompts, then reads
    # one line (typed: the bytes that line takes from the input).
    def _attempt(self, typed):
        assert not self.over
        self.out += picture(self.size, self.cells) + MOVE_PROMPT % SIDE_GLYPH[1]
        self.input += typed

    def human_places(self, typed, where):
        self._attempt(typed)
        self._place(1, where)

    def human_refused(self, typed):
        self._attempt(typed)
        self.out += REFUSAL

    def human_asked_again(self, typed):
        self._attempt(typed)

    def human_gives_up(self, typed, column, row):
        """typed b"" is the end of the input; column and row name the last
        put_stone call of the game, as the forfeit message shows them. At the
        end of the input the seat first ends the prompt's line."""
        self._attempt(typed)
        if typed == b"":
            self.out += "\n"
        self._forfeit(1, column, row)

    def human_wins(self, typed, where, chain):
        self._attempt(typed)
        self._win(1, where, chain)

    # The lane walk.
    def kestrel_places(self, where):
        assert not self.over
        self._place(2, where)

    def kestrel_gives_up(self, column, row):
        self._forfeit(2, column, row)

    def kestrel_wins(self, where, chain):
        self._win(2, where, chain)

    def _put(self, side, where):
        row, col = rc(where)
        assert 1 <= row <= self.size and 1 <= col <= self.size, where
        assert (row, col) not in self.cells, where + " is taken"
        self.cells[(row, col)] = side
        if self.highlighted is not None:
            self.cells[self.highlighted] -= 2  # the other seat's stone turns plain
            self.highlighted = None

    def _place(self, side, where):
        self._put(side, where)
        self.highlighted = rc(where)
        self.cells[self.highlighted] = side + 2

    def _forfeit(self, side, column, row):
        other = 3 - side
        self.out += picture(self.size, self.cells)
        self.out += FORFEIT % (SIDE_GLYPH[side], NAME[side], column, row,
                               SIDE_GLYPH[other], NAME[other])
        self.over = True

    def _win(self, side, where, chain):
        self._put(side, where)
        for stone in chain:
            assert self.cells[rc(stone)] == side, stone
            self.cells[rc(stone)] = side + 2
        self.out += picture(self.size, self.cells) + WIN % (SIDE_GLYPH[side], NAME[side])
        self.over = True


CASES = {}


def case(name, args):
    def register(build):
        CASES[name] = (args, build)
        return build
    return register


@case("game_walk_wins_size5", ["5"])
def walk_wins():
    # The lane walk's worked example of a win, played to the end. The walk
    # plays side 2: advance is the row, lane the column.
    #   1a -> opening: lane 1 (1a) taken, lane 2 free: 2a      state row 1, col 2
    #   2c -> test 1 (one row down) 2b free                    row 2, col 2
    #   3c -> 2c taken, 3c taken, test 3 (one column right) 3b row 2, col 3
    #   4b -> 3c taken, test 2 (down and right) 4c             row 3, col 4
    #   3d -> test 1: 4d                                       row 4, col 4
    #   4e -> 4e taken, test 2: 5e, on the last row: side 2 wins.
    # The console seat's stones 1a 2c 3c 4b 3d 4e have none in column 5, so
    # side 1 never wins first.
    # Detection for side 2 (labels = stones in the shortest chain from the
    # top edge): 2a 1; 2b and 3b 2 (both touch 2a); 4c 3 (from 3b; 4b is
    # side 1's); 4d 4; 5e 5. The goal is the bottom-edge cell under 5e. The
    # trace from 5e looks up (row - 1, same column) first, then up-left:
    # 5e -> 4d -> 4c -> (4b is side 1's) 3b -> (3a empty) 2a -> top edge.
    # So 2a 3b 4c 4d 5e are drawn highlighted and 2b stays plain; the
    # console seat's last stone 4e was turned back before the detection.
    g = Game(5)
    for human, walk in [("1a", "2a"), ("2c", "2b"), ("3c", "3b"), ("4b", "4c"), ("3d", "4d")]:
        g.human_places(human.encode() + b"\n", human)
        g.kestrel_places(walk)
    g.human_places(b"4e\n", "4e")
    g.kestrel_wins("5e", ["2a", "3b", "4c", "4d", "5e"])
    return g


@case("game_walk_gives_up_size5", ["5"])
def walk_gives_up():
    # The lane walk's worked example of a give-up, played to the end.
    #   1a -> 2a (opening, lane 1 taken)      3c -> 2b (test 1)
    #   2d -> 2c (test 1)
    #   3d -> 2d taken, 3d taken, 3c taken, test 4 (one column left): 1c
    #   1d -> 1d taken, 2d taken, 2c its own, column 0 off the board: the
    #         attempt on its own stone 1c is refused and the walk gives up.
    # The forfeit names column 1, row c. The console seat's stones 1a 3c 2d
    # 3d 1d have none in column 5, so no win; its last stone 1d keeps its
    # highlight in the final picture, the walk's stones are all plain.
    g = Game(5)
    for human, walk in [("1a", "2a"), ("3c", "2b"), ("2d", "2c"), ("3d", "1c")]:
        g.human_places(human.encode() + b"\n", human)
        g.kestrel_places(walk)
    g.human_places(b"1d\n", "1d")
    g.kestrel_gives_up("１", "Ｃ")
    return g


@case("game_first_seat_gives_up", ["4"])
def first_seat_gives_up():
    # The console seat moves first and gives up at once: no put_stone call has
    # been made, so the forfeit shows column 0 and row 0 ("■").
    g = Game(4)
    g.human_gives_up(b"-1a\n", "０", SQUARE)
    return g


@case("game_walk_moves_first", ["5", "1"])
def walk_moves_first():
    # Argument 2 is 1: the walk moves first, on the empty board: opening on
    # lane 1, cell 1a, highlighted in the console seat's first picture.
    #   3c -> from 1a (row 1, col 1): test 1, 1b free           row 2, col 1
    #   c1 (column 1, row 3, letter first) -> 1c taken, test 2: 2c   row 3, col 2
    #   -2b: the console seat gives up; the forfeit names the walk's last
    #   stone 2c, which stays highlighted.
    g = Game(5, kestrel_first=True)
    g.kestrel_places("1a")
    g.human_places(b"3c\n", "3c")
    g.kestrel_places("1b")
    g.human_places(b"c1\n", "1c")
    g.kestrel_places("2c")
    g.human_gives_up(b"-2b\n", "２", "Ｃ")
    return g


@case("game_human_wins_chain_marked", ["5"])
def human_wins():
    # The console seat builds row d and one stone below it; the walk goes
    # down column 1 and is pushed along row c.
    #   4e -> opening 1a free: 1a           (row 1, col 1)
    #   1d -> test 1: 1b                    (row 2, col 1)
    #   2d -> test 1: 1c                    (row 3, col 1)
    #   3d -> 1d taken, 2d taken, test 3: 2c   (row 3, col 2)
    #   4d -> 2d taken, 3d taken, test 3: 3c   (row 3, col 3)
    #   5e wins: before it the console seat had no stone in column 5, and the
    #   walk never left rows 1 to 3.
    # Detection for side 1 (labels from the left edge): 1d 1, 2d 2, 3d 3;
    # 4d 4 (from 3d) and 4e 4 (up-left neighbour 3d); 5e 5 (its up-left
    # neighbour 4d has 4; its up neighbour 5d is empty). The only stone in
    # column 5 is 5e, so the goal is the right-edge cell of row e. The trace
    # from 5e takes its first neighbour with label 4 in the order up,
    # up-left, left: up (5d) is empty, up-left is 4d, which comes before
    # left (4e). Then 4d -> 3d -> 2d -> 1d (up and up-left are the walk's or
    # empty each time) -> left edge.
    # Highlighted: 1d 2d 3d 4d 5e. The linked stone 4e stays plain, and so
    # does the walk's last stone 3c, turned back before the detection.
    g = Game(5)
    for human, walk in [("4e", "1a"), ("1d", "1b"), ("2d", "1c"), ("3d", "2c"), ("4d", "3c")]:
        g.human_places(human.encode() + b"\n", human)
        g.kestrel_places(walk)
    g.human_wins(b"5e\n", "5e", ["1d", "2d", "3d", "4d", "5e"])
    return g


@case("game_end_of_input", ["5"])
def end_of_input():
    # Two moves, then the input ends at the prompt: the console seat gives up.
    #   3c -> opening 1a        4d -> from 1a, test 1: 1b
    # The forfeit names the walk's last stone 1b, still highlighted.
    g = Game(5)
    g.human_places(b"3c\n", "3c")
    g.kestrel_places("1a")
    g.human_places(b"4d\n", "4d")
    g.kestrel_places("1b")
    g.human_gives_up(b"", "１", "Ｂ")
    return g


@case("seat_last_line_without_newline", ["3"])
def last_line_without_newline():
    # The last line of the input has no newline: it is still a move.
    #   2b -> opening 1a; then no line comes and the seat gives up.
    g = Game(3)
    g.human_places(b"2b", "2b")
    g.kestrel_places("1a")
    g.human_gives_up(b"", "１", "Ａ")
    return g


@case("seat_refusals_size10", ["10"])
def refusals():
    # 1a -> opening: lane 1 taken, 2a (highlighted). Then every cell that
    # cannot take a stone is refused with the message, and the board and the
    # prompt come again: the console seat's own stone 1a, the walk's
    # highlighted stone 2a, column 0, column 27, column 11 (beyond size 10),
    # row k (row 11, beyond size 10). -1a gives up; the forfeit names 2a.
    g = Game(10)
    g.human_places(b"1a\n", "1a")
    g.kestrel_places("2a")
    for typed in [b"1a\n", b"a2\n", b"0a\n", b"27a\n", b"11a\n", b"1k\n"]:
        g.human_refused(typed)
    g.human_gives_up(b"-1a\n", "２", "Ａ")
    return g


@case("seat_12z_size25", ["25"])
def z_on_25():
    # Row z is row 26, beyond size 25: refused. Then -1a gives up before any
    # stone was placed: column 0, row "■".
    g = Game(25)
    g.human_refused(b"12z\n")
    g.human_gives_up(b"-1a\n", "０", SQUARE)
    return g


@case("seat_12z_size26", ["26"])
def z_on_26():
    # On size 26, 12z is column 12 of the last row: placed. The walk opens on
    # 1a. The input ends: the forfeit names 1a.
    g = Game(26)
    g.human_places(b"12z\n", "12z")
    g.kestrel_places("1a")
    g.human_gives_up(b"", "１", "Ａ")
    return g


@case("seat_unreadable_lines", ["3"])
def unreadable():
    # Lines that are no moves: the board and the prompt come again, with no
    # message. A blank between number and letter (the blank is read as the
    # letter); a blank before a leading letter; an empty line; a number alone
    # (the newline is no letter), also negative; a letter alone; no number at
    # all; a character next to the letters. Then -1a gives up.
    g = Game(3)
    for typed in [b"1 a\n", b" a1\n", b"\n", b"1\n", b"-1\n", b"a\n", b"xyz\n", b"1@\n",
                  b"1[\n", b"`1\n"]:
        g.human_asked_again(typed)
    g.human_gives_up(b"-1a\n", "０", SQUARE)
    return g


@case("seat_long_lines", ["5"])
def long_lines():
    # Two lines of 150 bytes with the newline. A read takes 99 bytes: 97
    # blanks and a move; the rest of the line is the next read's line.
    #   first line: 2b placed; the walk opens on 1a; the rest "3cxx...x" is
    #   read at the console seat's next turn: 3c placed; the walk goes from 1a
    #   one row down: 1b.
    #   second line: 9a is refused (column 9 on size 5), and the rest
    #   "4dxx...x" is read at once: 4d placed; the walk goes down: 1c.
    # Then the input ends; the forfeit names 1c.
    first = b" " * 97 + b"2b" + b"3c" + b"x" * 48 + b"\n"
    second = b" " * 97 + b"9a" + b"4d" + b"x" * 48 + b"\n"
    assert len(first) == len(second) == 150
    g = Game(5)
    g.human_places(first, "2b")
    g.kestrel_places("1a")
    g.human_places(b"", "3c")
    g.kestrel_places("1b")
    g.human_refused(second)
    g.human_places(b"", "4d")
    g.kestrel_places("1c")
    g.human_gives_up(b"", "１", "Ｃ")
    return g


@case("seat_nul_and_shift_jis", ["4"])
def nul_and_shift_jis():
    # A NUL byte ends the text that is scanned, and the rest of its line is
    # read with it. Shift_JIS characters are neither digits nor letters: the
    # first byte of each is negative as a character, and a second byte that
    # looks like an ASCII letter is never reached.
    g = Game(4)
    for typed in [b"1\x00a\n",                # 1, NUL, a: the letter is hidden
                  "１ａ\n".encode("cp932"),   # full-width digit and letter
                  "1Ａ\n".encode("cp932"),    # a full-width letter after the number
                  "Ａ1\n".encode("cp932"),    # a full-width letter before it
                  "2Ｂ\n".encode("cp932"),    # Ｂ is 82 61: its second byte is "a"
                  "3ﾁ\n".encode("cp932"),     # half-width katakana, byte c1
                  ]:
        g.human_asked_again(typed)
    g.human_places(b"2b\x00\x82\x50zz\n", "2b")  # what follows the NUL is ignored
    # The walk opens on 1a.
    g.kestrel_places("1a")
    g.human_asked_again(b"\x003c\n")   # the move after the NUL is never seen
    g.human_asked_again(b"c\x003\n")
    g.human_asked_again(b"-1\x00a\n")  # no letter is seen: no give-up either
    g.human_places(b"4d\x00\n", "4d")
    # The walk goes from 1a one row down: 1b. Then the input ends.
    g.kestrel_places("1b")
    g.human_gives_up(b"", "１", "Ｂ")
    return g


@case("seat_huge_columns", ["3"])
def huge_columns():
    # Columns beyond the 32-bit range never wrap round onto the board:
    # 4294967297 (would be 1), 4294967296 (would be 0), 2147483648 (would be
    # negative, a give-up) and 4294967297 after the letter are refused.
    # -4294967295 (would be 1) is negative and gives up; no stone was placed.
    g = Game(3)
    for typed in [b"4294967297a\n", b"4294967296a\n", b"2147483648a\n", b"a4294967297\n"]:
        g.human_refused(typed)
    g.human_gives_up(b"-4294967295a\n", "０", SQUARE)
    return g


def files_of(name):
    args, build = CASES[name]
    game = build()
    assert game.over, name + " does not end"
    return {
        "args": "".join(a + "\n" for a in args).encode("ascii"),
        "input": game.input,
        "expected": game.out.encode("cp932"),
    }


def main():
    return case_folders.run(HERE, lambda name: name.startswith(("game_", "seat_")),
                            {name: files_of(name) for name in CASES})


if __name__ == "__main__":
    sys.exit(main())
