#!/usr/bin/env python3
"""Writes the engine protocol's conversation cases (tests/protocol/conversations/).

Each case is `hexgame --htp` with commands on standard input and the exact
answers expected on standard output, in the folder layout of the transcript
cases (args, input, expected, status). The answers are written here by hand
from the protocol's rules; the lane walk's moves are worked out in the
comments, in their cells: a column letter and a row number, a1 the top-left
corner. The game's cell (row r, column c) is their (column n + 1 - c, row r),
so the walk's lane 1 for black is column e on a board of size 5, and white's
first line is column e too.

Run it from anywhere; it rewrites the folders it knows and removes the others.
With --check it rewrites nothing and reports every file that differs and every
stray folder or file (tests/support/case_folders.py).
"""
import os
import re
import sys

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "conversations")
sys.dont_write_bytecode = True  # no cache left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import case_folders  # noqa: E402  (tests/support, found through the line above)

COMMANDS = ["protocol_version", "name", "version", "known_command", "list_commands", "quit",
            "boardsize", "clear_board", "play", "genmove", "undo", "showboard", "final_score",
            "hexgui-analyze_commands", "time_settings", "time_left", "param", "param_dfpn",
            "falcon-candidates", "falcon-visits", "falcon-variation", "falcon-inferior", "falcon-vc",
            "falcon-must-play", "vc-build", "dfpn-solve-state", "dfpn-solver-find-winning", "dfpn-get-pv",
            "gogui-gfx-analyze"]
# falcon's analysis in HexGui's menu: TYPE/Label/command, %m the colour to move.
ANALYZE = ["param/falcon settings/param",
           "pspairs/falcon win rates/falcon-candidates %m",
           "pspairs/falcon visits/falcon-visits %m",
           "var/falcon variation/falcon-variation %m",
           "pspairs/falcon inferior cells/falcon-inferior",
           "pspairs/falcon connection/falcon-vc %m",
           "pspairs/falcon must-play/falcon-must-play %m",
           "string/falcon solve/dfpn-solve-state %m",
           "plist/falcon winning moves/dfpn-solver-find-winning %m",
           "var/falcon proof variation/dfpn-get-pv %m"]
# The version the build gives the program, from the project's CMakeLists.txt.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")) as f:
    VERSION = re.search(r"project\(hexgame VERSION ([0-9.]+)", f.read()).group(1)


def ok(result="", id=None):
    return ("=" if id is None else "=%d" % id) + " " + result + "\n\n"


def err(message, id=None):
    return ("?" if id is None else "?%d" % id) + " " + message + "\n\n"


def board(n, stones):
    """showboard's picture: stones maps their cells ("a1") to X (black) or O
    (white); each row one blank further right than the row above."""
    letters = " ".join(chr(ord("a") + x) for x in range(n))
    lines = ["", "   " + letters]
    for y in range(1, n + 1):
        cells = " ".join(stones.get("%c%d" % (ord("a") + x, y), ".") for x in range(n))
        lines.append(" " * (y - 1) + "%2d" % y + " " + cells + " %d" % y)
    lines.append(" " * (n + 2) + letters)
    return "\n".join(lines)


CASES = {}


def case(name, args=None):
    def register(function):
        CASES[name] = (args or ["--htp"], function)
        return function
    return register


class Conversation:
    def __init__(self):
        self.input = b""
        self.expected = ""

    def say(self, line, answer=""):
        """One line of input (str or bytes, its newline added) and its answer
        ("" for none)."""
        self.input += (line.encode("latin-1") if isinstance(line, str) else line) + b"\n"
        self.expected += answer


@case("commands_about_the_engine")
def about_the_engine(c):
    c.say("protocol_version", ok("2"))
    c.say("name", ok("hexgame"))
    c.say("version", ok(VERSION))
    c.say("list_commands", ok("\n".join(COMMANDS)))
    for command in COMMANDS:
        c.say("known_command " + command, ok("true"))
    c.say("known_command swap-pieces", ok("false"))
    c.say("known_command Name", ok("false"))  # names are case-sensitive
    c.say("hexgui-analyze_commands", ok("\n".join(ANALYZE)))
    # Ids come back with the answer, in decimal without leading zeros.
    c.say("1 name", ok("hexgame", 1))
    c.say("0 version", ok(VERSION, 0))
    c.say("007 protocol_version", ok("2", 7))
    c.say("999999999 name", ok("hexgame", 999999999))
    c.say("42 quit", ok("", 42))
    # Nothing after quit is read.
    c.input += b"name\n"


