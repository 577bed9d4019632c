#!/usr/bin/env python3
"""An A/B match between two Hex engines speaking the engine protocol.

Two engines (two builds, or one build with two sets of options) are started
once and reused for every game (clear_board between games). Every opening
cell of the board is played twice: the opening stone is placed by this
program as black's first move, then the engines play on, each engine taking
black in one of the two games. This program is the referee: it keeps its own
board, judges every answer, and finds the winner by a flood fill of the
stones, never by an engine's word. An engine loses a game by an answer that
is not a move, a move off the board or on a stone, "resign", a refused
command, no answer within the timeout, ending (a crash), or a move later
than the move limit.

At the end it prints the score of A, its Elo difference with a 95 %
interval, and, with --sprt, the sequential test's verdict (which may stop
the match early). Standard library only: it runs wherever the tests run.

  htp_match.py --engine-a "build/hexgame --htp --opponent=falcon --level=6 --think=0.5 --threads=1" \\
               --engine-b "other/hexgame --htp --opponent=falcon --level=6 --think=0.5 --threads=1" \\
               --size 9 --move-limit 0.55 --sprt 0 20 --log match.txt

Exit status: 0 when the match was played, 2 for a usage error or an engine
that cannot be started, 130 when interrupted (the games so far are summed).
"""

import argparse
import math
import os
import queue
import shlex
import subprocess
import sys
import threading
import time

LETTERS = "abcdefghijklmnopqrstuvwxyz"
BLACK = "black"
WHITE = "white"
MIN_SIZE = 3
MAX_SIZE = 26

# How a game ends. Only "connection" is a game played out; every other
# reason is the loser's fault.
CONNECTION = "connection"
RESIGN = "resign"
ILLEGAL = "illegal"      # not a cell, off the board, or an occupied cell
REFUSED = "refused"      # "?" to a command that should have succeeded
NO_ANSWER = "no-answer"  # nothing within the timeout; the engine is restarted
CRASH = "crash"          # the engine ended; it is restarted for the next game
OVERRUN = "overrun"      # a move answered later than the move limit
REASONS = (CONNECTION, RESIGN, ILLEGAL, REFUSED, NO_ANSWER, CRASH, OVERRUN)

# The two-sided 95 % quantile of the normal distribution.
Z95 = 1.959963984540054


# --- The referee: cells, the board and the winner --------------------------

def other(colour):
    return WHITE if colour == BLACK else BLACK


def cell_name(x, y):
    """The protocol's name of cell (x, y), both from 0: column letter, row."""
    return LETTERS[x] + str(y + 1)


def parse_cell(text, n):
    """(x, y) of a cell's text on a board of size n, or None.

    A letter of either case, then a row number without sign or leading zero,
    both on the board, nothing else."""
    if len(text) < 2 or len(text) > 3:
        return None
    letter = text[0].lower()
    digits = text[1:]
    if letter not in LETTERS[:n] or not digits.isdigit() or digits[0] == "0":
        return None
    if not all("0" <= c <= "9" for c in digits):  # isdigit admits other scripts
        return None
    row = int(digits)
    if row > n:
        return None
    return LETTERS.index(letter), row - 1


def neighbours(n, x, y):
    """The cells touching (x, y): left, right, up, down, and the two diagonal
    ones (x+1, y-1) and (x-1, y+1)."""
    for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1), (1, -1), (-1, 1)):
        nx, ny = x + dx, y + dy
        if 0 <= nx < n and 0 <= ny < n:
            yield nx, ny


def new_board(n):
    """An empty board: a list of n * n cells, None or a colour, index y*n+x."""
    return [None] * (n * n)


