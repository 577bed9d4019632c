#!/usr/bin/env python3
"""The engine protocol's reader thread through the whole program, as a
controller uses it: `hexgame --htp --opponent=falcon` searching on the clock
with two threads, stopped by `# interrupt` while it searches.

- a genmove on the think time of an hour, interrupted after half a second,
  answers a cell of the board, and so does one on the controller's clock
  (time_settings, time_left);
- an analysis (falcon-candidates) interrupted answers its candidates;
- each search is sent as soon as the one before has answered;
- the engine goes on: both genmoves' stones are on the board, it answers
  name, and quit ends it with status 0 and nothing on standard error;
- an interrupt behind 200 lines queued after a search is read at once: the
  search answers, and then every queued line;
- one interrupt stops one search: of two genmoves sent before it, the
  second (on a think time of 3 s) searches on, as its live display shows;
- the live display's labels are at most four characters (33k), and the
  paragraph before a search's answer is one without moves or labels, which
  clears HexGui's marks.

Built with ThreadSanitizer (TSAN_OPTIONS exitcode=86) a race it sees ends
the program with 86 or writes its report to standard error: either fails.

Usage: interrupt_check.py HEXGAME
"""
import os
import re
import select
import subprocess
import sys
import time

ANSWER_SECONDS = 60
SIZE = 9
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