@case("errors_every_command")
def errors(c):
    # Unknown commands, with and without ids.
    c.say("foo", err("unknown command"))
    c.say("5 foo bar", err("unknown command", 5))
    c.say("Name", err("unknown command"))
    c.say("swap-pieces", err("unknown command"))
    # An id alone, an id too long (then no id can be echoed).
    c.say("12", err("missing command", 12))
    c.say("1000000000 name", err("invalid id"))
    c.say("4294967297 name", err("invalid id"))
    # Extra arguments for every command that takes none, missing or extra
    # ones for the others.
    for command in ["protocol_version", "name", "version", "list_commands", "quit", "clear_board",
                    "undo", "showboard", "final_score", "hexgui-analyze_commands"]:
        c.say(command + " x", err("wrong number of arguments"))
    for line in ["known_command", "known_command a b", "boardsize", "boardsize 5 5 5", "play",
                 "play b", "play b a1 a2", "genmove", "genmove b w", "time_settings 60 0",
                 "time_settings 60 0 0 0", "time_left b 60", "time_left b 60 0 0", "param level",
                 "param level 5 6", "param_dfpn use_guifx", "falcon-candidates", "falcon-visits",
                 "falcon-variation b w", "dfpn-solve-state", "gogui-gfx-analyze b w", "falcon-inferior b",
                 "falcon-vc", "falcon-must-play b w", "vc-build", "vc-build b w", "dfpn-solver-find-winning",
                 "dfpn-get-pv b w"]:
        c.say(line, err("wrong number of arguments"))
    for line in ["falcon-candidates x", "falcon-visits bw", "falcon-variation white-ish", "dfpn-solve-state 1",
                 "gogui-gfx-analyze e", "falcon-vc x", "falcon-must-play 2", "dfpn-solver-find-winning z",
                 "dfpn-get-pv 0", "vc-build black-ish"]:
        c.say(line, err("invalid color"))
    # swap-pieces is a move, and no move without the swap rule.
    c.say("play w swap-pieces", err("swap not allowed"))
    # Clocks: seconds as digits with maybe a fraction, at most six digits
    # before the point; stones as digits.
    for line in ["time_settings -1 0 0", "time_settings 1e3 0 0", "time_settings 60 0 x",
                 "time_settings 1000000 0 0", "time_settings . 0 0", "time_left b 60 -1",
                 "time_left b 4294967297 0", "time_left b 60 1.5"]:
        c.say(line, err("syntax error"))
    c.say("time_left x 60 0", err("invalid color"))
    c.say("time_settings 999999.999 30 5", ok())
    c.say("time_left white 0.5 0", ok())
    c.say("time_settings 0 0 0", ok())
    # Sizes: out of range, not square, not a plain number.
    for line in ["boardsize 2", "boardsize 27", "boardsize 0", "boardsize -5", "boardsize +5",
                 "boardsize 05x", "boardsize 4294967301", "boardsize 100", "boardsize 5 6",
                 "boardsize 5 x", "boardsize x"]:
        c.say(line, err("unacceptable size"))
    # The board is still the starting size, 11: k11 is on it, l1 is not.
    c.say("play x a1", err("invalid color"))
    c.say("play bl a1", err("invalid color"))
    c.say("play b l1", err("invalid coordinate"))
    c.say("play b a12", err("invalid coordinate"))
    c.say("play b a0", err("invalid coordinate"))
    c.say("play b 1a", err("invalid coordinate"))
    c.say("play b a01", err("invalid coordinate"))
    c.say("play b k11", ok())
    c.say("play w k11", err("cell occupied"))
    c.say("genmove x", err("invalid color"))
    c.say("final_score", err("no winner yet"))
    c.say("undo", ok())
    c.say("undo", err("cannot undo"))
    c.say("3 undo", err("cannot undo", 3))
    # None of it changed the board: empty, size 11.
    c.say("showboard", ok(board(11, {})))