def has_joined(board, n, colour):
    """Whether colour's stones join its two edges: black the first and last
    rows, white the first and last columns. A flood fill from the first edge."""
    if colour == BLACK:
        start = [(x, 0) for x in range(n)]
    else:
        start = [(0, y) for y in range(n)]
    stack = [c for c in start if board[c[1] * n + c[0]] == colour]
    seen = set(stack)
    while stack:
        x, y = stack.pop()
        if (y if colour == BLACK else x) == n - 1:
            return True
        for c in neighbours(n, x, y):
            if c not in seen and board[c[1] * n + c[0]] == colour:
                seen.add(c)
                stack.append(c)
    return False


def winner_of(board, n):
    """The colour that has joined its edges, or None. (At most one can.)"""
    for colour in (BLACK, WHITE):
        if has_joined(board, n, colour):
            return colour
    return None


def board_from_rows(rows):
    """A board from text rows, row 1 first: X black, O white, . empty."""
    n = len(rows)
    board = new_board(n)
    for y, row in enumerate(rows):
        cells = row.split() if " " in row else list(row)
        if len(cells) != n:
            raise ValueError("row %d has %d cells, not %d" % (y + 1, len(cells), n))
        for x, c in enumerate(cells):
            board[y * n + x] = {"X": BLACK, "O": WHITE, ".": None}[c]
    return board


# --- Openings and the schedule ----------------------------------------------

def opening_cells(n, stride=1, offset=0, listed=None):
    """The opening cells: those listed, or every stride-th cell of the board
    from offset on, in the order a1, b1, ..., a2, ..."""
    if listed:
        cells = []
        for text in listed:
            if parse_cell(text, n) is None:
                raise ValueError("%s is not a cell of a %d x %d board" % (text, n, n))
            x, y = parse_cell(text, n)
            cells.append(cell_name(x, y))
        return cells
    if stride < 1 or offset < 0:
        raise ValueError("the stride must be at least 1 and the offset at least 0")
    every = [cell_name(x, y) for y in range(n) for x in range(n)]
    return every[offset::stride]


def schedule(openings):
    """The games: for each opening, A black then B black."""
    games = []
    for cell in openings:
        games.append((cell, "A", "B"))
        games.append((cell, "B", "A"))
    return games


# --- The score, the Elo difference and the sequential test ------------------

def elo_of_score(score):
    """The Elo difference whose expected score is score (logistic)."""
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return 400.0 * math.log10(score / (1.0 - score))


