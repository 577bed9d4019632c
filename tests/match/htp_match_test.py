#!/usr/bin/env python3
"""The A/B match program (bench/htp_match.py).

- Its pure functions from tables: the referee's win detection and cell names,
  the openings, the Elo difference and its interval, the sequential test.
- Matches against fake engines (fake_engine.py) that break the rules: each
  way of breaking them loses every game for the engine that does it, the
  match goes on after a crash or a silent engine, and the sequential test
  stops a match early.
- WonSide: bench/won_side.py's tally of the games each engine held the won
  side of, from a log.
- SmokeMatch: a short real match between two hexgame engines through the
  program: every game judged, the totals adding up, the records written.

Usage: htp_match_test.py [--hexgame PROGRAM] [unittest arguments]
SmokeMatch needs --hexgame.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PROGRAM = os.path.join(ROOT, "bench", "htp_match.py")
FAKE = os.path.join(HERE, "fake_engine.py")
sys.path.insert(0, os.path.join(ROOT, "bench"))
import htp_match as hm  # noqa: E402
import won_side  # noqa: E402

HEXGAME = None


def fake(mode, *extra):
    return " ".join([sys.executable, FAKE, mode] + list(extra))


def run_match(*args):
    """Runs the program; returns (status, standard output, games from its
    log, the log's folder) ."""
    folder = tempfile.mkdtemp(prefix="htp_match_test.")
    log = os.path.join(folder, "games.txt")
    done = subprocess.run([sys.executable, PROGRAM, "--log", log] + list(args),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=300)
    games = []
    if os.path.exists(log):
        with open(log) as f:
            for line in f:
                games.append(dict(field.split("=", 1) for field in line.split()))
    return done.returncode, done.stdout + done.stderr, games, folder


class Referee(unittest.TestCase):
    # Boards as the protocol draws them, row 1 first, a1 top-left: black
    # joins the first and last rows, white the first and last columns.
    CASES = [
        ("empty", ["...", "...", "..."], None),
        ("black straight down", [".X.", ".X.", ".X."], hm.BLACK),
        ("black along the (x-1, y+1) diagonal", ["..X", ".X.", "X.."], hm.BLACK),
        ("the other diagonal does not touch", ["X..", ".X.", "..X"], None),
        ("black across joins no rows", ["...", "XXX", "..."], None),
        ("white across", ["...", "OOO", "..."], hm.WHITE),
        ("white along the (x+1, y-1) diagonal", ["..O", ".O.", "O.."], hm.WHITE),
        ("white down joins no columns", [".O.", ".O.", ".O."], None),
        ("a broken chain", ["X...", "X...", "....", "X..."], None),
        ("a winding black chain", ["X...", "XXX.", "..X.", ".X.."], hm.BLACK),
        ("white steps up to the right", ["....", "..OO", "OO..", "X..."], hm.WHITE),
        ("white steps down to the right: no touch", ["....", "OO..", "..OO", "...."], None),
        ("a full board: one side always wins", ["XOX", "OXO", "XOO"], hm.BLACK),
        ("a full board won by white", ["OXO", "OOX", "XXO"], hm.WHITE),
    ]

    def test_winner_of_each_board(self):
        for name, rows, expected in self.CASES:
            with self.subTest(name):
                board = hm.board_from_rows(rows)
                self.assertEqual(hm.winner_of(board, len(rows)), expected)

    def test_cell_names(self):
        cases = [("a1", 9, (0, 0)), ("i9", 9, (8, 8)), ("C4", 9, (2, 3)),
                 ("k11", 11, (10, 10)), ("z26", 26, (25, 25)), ("j1", 9, None),
                 ("a10", 9, None), ("a0", 9, None), ("a01", 9, None), ("a", 9, None),
                 ("resign", 9, None), ("", 9, None), ("a 1", 9, None), ("a-1", 9, None),
                 ("1a", 9, None), ("a\u0661", 9, None), ("b123", 26, None)]
        for text, n, expected in cases:
            with self.subTest(text=text, n=n):
                self.assertEqual(hm.parse_cell(text, n), expected)
                if expected:
                    self.assertEqual(hm.cell_name(*expected), text.lower())

    def test_openings_and_schedule(self):
        self.assertEqual(len(hm.opening_cells(9)), 81)
        self.assertEqual(hm.opening_cells(3, stride=4), ["a1", "b2", "c3"])
        self.assertEqual(hm.opening_cells(3, stride=4, offset=1), ["b1", "c2"])
        self.assertEqual(hm.opening_cells(9, listed=["E5", "a1"]), ["e5", "a1"])
        with self.assertRaises(ValueError):
            hm.opening_cells(9, listed=["j1"])
        games = hm.schedule(["a1", "c3"])
        self.assertEqual(games, [("a1", "A", "B"), ("a1", "B", "A"),
                                 ("c3", "A", "B"), ("c3", "B", "A")])


class Elo(unittest.TestCase):
    def test_elo_of_score(self):
        cases = [(0.5, 0.0), (0.75, 190.849), (0.76, 200.24), (0.25, -190.849),
                 (10 / 11, 400.0), (0.0, -math.inf), (1.0, math.inf)]
        for score, elo in cases:
            with self.subTest(score=score):
                if math.isinf(elo):
                    self.assertEqual(hm.elo_of_score(score), elo)
                else:
                    self.assertAlmostEqual(hm.elo_of_score(score), elo, places=2)
                    self.assertAlmostEqual(hm.score_of_elo(elo), score, places=4)

    def test_intervals(self):
        # (wins, draws, losses): score, its interval, the Elo interval; the
        # figures worked out by hand from sqrt(variance / n).
        cases = [
            ((81, 0, 81), 0.5, (0.423005, 0.576995), (0.0, -53.93, 53.93)),
            ((30, 40, 30), 0.5, (0.424091, 0.575909), (0.0, -53.16, 53.16)),
            ((76, 0, 24), 0.76, (0.676293, 0.843707), (200.24, 127.99, 292.90)),
            ((10, 0, 0), 1.0, (1.0, 1.0), (math.inf, math.inf, math.inf)),
            ((0, 0, 3), 0.0, (0.0, 0.0), (-math.inf, -math.inf, -math.inf)),
        ]
        for counts, mean, (lo, hi), elos in cases:
            with self.subTest(counts=counts):
                m, l, h = hm.score_interval(*counts)
                self.assertAlmostEqual(m, mean, places=6)
                self.assertAlmostEqual(l, lo, places=5)
                self.assertAlmostEqual(h, hi, places=5)
                for got, want in zip(hm.elo_interval(*counts), elos):
                    if math.isinf(want):
                        self.assertEqual(got, want)
                    else:
                        self.assertAlmostEqual(got, want, delta=0.1)
        self.assertIsNone(hm.score_interval(0, 0, 0))

    def test_draws_narrow_the_interval(self):
        # The same score with draws instead of wins and losses varies less.
        _, lo_draws, _ = hm.score_interval(30, 40, 30)
        _, lo_plain, _ = hm.score_interval(50, 0, 50)
        self.assertGreater(lo_draws, lo_plain)


class Sprt(unittest.TestCase):
    def test_bounds(self):
        lower, upper = hm.sprt_bounds(0.05, 0.05)
        self.assertAlmostEqual(lower, -2.944439, places=5)
        self.assertAlmostEqual(upper, 2.944439, places=5)
        lower, upper = hm.sprt_bounds(0.05, 0.10)
        self.assertAlmostEqual(lower, math.log(0.10 / 0.95), places=9)
        self.assertAlmostEqual(upper, math.log(0.90 / 0.05), places=9)

    def test_without_draws_it_is_the_binomial_ratio(self):
        for wins, losses, elo0, elo1 in [(60, 40, 0, 20), (40, 60, 0, 20), (50, 50, -10, 10),
                                         (0, 2, 0, 200), (7, 0, 0, 100), (300, 250, 5, 25)]:
            with self.subTest(wins=wins, losses=losses, elo0=elo0, elo1=elo1):
                s0, s1 = hm.score_of_elo(elo0), hm.score_of_elo(elo1)
                binomial = wins * math.log(s1 / s0) + losses * math.log((1 - s1) / (1 - s0))
                self.assertAlmostEqual(hm.sprt_llr(wins, 0, losses, elo0, elo1), binomial,
                                       delta=0.01 + 0.001 * abs(binomial))

    def test_literal_figures(self):
        # Worked out by hand: 60 ln(s1/s0) + 40 ln((1-s1)/(1-s0)) with
        # s1 = 0.528751 for 20 Elo; and a balanced result between symmetric
        # hypotheses gives no evidence either way.
        self.assertAlmostEqual(hm.sprt_llr(60, 0, 40, 0, 20), 0.9856, delta=0.002)
        self.assertAlmostEqual(hm.sprt_llr(50, 0, 50, -10, 10), 0.0, delta=1e-6)
        self.assertAlmostEqual(hm.sprt_llr(30, 40, 30, -10, 10), 0.0, delta=1e-6)

    def test_with_draws_near_the_normal_approximation(self):
        # For many games and close hypotheses the ratio is near the normal
        # approximation N (s1 - s0)(2 mean - s0 - s1) / (2 variance).
        for wins, draws, losses in [(400, 300, 300), (350, 500, 330), (300, 100, 320)]:
            with self.subTest(wins=wins, draws=draws, losses=losses):
                n = wins + draws + losses
                mean = (wins + 0.5 * draws) / n
                var = (wins * (1 - mean) ** 2 + draws * (0.5 - mean) ** 2
                       + losses * mean ** 2) / n
                s0, s1 = hm.score_of_elo(0), hm.score_of_elo(10)
                normal = n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * var)
                self.assertAlmostEqual(hm.sprt_llr(wins, draws, losses, 0, 10), normal,
                                       delta=0.05 * abs(normal) + 0.05)

    def test_symmetry_and_verdicts(self):
        # Swapping wins and losses and mirroring the hypotheses swaps them.
        self.assertAlmostEqual(hm.sprt_llr(70, 10, 40, 0, 30),
                               -hm.sprt_llr(40, 10, 70, -30, 0), places=6)
        cases = [(-3.0, "H0"), (-2.9, None), (0.0, None), (2.9, None), (2.95, "H1")]
        for llr, verdict in cases:
            with self.subTest(llr=llr):
                self.assertEqual(hm.sprt_verdict(llr, 0.05, 0.05), verdict)