@case("both_colours_undo_showboard")
def both_colours(c):
    c.say("boardsize 5", ok())
    # Black's walk: advance is the row, lane 1 is column e. White's walk:
    # advance runs from column e toward column a, lane is the row.
    c.say("genmove b", ok("e1"))        # black opens on e1
    c.say("genmove white", ok("e2"))    # white's lane 1 (e1) is taken: e2
    c.say("genmove BLACK", ok("d2"))    # black from e1: e2 taken, then d2
    c.say("genmove W", ok("d3"))        # white from e2: d2 taken, then d3
    c.say("showboard", ok(board(5, {"e1": "X", "e2": "O", "d2": "X", "d3": "O"})))
    # undo takes back white's d3 and white's walk with it: d3 again.
    c.say("undo", ok())
    c.say("showboard", ok(board(5, {"e1": "X", "e2": "O", "d2": "X"})))
    c.say("genmove w", ok("d3"))
    # Stones played for either colour; black's walk still grows from d2:
    # ahead of it is d3 (taken), then c3 (taken by the play), then the next
    # lane on its own row, c2.
    c.say("play b c3", ok())
    c.say("play w a5", ok())
    c.say("genmove b", ok("c2"))
    c.say("showboard", ok(board(5, {"e1": "X", "e2": "O", "d2": "X", "d3": "O", "c3": "X",
                                   "a5": "O", "c2": "X"})))


@case("many_games_in_one_process")
def many_games(c):
    # Game 1, size 5: the lane walk's win of the dialogue, black answering
    # white's moves (the dialogue's 1a 2c 3c 4b 3d 4e are e1 d3 c3 b2 c4 b5
    # here, its answers 2a 2b 3b 4c 4d 5e are d1 d2 c2 b3 b4 a5).
    c.say("boardsize 5 5", ok())
    for white, black in [("e1", "d1"), ("d3", "d2"), ("c3", "c2"), ("b2", "b3"), ("c4", "b4"),
                         ("b5", "a5")]:
        c.say("play w " + white, ok())
        if black == "a5":
            c.say("final_score", err("no winner yet"))
        c.say("genmove b", ok(black))
    c.say("final_score", ok("B+"))
    # The end of the game: the side that lost resigns when asked for a move
    # (its game is lost), the winner has no move to make. A stone played
    # after the end is placed, as controllers expect (HexGui draws a stone
    # clicked after the win), and undo takes it back, as HexGui does.
    c.say("genmove w", ok("resign"))
    c.say("genmove b", err("game is over"))
    c.say("play w a1", ok())
    c.say("play b a1", err("cell occupied"))
    c.say("play w d1", err("cell occupied"))
    c.say("play w x9", err("invalid coordinate"))
    c.say("genmove w", ok("resign"))          # still lost
    c.say("genmove b", err("game is over"))
    c.say("final_score", ok("B+"))
    c.say("undo", ok())                        # white's a1 taken back...
    c.say("play b a1", ok())                   # ...so a1 is free again
    c.say("undo", ok())
    c.say("final_score", ok("B+"))             # black's winning stone stays
    c.say("falcon-candidates w", err("game is over"))
    c.say("falcon-visits b", err("game is over"))
    c.say("falcon-variation b", err("game is over"))
    c.say("falcon-vc b", err("game is over"))
    c.say("falcon-must-play w", err("game is over"))
    c.say("vc-build w", err("game is over"))
    c.say("dfpn-solver-find-winning b", err("game is over"))
    c.say("dfpn-get-pv w", err("game is over"))
    # A won game is solved at once.
    c.say("dfpn-solve-state w", ok("black"))
    c.say("final_score", ok("B+"))
    # Game 2 on the same size: clear_board empties the board and starts the
    # walks afresh. White's walk alone opens on e1 and goes ahead along row
    # 1, one column at a time, until it joins columns e and a.
    c.say("clear_board", ok())
    c.say("showboard", ok(board(5, {})))
    c.say("genmove w", ok("e1"))
    c.say("genmove w", ok("d1"))
    c.say("genmove w", ok("c1"))
    c.say("genmove w", ok("b1"))
    c.say("final_score", err("no winner yet"))
    c.say("genmove w", ok("a1"))
    c.say("final_score", ok("W+"))
    # Game 3: a new size; boardsize starts a new game too.
    c.say("boardsize 3", ok())
    c.say("showboard", ok(board(3, {})))
    c.say("genmove b", ok("c1"))
    c.say("genmove b", ok("c2"))
    c.say("genmove b", ok("c3"))
    c.say("final_score", ok("B+"))
    # Game 4 on size 3 after undo: taking back the winning stone reopens the
    # game; black's walk steps to c3 again.
    c.say("genmove w", ok("resign"))
    c.say("undo", ok())
    c.say("final_score", err("no winner yet"))
    c.say("genmove b", ok("c3"))
    c.say("quit", ok())