def score_of_elo(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def score_interval(wins, draws, losses, z=Z95):
    """The mean score and its interval mean +- z standard errors, the
    standard error from the trinomial variance of one game's score."""
    n = wins + draws + losses
    if n == 0:
        return None
    mean = (wins + 0.5 * draws) / n
    variance = (wins * (1.0 - mean) ** 2 + draws * (0.5 - mean) ** 2
                + losses * mean ** 2) / n
    error = math.sqrt(variance / n)
    return mean, max(0.0, mean - z * error), min(1.0, mean + z * error)


def elo_interval(wins, draws, losses, z=Z95):
    """The Elo difference and its interval: the score's interval converted to
    Elo at its ends. Infinite where the score's bound is 0 or 1."""
    found = score_interval(wins, draws, losses, z)
    if found is None:
        return None
    return tuple(elo_of_score(s) for s in found)


def sprt_bounds(alpha, beta):
    """The log-likelihood ratio bounds: at or below the lower one H0 is
    accepted, at or above the upper one H1."""
    return math.log(beta / (1.0 - alpha)), math.log((1.0 - beta) / alpha)


def _mle_with_mean(freqs, scores, mean):
    """The distribution over the outcomes closest to the observed freqs (all
    above zero) whose expected score is mean: p_i = f_i / (1 + l (a_i - m)),
    with l found by bisection (the constraint falls as l grows)."""
    d = [a - mean for a in scores]
    lo = -1.0 / max(d) if max(d) > 0 else -1e12
    hi = -1.0 / min(d) if min(d) < 0 else 1e12

    def constraint(lam):
        return sum(f * di / (1.0 + lam * di) for f, di in zip(freqs, d))

    # Keep strictly inside (lo, hi), where every 1 + l d_i is positive.
    a, b = lo, hi
    for _ in range(200):
        mid = 0.5 * (a + b)
        if mid <= lo or mid >= hi:
            break
        if constraint(mid) > 0:
            a = mid
        else:
            b = mid
    lam = 0.5 * (a + b)
    p = [f / (1.0 + lam * di) for f, di in zip(freqs, d)]
    total = sum(p)
    return [x / total for x in p]


def sprt_llr(wins, draws, losses, elo0, elo1):
    """The generalized log-likelihood ratio of H1 (Elo elo1) against H0 (Elo
    elo0) for the trinomial results, as chess engine test farms compute it:
    for each hypothesis the outcome distribution nearest to the observed one
    with that hypothesis's expected score; the ratio of their likelihoods.
    Counts of zero are taken as 0.001 so that the first games do not give an
    infinite ratio. Without draws it is the binomial ratio
    W ln(s1/s0) + L ln((1-s1)/(1-s0)), very nearly."""
    counts = [max(c, 1e-3) for c in (wins, draws, losses)]
    n = sum(counts)
    freqs = [c / n for c in counts]
    scores = [1.0, 0.5, 0.0]
    p0 = _mle_with_mean(freqs, scores, score_of_elo(elo0))
    p1 = _mle_with_mean(freqs, scores, score_of_elo(elo1))
    return sum(c * math.log(b / a) for c, a, b in zip(counts, p0, p1))


def sprt_verdict(llr, alpha, beta):
    """"H0" or "H1" once accepted, else None (play on)."""
    lower, upper = sprt_bounds(alpha, beta)
    if llr <= lower:
        return "H0"
    if llr >= upper:
        return "H1"
    return None


def format_elo(elo):
    if elo == math.inf:
        return "+inf"
    if elo == -math.inf:
        return "-inf"
    return "%+.1f" % elo


# --- Records ---------------------------------------------------------------

def result_text(game):
    """SGF's result: B+ or W+, with R for a resignation, T for a move over
    the limit and F for any other forfeit."""
    colour = "B" if game["winner_colour"] == BLACK else "W"
    suffix = {CONNECTION: "", RESIGN: "R", OVERRUN: "T"}.get(game["reason"], "F")
    return colour + "+" + suffix


def sgf_escape(text):
    return text.replace("\\", "\\\\").replace("]", "\\]")


def sgf_record(game, n, names):
    """The game as an SGF record: FF[4]GM[11]SZ[n], the moves in protocol
    cells, black first."""
    head = "(;FF[4]GM[11]SZ[%d]AP[htp_match]PB[%s]PW[%s]RE[%s]" % (
        n, sgf_escape(names[game["black"]]), sgf_escape(names[game["white"]]),
        result_text(game))
    if game["reason"] != CONNECTION:
        head += "GC[%s]" % sgf_escape(game["detail"])
    moves = []
    colour = "B"
    for cell in game["moves"]:
        moves.append(";%s[%s]" % (colour, cell))
        colour = "W" if colour == "B" else "B"
    return head + "\n" + "".join(moves) + "\n)\n"


def log_line(game):
    """One line per game: its number, opening, colours, winner, how the game
    ended, each engine's longest move and moves over the limit, and the
    moves."""
    longest = {label: max(game["times"][label], default=0.0) for label in ("A", "B")}
    return ("game=%d opening=%s black=%s white=%s winner=%s result=%s reason=%s "
            "longest_ms_a=%.1f longest_ms_b=%.1f over_a=%d over_b=%d moves=%s" % (
                game["number"], game["opening"], game["black"], game["white"], game["winner"],
                result_text(game), game["reason"], 1000 * longest["A"], 1000 * longest["B"],
                game["overruns"]["A"], game["overruns"]["B"], ",".join(game["moves"])))


# --- Engines ---------------------------------------------------------------

class EngineFailure(Exception):
    def __init__(self, reason, detail):
        Exception.__init__(self, detail)
        self.reason = reason
        self.detail = detail


class Engine:
    """One engine process: commands written to its standard input, its
    answers read by a thread of their own into a queue, so that a wait for
    an answer has a time limit on every system."""

    def __init__(self, label, command, setup=()):
        self.label = label
        self.setup = list(setup)  # commands sent once a process, after the board size
        # Windows starts a program from its whole command line; elsewhere the
        # line is split as a shell would.
        self.argv = command if os.name == "nt" else shlex.split(command)
        self.proc = None
        self.lines = None
        self.fresh = True  # started and not yet given the board size

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def start(self):
        """Starts the process. A command that cannot be run raises OSError."""
        self.proc = subprocess.Popen(self.argv, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, bufsize=0)
        self.lines = queue.Queue()
        self.fresh = True
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines),
                         daemon=True).start()

    @staticmethod
    def _read(stream, lines):
        for raw in iter(stream.readline, b""):
            lines.put(raw.decode("ascii", "replace"))
        lines.put(None)

    def send(self, command, timeout):
        """Writes one command and reads its answer. Returns (success, text,
        seconds until the answer's first line). Raises EngineFailure when the
        engine has ended, says nothing within timeout seconds, or writes
        something that is not an answer."""
        if not self.running():
            raise EngineFailure(CRASH, "%s is not running" % self.label)
        try:
            self.proc.stdin.write((command + "\n").encode("ascii"))
            self.proc.stdin.flush()
        except OSError:
            raise EngineFailure(CRASH, "%s ended before \"%s\"" % (self.label, command))
        start = time.monotonic()
        deadline = start + timeout
        first = None
        seconds = None
        rest = []
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise EngineFailure(NO_ANSWER, "%s gave no answer to \"%s\" within %g s"
                                    % (self.label, command, timeout))
            if line is None:
                status = self.proc.wait()
                raise EngineFailure(CRASH, "%s ended (status %s) while answering \"%s\""
                                    % (self.label, status, command))
            line = line.rstrip("\r\n")
            if first is None:
                if line.strip() == "":
                    continue
                first = line
                seconds = time.monotonic() - start
                continue
            if line.strip() == "":
                break
            rest.append(line)
        if first[0] not in "=?":
            raise EngineFailure(ILLEGAL, "%s answered \"%s\" with \"%s\", not an answer"
                                % (self.label, command, first))
        text = first[1:].lstrip("0123456789").strip()
        text = "\n".join([text] + rest).strip()
        return first[0] == "=", text, seconds

    def stop(self, grace=2.0):
        """quit, then a kill if it does not end within grace seconds."""
        if self.proc is None:
            return
        if self.running():
            try:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.flush()
            except OSError:
                pass
            try:
                self.proc.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                pass
        self.kill()

    def kill(self):
        """Ends this engine's own process at once."""
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        # Standard output is left to the reading thread, which ends at its
        # end of file.
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        self.proc = None


