#!/usr/bin/env python3
"""falcon's thinking line, the game run by this script.

- On a terminal (standard output and standard error both on one
  pseudo-terminal, UTF-8, circles one column wide): a falcon move that
  thinks 0.6 s shows the line with its playouts and best move at least once,
  each renewal starts at the line's start, and the line is blanked out
  (CR, blanks, CR) before the board is drawn.
- On pipes: standard error gets nothing at all, and standard output is the
  same game as without the line.

Usage: thinking_line_check.py HEXGAME
Exit status 0 when every check passed, 1 otherwise, 77 when the system
cannot give a pseudo-terminal.
"""
import os
import pty
import re
import select
import subprocess
import sys
import time

GAME = sys.argv[1]
ARGS = ["--opponent=falcon", "--level=6", "--think=0.6", "--threads=1", "9", "1"]
THINKING = "思考中：プレイアウト ".encode("utf-8")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def on_terminal():
    try:
        pid, fd = pty.fork()
    except OSError:
        sys.exit(77)
    if pid == 0:
        os.environ["HEXGAME_AMBIGUOUS_WIDTH"] = "1"
        os.environ["LC_ALL"] = "C.UTF-8"
        os.execv(GAME, [GAME] + ARGS)
    out = b""
    sent = False
    deadline = time.time() + 30
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                break
            if not data:
                break
            out += data
        if not sent and "の番".encode("utf-8") in out:
            os.write(fd, b"-1a\n")
            sent = True
    os.waitpid(pid, 0)
    check(THINKING in out, "no thinking line on the terminal")
    first_board = out.find("１２３".encode("utf-8"))
    lines = [m.start() for m in re.finditer(re.escape(THINKING), out)]
    check(lines and first_board > lines[-1], "the board came before the thinking line")
    for at in lines:
        check(out[at - 1:at] == b"\r", "a thinking line that does not start at the line's start")
    if lines:
        tail = out[lines[-1]:first_board]
        shown = tail.split(b"\r")[0]
        width = len(shown.decode("utf-8").encode("cp932"))
        check(re.search(rb"\r {%d,}\r" % width, tail) is not None,
              "the last thinking line was not blanked out before the board")
        check(re.search(rb"\d+ \xe5\x9b\x9e\xe3\x80\x81\xe6\x9c\x80\xe5\x96\x84\xe6\x89\x8b \d+[a-i]", out)
              is not None, "no playouts and best move in the line")


def on_pipes():
    run = subprocess.run([GAME] + ARGS, input=b"-1a\n", capture_output=True, timeout=60)
    check(run.stderr == b"", "standard error got %r on a pipe" % run.stderr[:80])
    check(run.returncode == 1, "exit status %d" % run.returncode)
    check("思考中".encode("cp932") not in run.stdout, "the thinking line on standard output")


on_terminal()
on_pipes()
for f in failures:
    print("FAIL:", f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