@case("the_walk_resigns")
def walk_resigns(c):
    # The walk's worked give-up of the dialogue: white's e1 c3 d4 c4 e4,
    # black's walk d1 d2 d3 e3, then no free cell ahead or beside: resign,
    # and the board stays as it was.
    c.say("boardsize 5", ok())
    for white, black in [("e1", "d1"), ("c3", "d2"), ("d4", "d3"), ("c4", "e3")]:
        c.say("play w " + white, ok())
        c.say("genmove b", ok(black))
    c.say("play w e4", ok())
    c.say("genmove b", ok("resign"))
    c.say("final_score", err("no winner yet"))
    stones = {"e1": "O", "c3": "O", "d4": "O", "c4": "O", "e4": "O",
              "d1": "X", "d2": "X", "d3": "X", "e3": "X"}
    c.say("showboard", ok(board(5, stones)))


@case("white_walk_size_26")
def white_walk(c):
    # The walk plays white on a board of 26 (the largest): it opens on
    # column z, row 1, and goes ahead one column at a time.
    c.say("boardsize 26 26", ok())
    c.say("genmove w", ok("z1"))
    c.say("play b y1", ok())
    c.say("genmove w", ok("y2"))   # ahead (y1) is taken: ahead and one row down
    c.say("genmove w", ok("x2"))
    c.say("play b a26", ok())
    c.say("play w z26", ok())


@case("bad_input_bytes")
def bad_input(c):
    # Comments and empty lines get no answer.
    c.say("# interrupt")
    c.say("")
    c.say("   \t  ")
    c.say("#" + "x" * 3000)                        # a comment of any length
    c.say("name # what follows is a comment", ok("hexgame"))
    # Tabs are blanks; CR and other control bytes, NUL included, are dropped.
    c.say("\tboardsize\t3\t", ok())
    c.say("name\r", ok("hexgame"))
    c.say(b"na\x00me", ok("hexgame"))
    c.say(b"\x00\x00\x00")
    c.say(b"\x01\x02\x1f\x7f")
    # Non-ASCII bytes: no command of that name; the answer is ASCII.
    c.say(b"\x82\xa0\x82\xa2", err("unknown command"))
    c.say(b"play b \x82\x60" + b"1", err("invalid coordinate"))
    c.say(b"play \xff a1", err("invalid color"))
    # A line longer than the engine reads is refused whole, with its id
    # when the id is in the part read; the rest of it is not read as
    # another command.
    c.say("8 play b a1 " + " " * 1100 + "quit", err("line too long", 8))
    c.say("x" * 5000 + "\nname", err("line too long") + ok("hexgame"))
    # A long line whose excess lies in a comment is carried out.
    c.say("play b a1 #" + "x" * 2000, ok())
    c.say("showboard", ok(board(3, {"a1": "X"})))
    # Numbers beyond 32 bits in every place a number goes.
    c.say("boardsize 4294967299", err("unacceptable size"))
    c.say("play b a4294967297", err("invalid coordinate"))
    c.say("18446744073709551617 name", err("invalid id"))


@case("end_of_input_in_a_line")
def end_in_line(c):
    # The last line has no line end: it is still a command, then the
    # engine ends with status 0.
    c.say("boardsize 3", ok())
    c.input += b"genmove b"
    c.expected += ok("c1")


@case("end_of_input_in_a_long_line")
def end_in_long_line(c):
    c.say("name", ok("hexgame"))
    c.input += b"play b a1 " + b"y" * 2000
    c.expected += err("line too long")


@case("empty_input")
def empty_input(c):
    pass