# --- One game --------------------------------------------------------------

def play_game(number, opening, black, white, engines, n, move_limit, overrun_loses, timeout):
    """Plays one game; black and white are "A" or "B". Returns the game: its
    number, opening, colours, winner ("A" or "B"), winner's colour, reason,
    detail, the moves (the opening first), each engine's move times in
    seconds and its moves over the limit."""
    seats = {BLACK: black, WHITE: white}
    game = {"number": number, "opening": opening, "black": black, "white": white,
            "moves": [], "times": {"A": [], "B": []}, "overruns": {"A": 0, "B": 0},
            "detail": ""}

    def lose(label, reason, detail):
        loser_colour = BLACK if seats[BLACK] == label else WHITE
        game["winner_colour"] = other(loser_colour)
        game["winner"] = seats[other(loser_colour)]
        game["reason"] = reason
        game["detail"] = detail
        return game

    def command(label, text):
        """Carries out a command that must succeed; a failure is returned as
        (reason, detail), else None."""
        engine = engines[label]
        try:
            ok, answer, _ = engine.send(text, timeout)
        except EngineFailure as failure:
            if failure.reason in (NO_ANSWER, CRASH):
                engine.kill()
            return failure.reason, failure.detail
        if not ok:
            return REFUSED, "%s refused \"%s\": %s" % (engine.label, text, answer)
        return None

    # Each engine ready: started when it is not running, given the size once
    # per process, and a new game.
    for label in (black, white):
        engine = engines[label]
        if not engine.running():
            engine.start()
        steps = ["clear_board"]
        if engine.fresh:
            steps = ["boardsize %d %d" % (n, n)] + engine.setup + steps
        for text in steps:
            failed = command(label, text)
            if failed:
                return lose(label, *failed)
        engine.fresh = False

    board = new_board(n)
    x, y = parse_cell(opening, n)
    board[y * n + x] = BLACK
    game["moves"].append(opening)
    for label in (black, white):
        failed = command(label, "play black " + opening)
        if failed:
            return lose(label, *failed)
    if has_joined(board, n, BLACK):  # only on a board of size 1; kept for safety
        game["winner_colour"], game["winner"], game["reason"] = BLACK, black, CONNECTION
        return game

    colour = WHITE
    while True:
        label = seats[colour]
        engine = engines[label]
        try:
            ok, answer, seconds = engine.send("genmove " + colour, timeout)
        except EngineFailure as failure:
            if failure.reason in (NO_ANSWER, CRASH):
                engine.kill()
            return lose(label, failure.reason, failure.detail)
        game["times"][label].append(seconds)
        if not ok:
            return lose(label, REFUSED, "%s refused \"genmove %s\": %s"
                        % (engine.label, colour, answer))
        if answer.lower() == "resign":
            return lose(label, RESIGN, "%s resigned as %s" % (engine.label, colour))
        if move_limit is not None and seconds > move_limit:
            game["overruns"][label] += 1
            if overrun_loses:
                return lose(label, OVERRUN, "%s took %.0f ms for %s at move %d (limit %.0f ms)"
                            % (engine.label, seconds * 1000, answer, len(game["moves"]) + 1,
                               move_limit * 1000))
        cell = parse_cell(answer, n)
        if cell is None:
            return lose(label, ILLEGAL, "%s answered \"%s\" as %s, not a cell of the board"
                        % (engine.label, answer, colour))
        x, y = cell
        if board[y * n + x] is not None:
            return lose(label, ILLEGAL, "%s played %s as %s on an occupied cell"
                        % (engine.label, answer, colour))
        board[y * n + x] = colour
        game["moves"].append(cell_name(x, y))
        if has_joined(board, n, colour):
            game["winner_colour"], game["winner"], game["reason"] = colour, label, CONNECTION
            return game
        opponent = seats[other(colour)]
        failed = command(opponent, "play %s %s" % (colour, cell_name(x, y)))
        if failed:
            return lose(opponent, *failed)
        colour = other(colour)