class Engine:
    def __init__(self, game, extra=()):
        self.run = subprocess.Popen(
            [game, "--htp", "--opponent=falcon", "--level=6", "--think=3600", "--threads=2", "--seed=3"] +
            list(extra), stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.pending = b""

    def send(self, line):
        try:
            self.run.stdin.write(line.encode("ascii") + b"\n")
            self.run.stdin.flush()
        except BrokenPipeError:
            check(False, "the engine ended before reading %r" % line)

    def receive(self, what):
        """One whole answer (up to its empty line), or None when none comes
        in time."""
        deadline = time.monotonic() + ANSWER_SECONDS
        fd = self.run.stdout.fileno()
        while b"\n\n" not in self.pending:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([fd], [], [], max(left, 0))
            if not ready:
                check(False, "no answer to %s within %d s" % (what, ANSWER_SECONDS))
                return None
            data = os.read(fd, 4096)
            if not data:
                check(False, "the engine ended before answering %s" % what)
                return None
            self.pending += data
        answer, self.pending = self.pending.split(b"\n\n", 1)
        return answer.decode("ascii", "replace") + "\n\n"

    def ask(self, command):
        self.send(command)
        return self.receive(command)

    def interrupted(self, command):
        """The command, then `# interrupt` half a second into its search:
        its answer and the seconds from the interrupt to it."""
        self.send(command)
        time.sleep(0.5)
        sent = time.monotonic()
        self.send("# interrupt")
        answer = self.receive(command)
        return answer, time.monotonic() - sent


def answer_and_display(engine, what):
    """The next answer, with the live display's paragraphs before it; None
    when no answer comes within ANSWER_SECONDS (paragraphs or not)."""
    shown = []
    deadline = time.monotonic() + ANSWER_SECONDS
    while True:
        paragraph = engine.receive(what)
        if paragraph is None or not paragraph.startswith("gogui-gfx:"):
            return paragraph, shown
        shown.append(paragraph)
        if time.monotonic() > deadline:
            check(False, "no answer to %s within %d s, only its live display" % (what, ANSWER_SECONDS))
            return None, shown


LABEL = re.compile(r"LABEL((?: [a-z][0-9]+ \S+)*) TEXT")


def check_display(shown, what):
    check(len(shown) >= 2, "%s: a live display of at least two paragraphs (%d)" % (what, len(shown)))
    for paragraph in shown[:-1]:
        m = LABEL.search(paragraph)
        check(m is not None, "%s: a paragraph with labels (%r)" % (what, paragraph))
        if m:
            labels = m.group(1).split()[1::2]
            check(labels and all(len(l) <= 4 for l in labels),
                  "%s: labels of at most four characters (%r)" % (what, labels))
    if shown:
        check(re.fullmatch(r"gogui-gfx:\ndfpn VAR LABEL TEXT playouts [0-9]+\n\n", shown[-1]) is not None,
              "%s: the last paragraph clears the display (%r)" % (what, shown[-1]))


def queue_and_display(game):
    """The reader's queue, one interrupt for one search, the live display."""
    engine = Engine(game, ["--live-display"])
    check(engine.ask("boardsize 11") == "= \n\n", "boardsize answered")
    # 200 lines behind a search, then the interrupt.
    engine.send("genmove b")
    for _ in range(200):
        engine.send("name")
    time.sleep(0.5)
    engine.send("# interrupt")
    answer, shown = answer_and_display(engine, "genmove b behind 200 lines")
    check(answer is not None and answer.startswith("= ") and len(answer) > 4,
          "the genmove before 200 queued lines answers at the interrupt (%r)" % answer)
    if answer is None:  # the interrupt was not read: the rest would wait an hour
        engine.run.kill()
        engine.run.wait()
        return
    names = [engine.receive("name %d" % i) for i in range(200)]
    check(all(n == "= hexgame\n\n" for n in names), "every queued name answered")
    # Two searches, one interrupt: the first stops, the second runs on.
    engine.send("genmove w")
    engine.send("param think 3")
    engine.send("genmove b")
    time.sleep(0.5)
    engine.send("# interrupt")
    first, _ = answer_and_display(engine, "the first genmove")
    check(first is not None and first.startswith("= "), "the first genmove answers (%r)" % first)
    check(engine.receive("param think 3") == "= \n\n", "param answered")
    second, shown = answer_and_display(engine, "the second genmove")
    check(second is not None and second.startswith("= ") and len(second) > 4,
          "the second genmove answers a move (%r)" % second)
    check(len(shown) >= 2, "the second genmove searched on after the first one's interrupt "
          "(%d paragraphs of its live display)" % len(shown))
    check_display(shown, "genmove")
    # An analysis on the live display, stopped by the interrupt as genmove is.
    check(engine.ask("param think 3600") == "= \n\n", "param answered")
    engine.send("falcon-visits w")
    time.sleep(1.0)
    engine.send("# interrupt")
    visits, shown = answer_and_display(engine, "falcon-visits")
    check(visits is not None and visits.startswith("= ") and len(visits) > 6,
          "falcon-visits answers at the interrupt (%r)" % visits)
    check_display(shown, "falcon-visits")
    check(engine.ask("quit") == "= \n\n", "quit answered")
    engine.run.stdin.close()
    try:
        engine.run.wait(timeout=ANSWER_SECONDS)
    except subprocess.TimeoutExpired:
        engine.run.kill()
        engine.run.wait()


def is_cell(text):
    m = re.fullmatch(r"([a-z])([0-9]+)", text)
    return m is not None and ord(m.group(1)) - ord("a") < SIZE and 1 <= int(m.group(2)) <= SIZE


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    engine = Engine(sys.argv[1])
    check(engine.ask("boardsize %d" % SIZE) == "= \n\n", "boardsize answered")

    # Each search is sent the moment the last one has answered, while that
    # one's workers may still be finishing their playouts.
    for command in ["genmove b", "falcon-candidates w", "genmove w", "falcon-candidates b"]:
        if command == "genmove w":
            check(engine.ask("time_settings 3600 0 0") == "= \n\n", "time_settings answered")
            check(engine.ask("time_left w 3600 0") == "= \n\n", "time_left answered")
        answer, seconds = engine.interrupted(command)
        print("%s: answered %.3f s after the interrupt: %r" % (command, seconds, answer))
        if command.startswith("genmove"):
            check(answer is not None and answer.startswith("= ") and is_cell(answer[2:-2]),
                  "%s answers a cell (%r)" % (command, answer))
        else:
            check(answer is not None and answer.startswith("= ") and len(answer) > 6,
                  "%s answers candidates (%r)" % (command, answer))

    board = engine.ask("showboard") or ""
    check("X" in board and "O" in board, "both genmoves' stones on the board (%r)" % board)
    check(engine.ask("name") == "= hexgame\n\n", "name answered after the interrupts")
    check(engine.ask("quit") == "= \n\n", "quit answered")
    try:
        engine.run.stdin.close()
    except BrokenPipeError:
        pass
    try:
        status = engine.run.wait(timeout=ANSWER_SECONDS)
    except subprocess.TimeoutExpired:
        engine.run.kill()
        status = engine.run.wait()
    errors = engine.run.stderr.read().decode("utf-8", "replace")
    check(status == 0, "the engine ended with status %d (86: a ThreadSanitizer report)" % status)
    check(errors == "", "standard error is empty:\n" + errors)
    queue_and_display(sys.argv[1])
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