@case("opponent_option_kestrel", ["--opponent=kestrel", "--htp"])
def opponent_kestrel(c):
    # Options may come in any order before the size; the size and first
    # arguments mean nothing to the protocol.
    c.say("boardsize 4", ok())
    c.say("genmove b", ok("d1"))


@case("swap_rule", ["--swap", "--htp"])
def swap_rule(c):
    # The swap: the first stone changes colour and moves across the long
    # diagonal, their (x, y) to (y, x); the first player moves next.
    c.say("boardsize 5", ok())
    c.say("play w swap-pieces", err("swap not allowed"))   # no stone yet
    c.say("play b b1", ok())
    c.say("play b swap-pieces", err("swap not allowed"))   # not one's own stone
    c.say("play w swap-pieces", ok())
    c.say("showboard", ok(board(5, {"a2": "O"})))
    c.say("play w swap-pieces", err("swap not allowed"))   # once only
    c.say("play b swap-pieces", err("swap not allowed"))
    # undo takes the swap back: black's b1 again, and white may swap again.
    c.say("undo", ok())
    c.say("showboard", ok(board(5, {"b1": "X"})))
    c.say("play w swap-pieces", ok())
    c.say("play b c3", ok())
    c.say("showboard", ok(board(5, {"a2": "O", "c3": "X"})))
    c.say("undo", ok())
    c.say("undo", ok())
    c.say("undo", ok())
    c.say("undo", err("cannot undo"))
    # A stone on the diagonal stays where it is.
    c.say("play b c3", ok())
    c.say("play w swap-pieces", ok())
    c.say("showboard", ok(board(5, {"c3": "O"})))
    # White's only stone with black to move is how HexGui sets a swap up
    # again (clear_board, then the swapped stone): no second swap there.
    c.say("clear_board", ok())
    c.say("play w c3", ok())
    c.say("play b swap-pieces", err("swap not allowed"))
    c.say("clear_board", ok())
    c.say("play b e1", ok())
    c.say("play w swap-pieces", ok())
    c.say("showboard", ok(board(5, {"a5": "O"})))
    c.say("clear_board", ok())
    c.say("play w a5", ok())
    c.say("play b swap-pieces", err("swap not allowed"))
    c.say("showboard", ok(board(5, {"a5": "O"})))
    # Only the second move may swap.
    c.say("clear_board", ok())
    c.say("play b a1", ok())
    c.say("play w b2", ok())
    c.say("play b swap-pieces", err("swap not allowed"))
    c.say("play w swap-pieces", err("swap not allowed"))
    # The lane walk loses its stone to a swap and starts afresh: black's walk
    # opens on e1, white swaps it to a5, and the walk opens on e1 again.
    c.say("clear_board", ok())
    c.say("genmove b", ok("e1"))
    c.say("play w swap-pieces", ok())
    c.say("genmove b", ok("e1"))
    c.say("showboard", ok(board(5, {"a5": "O", "e1": "X"})))
    # undo twice: the walk's e1 is back, and its walk with it.
    c.say("undo", ok())
    c.say("undo", ok())
    c.say("showboard", ok(board(5, {"e1": "X"})))
    c.say("genmove b", ok("e2"))
    # The rule switched off through param: no swap.
    c.say("clear_board", ok())
    c.say("param swap 0", ok())
    c.say("play b b1", ok())
    c.say("play w swap-pieces", err("swap not allowed"))
    c.say("param swap 1", ok())
    c.say("play w swap-pieces", ok())
    c.say("showboard", ok(board(5, {"a2": "O"})))