# --- The match ---------------------------------------------------------------

def parse_arguments(argv):
    p = argparse.ArgumentParser(
        description="An A/B match between two Hex engines over the engine protocol, "
                    "judged by its own referee.")
    p.add_argument("--engine-a", required=True, metavar="COMMAND",
                   help="engine A's command line (e.g. \"build/hexgame --htp --opponent=falcon\")")
    p.add_argument("--engine-b", required=True, metavar="COMMAND", help="engine B's command line")
    p.add_argument("--setup-a", action="append", default=[], metavar="COMMAND",
                   help="a command engine A must take once it has the board size, in each of its "
                        "processes (e.g. \"param network_puct 0.8\"); may be given again")
    p.add_argument("--setup-b", action="append", default=[], metavar="COMMAND",
                   help="the same for engine B")
    p.add_argument("--size", type=int, default=9, help="the board size, 3 to 26 (default 9)")
    p.add_argument("--stride", type=int, default=1,
                   help="take every STRIDE-th opening cell (default 1: all of them)")
    p.add_argument("--offset", type=int, default=0,
                   help="the first opening cell taken, from 0 (default 0: a1)")
    p.add_argument("--openings", metavar="CELLS",
                   help="the opening cells, comma-separated, instead of --stride")
    p.add_argument("--move-limit", type=float, metavar="SECONDS",
                   help="a move answered later than this is over its limit (default: no limit)")
    p.add_argument("--overrun", choices=("loss", "count"), default="loss",
                   help="a move over the limit loses the game (default) or is only counted")
    p.add_argument("--timeout", type=float, metavar="SECONDS",
                   help="the wait for any answer before the engine counts as silent and is "
                        "restarted (default 30 s plus the move limit)")
    p.add_argument("--jobs", type=int, default=1,
                   help="games played at once, each with its own pair of engines (default 1)")
    p.add_argument("--sprt", nargs=2, type=float, metavar=("ELO0", "ELO1"),
                   help="stop when the sequential test accepts H0 (Elo <= ELO0) or H1 (Elo >= ELO1)")
    p.add_argument("--alpha", type=float, default=0.05, help="SPRT's false-H1 rate (default 0.05)")
    p.add_argument("--beta", type=float, default=0.05, help="SPRT's false-H0 rate (default 0.05)")
    p.add_argument("--log", metavar="FILE", help="write every game as one line to FILE")
    p.add_argument("--sgf", metavar="DIR", help="write every game as an SGF record into DIR")
    p.add_argument("--name-a", default="A", help="A's name in the records (default A)")
    p.add_argument("--name-b", default="B", help="B's name in the records (default B)")
    p.add_argument("--quiet", action="store_true", help="no line per game")
    args = p.parse_args(argv)
    if not MIN_SIZE <= args.size <= MAX_SIZE:
        p.error("--size must be 3 to 26")
    if args.jobs < 1:
        p.error("--jobs must be at least 1")
    if args.move_limit is not None and args.move_limit <= 0:
        p.error("--move-limit must be above 0")
    if args.timeout is None:
        args.timeout = 30.0 + (args.move_limit or 0.0)
    if args.timeout <= 0:
        p.error("--timeout must be above 0")
    if not (0 < args.alpha < 1 and 0 < args.beta < 1):
        p.error("--alpha and --beta must lie between 0 and 1")
    if args.sprt and args.sprt[0] >= args.sprt[1]:
        p.error("--sprt needs ELO0 below ELO1")
    try:
        listed = args.openings.split(",") if args.openings else None
        args.opening_list = opening_cells(args.size, args.stride, args.offset, listed)
    except ValueError as error:
        p.error(str(error))
    if not args.opening_list:
        p.error("no opening cell left")
    return args