def summary_figure(output, pattern):
    found = re.search(pattern, output)
    if not found:
        raise AssertionError("no %r in:\n%s" % (pattern, output))
    return found.groups()


class FakeEngineMatches(unittest.TestCase):
    """A breaks the rules in one way, B plays legal moves: B wins every game,
    by the reason the referee gives."""

    def assert_all_lost_by_a(self, games, reason, count):
        self.assertEqual(len(games), count)
        for g in games:
            self.assertEqual(g["winner"], "B", g)
            self.assertEqual(g["reason"], reason, g)

    def test_each_fault_loses(self):
        cases = [("occupied", hm.ILLEGAL), ("offboard", hm.ILLEGAL), ("garbage", hm.ILLEGAL),
                 ("resign", hm.RESIGN), ("refuse", hm.REFUSED), ("crash", hm.CRASH),
                 ("nosize", hm.REFUSED), ("noplay", hm.REFUSED)]
        for mode, reason in cases:
            with self.subTest(mode=mode):
                status, output, games, _ = run_match(
                    "--engine-a", fake(mode), "--engine-b", fake("good"),
                    "--size", "3", "--openings", "a1,b2,c3", "--quiet")
                self.assertEqual(status, 0, output)
                self.assert_all_lost_by_a(games, reason, 6)
                self.assertIn("A won 0 of 6 games, B won 6", output)
                self.assertIn("games lost other than by connection: %s 6" % reason, output)
                # Each opening once with each engine black; once placed, the
                # opening is black's first move.
                self.assertEqual([(g["opening"], g["black"]) for g in games],
                                 [("a1", "A"), ("a1", "B"), ("b2", "A"), ("b2", "B"),
                                  ("c3", "A"), ("c3", "B")])
                for g in games:
                    moves = g["moves"].split(",") if g["moves"] else []
                    self.assertEqual(moves[:1], [] if mode == "nosize" else [g["opening"]])

    def test_a_silent_engine_is_restarted(self):
        # The timeout is long enough for the good engine's every answer, its
        # start on a busy machine included.
        status, output, games, _ = run_match(
            "--engine-a", fake("good"), "--engine-b", fake("silent"),
            "--size", "3", "--openings", "b2", "--timeout", "5", "--quiet")
        self.assertEqual(status, 0, output)
        self.assertEqual([(g["winner"], g["reason"]) for g in games],
                         [("A", hm.NO_ANSWER), ("A", hm.NO_ANSWER)])

    def test_a_slow_move_loses_or_is_counted(self):
        # The slow engine waits 0.4 s before each move; the limit is 0.1 s.
        status, output, games, _ = run_match(
            "--engine-a", fake("slow", "0.4"), "--engine-b", fake("good"),
            "--size", "3", "--openings", "a1", "--move-limit", "0.1", "--quiet")
        self.assertEqual(status, 0, output)
        self.assert_all_lost_by_a(games, hm.OVERRUN, 2)
        self.assertEqual([g["result"][-1] for g in games], ["T", "T"])
        status, output, games, _ = run_match(
            "--engine-a", fake("slow", "0.4"), "--engine-b", fake("good"),
            "--size", "3", "--openings", "a1", "--move-limit", "0.1", "--overrun", "count",
            "--quiet")
        self.assertEqual(status, 0, output)
        self.assertEqual([g["reason"] for g in games], [hm.CONNECTION] * 2)
        # A's moves: black's after the opening where A is black, white's where
        # A is white.
        a_moves = sum(len(g["moves"].split(",")[2 if g["black"] == "A" else 1::2])
                      for g in games)
        over, = summary_figure(output, r"\nA: \d+ moves, [^\n]*?, (\d+) over 100\.0 ms")
        self.assertEqual(int(over), a_moves)
        self.assertEqual(sum(int(g["over_a"]) for g in games), a_moves)
        self.assertTrue(all(float(g["longest_ms_a"]) > 100 for g in games), games)

    def test_legal_games_are_played_out(self):
        # Both engines take the first empty cell: every game ends by a
        # connection, on the board the moves give, with jobs in parallel too.
        for jobs in ("1", "2"):
            with self.subTest(jobs=jobs):
                status, output, games, folder = run_match(
                    "--engine-a", fake("good"), "--engine-b", fake("good"),
                    "--size", "4", "--jobs", jobs, "--quiet",
                    "--sgf", os.path.join(tempfile.mkdtemp(), "records"))
                self.assertEqual(status, 0, output)
                self.assertEqual(len(games), 32)
                check_played_out(self, games, 4)
                wins, n = summary_figure(output, r"A won (\d+) of (\d+) games")
                self.assertEqual(int(n), 32)
                self.assertEqual(int(wins), sum(g["winner"] == "A" for g in games))

    def test_setup_commands_reach_each_process(self):
        # The engine moves only once it took the setup after the board size;
        # a refused setup loses like any refused command.
        for setup, winner in (("param ready 1", "A"), (None, "B"), ("param colour red", "B")):
            with self.subTest(setup=setup):
                extra = ["--setup-a", setup] if setup else []
                status, output, games, _ = run_match(
                    "--engine-a", fake("needparam"), "--engine-b", fake("good"),
                    "--size", "3", "--openings", "a1,b2", "--jobs", "2", "--quiet", *extra)
                self.assertEqual(status, 0, output)
                self.assertEqual(len(games), 4)
                if winner == "A":
                    check_played_out(self, games, 3)
                else:
                    self.assert_all_lost_by_a(games, hm.REFUSED, 4)

    def test_the_sequential_test_stops_early(self):
        # A resigns every game. Against H1 = 200 Elo each loss adds
        # ln(0.2403 / 0.5) = -0.733 to the ratio: four losses (-2.93) stay
        # just above the lower bound -2.944, six pass it; the test looks
        # after whole pairs, so the match ends after 6 games of 18.
        status, output, games, _ = run_match(
            "--engine-a", fake("resign"), "--engine-b", fake("good"),
            "--size", "3", "--sprt", "0", "200", "--quiet")
        self.assertEqual(status, 0, output)
        self.assertEqual(len(games), 6)
        self.assertIn("H0 accepted", output)
        self.assertIn("reached after game 6", output)

    def test_an_engine_that_cannot_start(self):
        status, output, games, _ = run_match(
            "--engine-a", os.path.join(HERE, "no-such-engine"), "--engine-b", fake("good"),
            "--size", "3", "--openings", "a1")
        self.assertEqual(status, 2)
        self.assertIn("cannot start an engine", output)
        self.assertEqual(games, [])

    def test_usage_errors(self):
        for args in (["--size", "2"], ["--size", "27"], ["--jobs", "0"],
                     ["--openings", "d1", "--size", "3"], ["--sprt", "10", "0"],
                     ["--stride", "0"], ["--move-limit", "0"]):
            with self.subTest(args=args):
                done = subprocess.run([sys.executable, PROGRAM, "--engine-a", "x",
                                       "--engine-b", "y"] + args,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                self.assertEqual(done.returncode, 2)


def check_played_out(test, games, n):
    """Every game: the opening once with each engine black, the moves on
    distinct cells of the board, no side joined before the last move, the
    last mover joined and is the winner."""
    openings = {}
    for g in games:
        openings.setdefault(g["opening"], []).append(g["black"])
        moves = g["moves"].split(",")
        test.assertEqual(moves[0], g["opening"])
        test.assertEqual(len(set(moves)), len(moves), g)
        board = hm.new_board(n)
        colour = hm.BLACK
        for i, text in enumerate(moves):
            test.assertIsNone(hm.winner_of(board, n), g)
            cell = hm.parse_cell(text, n)
            test.assertIsNotNone(cell, g)
            board[cell[1] * n + cell[0]] = colour
            colour = hm.other(colour)
        last = hm.other(colour)
        test.assertEqual(hm.winner_of(board, n), last, g)
        test.assertEqual(g["winner"], g["black"] if last == hm.BLACK else g["white"], g)
        test.assertEqual(g["reason"], hm.CONNECTION, g)
        test.assertEqual(g["result"], "B+" if last == hm.BLACK else "W+", g)
    for cell, blacks in openings.items():
        test.assertEqual(sorted(blacks), ["A", "B"], cell)


class WonSide(unittest.TestCase):
    """bench/won_side.py: the games each engine held the won side of, from
    a log's lines and the openings' values."""

    VALUES = {"a1": "white", "b1": "black", "c1": "white"}

    def test_the_holder_is_the_engine_of_the_winning_colour(self):
        lines = [
            # a1 is white's: B as white held it and won; A as white held it and lost.
            "game=1 opening=a1 black=A white=B winner=B",
            "game=2 opening=a1 black=B white=A winner=B",
            # b1 is black's: A as black held it and won.
            "game=3 opening=b1 black=A white=B winner=A",
            # No value: counted for neither.
            "game=4 opening=d4 black=B white=A winner=A",
        ]
        folder = tempfile.mkdtemp(prefix="won_side_test.")
        log = os.path.join(folder, "games.txt")
        with open(log, "w") as f:
            f.write("\n".join(lines + ["a line of no game"]) + "\n")
        held, unknown = won_side.tally(won_side.read_games(log), self.VALUES)
        self.assertEqual(held["A"], [2, 1, ["a1"]])
        self.assertEqual(held["B"], [1, 1, []])
        self.assertEqual(unknown, ["d4"])


class SmokeMatch(unittest.TestCase):
    def test_a_short_real_match(self):
        if not HEXGAME:
            self.skipTest("no --hexgame given")
        engine = HEXGAME + " --htp --opponent=falcon --level=1 --think=0.2 --threads=1"
        records = os.path.join(tempfile.mkdtemp(prefix="htp_match_sgf."), "records")
        status, output, games, _ = run_match(
            "--engine-a", engine, "--engine-b", engine + " --seed=7", "--size", "4",
            "--stride", "3", "--move-limit", "5", "--overrun", "count", "--sgf", records,
            "--sprt", "0", "50")
        self.assertEqual(status, 0, output)
        self.assertEqual(len(games), 12)
        self.assertEqual(len(re.findall(r"^game \d+/12 ", output, re.M)), 12)
        check_played_out(self, games, 4)
        wins, n, b_wins = summary_figure(output, r"A won (\d+) of (\d+) games, B won (\d+)")
        self.assertEqual((int(n), int(wins) + int(b_wins)), (12, 12))
        self.assertEqual(int(wins), sum(g["winner"] == "A" for g in games))
        summary_figure(output, r"Elo A - B: (\S+) \(95 % interval (\S+) to (\S+)\)")
        self.assertRegex(output, r"SPRT elo0 0 elo1 50 alpha 0\.05 beta 0\.05: LLR -?\d")
        files = sorted(os.listdir(records))
        self.assertEqual(len(files), 12)
        for name, g in zip(files, sorted(games, key=lambda g: int(g["game"]))):
            with open(os.path.join(records, name)) as f:
                text = f.read()
            self.assertTrue(text.startswith("(;FF[4]GM[11]SZ[4]"), text)
            self.assertIn("RE[%s]" % g["result"], text)
            self.assertEqual(re.findall(r";[BW]\[([a-z]\d+)\]", text), g["moves"].split(","))
            self.assertEqual(re.findall(r";([BW])\[", text)[:2], ["B", "W"])


if __name__ == "__main__":
    argv = sys.argv[:1]
    rest = sys.argv[1:]
    while rest:
        word = rest.pop(0)
        if word == "--hexgame":
            HEXGAME = rest.pop(0)
        else:
            argv.append(word)
    unittest.main(argv=argv)