@case("falcon_settings", ["--opponent=falcon", "--threads=2", "--htp"])
def falcon_settings(c):
    def listing(level, think, threads, swap, live, nodes, time, net=(0, 0, "1.500", "0.200")):
        return ok("[list/1/2/3/4/5/6] level %d\n[string] think %s\n[string] threads %d\n"
                  "[bool] swap %d\n[bool] live_display %d\n[string] solve_nodes %d\n[string] solve_time %s\n"
                  "[bool] network %d\n[string] network_visits %d\n[string] network_puct %s\n"
                  "[string] network_fpu %s"
                  % ((level, think, threads, swap, live, nodes, time) + net))
    # The network leads the clock searches unless --no-network or param network 0 says otherwise.
    c.say("param", listing(5, "1.000", 2, 0, 0, 0, "60.000", (1, 0, "1.500", "0.200")))
    c.say("param level 6", ok())
    c.say("param think 2.5", ok())
    c.say("param threads 1", ok())
    c.say("param swap 1", ok())
    c.say("param live_display 1", ok())
    c.say("param solve_nodes 5000", ok())
    c.say("param solve_time 0.25", ok())
    c.say("param", listing(6, "2.500", 1, 1, 1, 5000, "0.250", (1, 0, "1.500", "0.200")))
    c.say("param network 1", ok())
    c.say("param network_visits 800", ok())
    c.say("param network_puct 0.8", ok())
    c.say("param network_fpu 0", ok())
    c.say("param", listing(6, "2.500", 1, 1, 1, 5000, "0.250", (1, 800, "0.800", "0.000")))
    for line in ["param network 2", "param network_visits -1", "param network_visits 1000000001",
                 "param network_puct 100.001", "param network_puct 1.2345", "param network_fpu 1.5",
                 "param network_fpu -0.1"]:
        c.say(line, err("invalid value"))
    c.say("param network 0", ok())
    c.say("param network_visits 0", ok())
    c.say("param network_puct 1.5", ok())
    c.say("param network_fpu 0.2", ok())
    # Values out of range or not numbers change nothing.
    for line in ["param level 0", "param level 7", "param level x", "param think 0",
                 "param think 1.2345", "param think -1", "param threads 0", "param threads 65",
                 "param swap 2", "param live_display yes", "param solve_nodes -1",
                 "param solve_nodes 2000000001", "param solve_nodes 4294967296", "param solve_time 0",
                 "param solve_time 86400.001", "param solve_time .5", "param level 4294967302"]:
        c.say(line, err("invalid value"))
    c.say("param colour red", err("unknown parameter"))
    c.say("param Level 5", err("unknown parameter"))
    c.say("param solve_playouts 5000", err("unknown parameter"))
    c.say("param", listing(6, "2.500", 1, 1, 1, 5000, "0.250"))
    # HexGui's solver setting: taken, shown, nothing else.
    c.say("param_dfpn", ok("[bool] use_guifx 0"))
    c.say("param_dfpn use_guifx 1", ok())
    c.say("param_dfpn", ok("[bool] use_guifx 1"))
    c.say("param_dfpn use_guifx 2", err("invalid value"))
    c.say("param_dfpn tt_bits 20", err("unknown parameter"))


@case("falcon_settings_no_network", ["--opponent=falcon", "--threads=1", "--no-network", "--htp"])
def falcon_settings_no_network(c):
    # --no-network leaves the clock searches to the tree; param brings the network back.
    text = ("[list/1/2/3/4/5/6] level 5\n[string] think 1.000\n[string] threads 1\n"
            "[bool] swap 0\n[bool] live_display 0\n[string] solve_nodes 0\n[string] solve_time 60.000\n"
            "[bool] network %d\n[string] network_visits 0\n[string] network_puct 1.500\n"
            "[string] network_fpu 0.200")
    c.say("param", ok(text % 0))
    c.say("param network 1", ok())
    c.say("param", ok(text % 1))


@case("options_swap_and_live_display", ["--swap", "--live-display", "--opponent=falcon",
                                        "--threads=3", "--level=2", "--think=0.25", "--htp"])
def options_shown(c):
    c.say("param", ok("[list/1/2/3/4/5/6] level 2\n[string] think 0.250\n[string] threads 3\n"
                      "[bool] swap 1\n[bool] live_display 1\n[string] solve_nodes 0\n"
                      "[string] solve_time 60.000\n[bool] network 1\n[string] network_visits 0\n"
                      "[string] network_puct 1.500\n[string] network_fpu 0.200"))


def files_of(name):
    args, function = CASES[name]
    conversation = Conversation()
    function(conversation)
    return {"args": "".join(a + "\n" for a in args).encode("latin-1"),
            "input": conversation.input,
            "expected": conversation.expected.encode("ascii"),
            "status": b"0\n"}


def main():
    # Every folder under conversations/ is a case of this script.
    return case_folders.run(HERE, lambda name: True, {name: files_of(name) for name in CASES})


if __name__ == "__main__":
    sys.exit(main())