def worker(args, games, state, tasks, results):
    """Plays the games handed to it with a pair of engines of its own, until
    it is handed None."""
    engines = {"A": Engine("A", args.engine_a, args.setup_a), "B": Engine("B", args.engine_b, args.setup_b)}
    state["engines"].extend(engines.values())
    try:
        while True:
            index = tasks.get()
            if index is None:
                break
            opening, black, white = games[index]
            try:
                game = play_game(index + 1, opening, black, white, engines, args.size,
                                 args.move_limit, args.overrun == "loss", args.timeout)
            except OSError as error:
                results.put(("fatal", "cannot start an engine: %s" % error))
                return
            results.put(("game", game))
    finally:
        for engine in engines.values():
            engine.stop()
        results.put(("done", None))


def summarize(games):
    """Counts over the games: A's wins, A's and black's wins by colour, the
    losses by reason per engine, the move times."""
    s = {"games": len(games), "wins": {"A": 0, "B": 0},
         "black_games": {"A": 0, "B": 0}, "black_wins": {"A": 0, "B": 0}, "black_won": 0,
         "forfeits": {"A": {}, "B": {}}, "overruns": {"A": 0, "B": 0},
         "longest": {"A": 0.0, "B": 0.0}, "moves": {"A": 0, "B": 0}, "time": {"A": 0.0, "B": 0.0}}
    for g in games:
        s["wins"][g["winner"]] += 1
        s["black_games"][g["black"]] += 1
        if g["winner_colour"] == BLACK:
            s["black_won"] += 1
            s["black_wins"][g["black"]] += 1
        if g["reason"] != CONNECTION:
            loser = "B" if g["winner"] == "A" else "A"
            s["forfeits"][loser][g["reason"]] = s["forfeits"][loser].get(g["reason"], 0) + 1
        for label in ("A", "B"):
            s["overruns"][label] += g["overruns"][label]
            times = g["times"][label]
            s["moves"][label] += len(times)
            s["time"][label] += sum(times)
            if times:
                s["longest"][label] = max(s["longest"][label], max(times))
    return s


