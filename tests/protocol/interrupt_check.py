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
  name, and quit ends it with status 0 and nothing on standard error.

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
    def __init__(self, game):
        self.run = subprocess.Popen(
            [game, "--htp", "--opponent=falcon", "--level=6", "--think=3600", "--threads=2", "--seed=3"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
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
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