def report(args, games, sprt_state, out):
    s = summarize(games)
    n = s["games"]
    w = s["wins"]["A"]
    out.write("\n%d x %d, %d openings, %d games played\n" % (
        args.size, args.size, len(args.opening_list), n))
    out.write("A: %s\nB: %s\n" % (args.engine_a, args.engine_b))
    if n == 0:
        return
    out.write("A won %d of %d games, B won %d\n" % (w, n, s["wins"]["B"]))
    for label in ("A", "B"):
        as_black = s["black_games"][label]
        as_white = n - as_black
        won_black = s["black_wins"][label]
        won_white = s["wins"][label] - won_black
        out.write("  %s as black won %d of %d, as white %d of %d\n"
                  % (label, won_black, as_black, won_white, as_white))
    out.write("black won %d of %d games\n" % (s["black_won"], n))
    mean, lo, hi = score_interval(w, 0, n - w)
    elo, elo_lo, elo_hi = elo_interval(w, 0, n - w)
    out.write("score of A: %.1f %% (95 %% interval %.1f %% to %.1f %%)\n"
              % (100 * mean, 100 * lo, 100 * hi))
    out.write("Elo A - B: %s (95 %% interval %s to %s)\n"
              % (format_elo(elo), format_elo(elo_lo), format_elo(elo_hi)))
    for label in ("A", "B"):
        forfeits = s["forfeits"][label]
        text = ", ".join("%s %d" % (r, forfeits[r]) for r in REASONS if r in forfeits)
        moves = s["moves"][label]
        mean_ms = 1000 * s["time"][label] / moves if moves else 0.0
        line = "%s: %d moves, mean %.1f ms, longest %.1f ms" % (
            label, moves, mean_ms, 1000 * s["longest"][label])
        if args.move_limit is not None:
            line += ", %d over %.1f ms" % (s["overruns"][label], 1000 * args.move_limit)
        line += "; games lost other than by connection: %s\n" % (text or "none")
        out.write(line)
    if args.sprt:
        elo0, elo1 = args.sprt
        lower, upper = sprt_bounds(args.alpha, args.beta)
        llr = sprt_llr(w, 0, n - w, elo0, elo1)
        verdict = sprt_verdict(llr, args.alpha, args.beta)
        out.write("SPRT elo0 %g elo1 %g alpha %g beta %g: LLR %.3f (bounds %.3f, %.3f): "
                  % (elo0, elo1, args.alpha, args.beta, llr, lower, upper))
        if verdict == "H1":
            out.write("H1 accepted: A is stronger than B by more than %g Elo" % elo0)
        elif verdict == "H0":
            out.write("H0 accepted: A is not stronger than B by %g Elo" % elo1)
        else:
            out.write("no verdict yet")
        if sprt_state["stopped_at"] is not None:
            out.write(" (reached after game %d" % sprt_state["stopped_at"])
            if n > sprt_state["stopped_at"]:
                out.write("; the %d games under way then are counted too"
                          % (n - sprt_state["stopped_at"]))
            out.write(")")
        out.write("\n")


def game_line(game, total):
    text = "game %d/%d %s: %s black, %s white: %s won (%s, %d moves)" % (
        game["number"], total, game["opening"], game["black"], game["white"],
        game["winner"], game["reason"], len(game["moves"]))
    if game["reason"] != CONNECTION:
        text += ": " + game["detail"]
    return text + "\n"


def run(argv, out=sys.stdout):
    args = parse_arguments(argv)
    games = schedule(args.opening_list)
    names = {"A": args.name_a, "B": args.name_b}
    log = open(args.log, "w") if args.log else None
    if args.sgf:
        os.makedirs(args.sgf, exist_ok=True)
    state = {"engines": []}
    tasks = queue.Queue()
    results = queue.Queue()
    jobs = min(args.jobs, len(games))
    threads = [threading.Thread(target=worker, args=(args, games, state, tasks, results),
                                daemon=True)
               for _ in range(jobs)]
    for t in threads:
        t.start()
    # The games are handed out here, one more as each one is judged, so that
    # a match the sequential test stops starts no game after the verdict
    # (with --jobs N, up to N - 1 games already under way are finished).
    handed = 0
    stopped = False

    def hand_out():
        nonlocal handed
        if stopped or handed >= len(games):
            tasks.put(None)
        else:
            tasks.put(handed)
            handed += 1

    for _ in range(jobs):
        hand_out()

    done = []           # the games judged, in the order they were finished
    waiting = {}        # finished games ahead of the next one in schedule order
    next_in_order = 1
    sprt_state = {"stopped_at": None}
    finished_workers = 0
    fatal = None
    status = 0
    try:
        while finished_workers < jobs:
            kind, item = results.get()
            if kind == "done":
                finished_workers += 1
                continue
            if kind == "fatal":
                # Every other worker is told to end after its game.
                fatal = item
                stopped = True
                for _ in range(jobs):
                    tasks.put(None)
                continue
            done.append(item)
            if not args.quiet:
                out.write(game_line(item, len(games)))
                out.flush()
            if log:
                log.write(log_line(item) + "\n")
                log.flush()
            if args.sgf:
                path = os.path.join(args.sgf, "game-%04d-%s-%s-black.sgf"
                                    % (item["number"], item["opening"], item["black"]))
                with open(path, "w") as f:
                    f.write(sgf_record(item, args.size, names))
            # The sequential test looks at the games in schedule order and only
            # after whole pairs (each opening with both colours), so that an
            # opening that decides the game counts for both engines alike.
            waiting[item["number"]] = item
            while next_in_order in waiting:
                waiting.pop(next_in_order)
                if args.sprt and next_in_order % 2 == 0 and sprt_state["stopped_at"] is None:
                    in_order = [g for g in done if g["number"] <= next_in_order]
                    w = sum(1 for g in in_order if g["winner"] == "A")
                    llr = sprt_llr(w, 0, len(in_order) - w, args.sprt[0], args.sprt[1])
                    if sprt_verdict(llr, args.alpha, args.beta):
                        sprt_state["stopped_at"] = next_in_order
                        stopped = True
                next_in_order += 1
            hand_out()
    except KeyboardInterrupt:
        for engine in list(state["engines"]):
            engine.kill()
        out.write("\ninterrupted: the games finished so far\n")
        status = 130
    if log:
        log.close()
    if fatal:
        sys.stderr.write("htp_match: %s\n" % fatal)
        return 2
    done.sort(key=lambda g: g["number"])
    report(args, done, sprt_state, out)
    return status


if __name__ == "__main__":
    sys.exit(run(sys.argv[1:]))
