#!/usr/bin/env python3
"""falcon's thinking line, the game run by this script.

- On a terminal (standard output and standard error both on one
  pseudo-terminal, UTF-8, circles one column wide): a falcon move that
  thinks 0.6 s shows the line with its playouts and best move at least once,
  each renewal starts at the line's start, and the line is blanked out
  (CR, blanks, CR) before the board is drawn.
- On pipes: standard error gets nothing at all, and standard output is the
  same game as without the line. Standard error alone on a terminal (the
  game's output in a pipe), or standard output alone: no line anywhere.
- In a terminal narrower than the line (32 columns): every line shown fits
  in 31 display columns, whole characters only, and is blanked out too.
- Ctrl-C while falcon thinks: the program ends by the interrupt (the shell's
  status 130) and the line, with the ^C the terminal echoed, is blanked: the
  last line of the screen is empty.
- A notice after the game (a record that cannot be written), with both
  streams on one pipe, comes after the whole game.
- The engine protocol (--htp) on a terminal, both streams there: a genmove
  of falcon that thinks 0.6 s shows no thinking line (a controller has its
  own display) and answers its move.

Usage: thinking_line_check.py HEXGAME
Exit status 0 when every check passed, 1 otherwise, 77 when the system
cannot give a pseudo-terminal.
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata

GAME = sys.argv[1]
ARGS = ["--opponent=falcon", "--level=6", "--think=0.6", "--threads=1", "9", "1"]
THINKING = "思考中：プレイアウト ".encode("utf-8")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run_on_terminal(columns=200, interrupt=False, arguments=None, typed=b"-1a\n", typed_after="の番"):
    """The game on a pseudo-terminal of the given width, both streams there;
    the moves typed at the first prompt, or with interrupt Ctrl-C typed once
    the first thinking line is shown. Returns the output and the wait
    status."""
    try:
        pid, fd = pty.fork()
    except OSError:
        sys.exit(77)
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
        os.environ["HEXGAME_AMBIGUOUS_WIDTH"] = "1"
        os.environ["LC_ALL"] = "C.UTF-8"
        os.execv(GAME, [GAME] + (ARGS if arguments is None else arguments))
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
        if not sent and not interrupt and typed_after.encode("utf-8") in out:
            os.write(fd, typed)
            sent = True
        if not sent and interrupt and THINKING in out:
            os.write(fd, b"\x03")
            sent = True
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return out, status


def columns_of(text):
    return sum(2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1 for ch in text)


def last_screen_line(out):
    """What the last line of the screen shows after out: its characters
    written over one another from each carriage return."""
    text = out.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")[-1]
    cells, at = [], 0
    for ch in text:
        if ch == "\r":
            at = 0
            continue
        while len(cells) < at + 1:
            cells.append(" ")
        cells[at] = ch
        at += 1
        if columns_of(ch) == 2:  # a wide character covers the next cell
            while len(cells) < at + 1:
                cells.append(" ")
            cells[at] = ""
            at += 1
    return "".join(cells).strip()


# A thinking line as a narrow terminal may get it: whole, cut at a blank
# after its label, or without its label where the rest fits (which depends
# on how many digits the playouts have reached, so on the machine's speed).
CUT_THINKING = re.compile(re.escape(b"\r") + b"(?:" + re.escape("思考中：".encode("utf-8")) + b")?" +
                          re.escape("プレイアウト ".encode("utf-8")))


def thinking_lines(out):
    """Each thinking line as written: from its start to the next CR."""
    return [out[m.start() + 1:].split(b"\r")[0] for m in CUT_THINKING.finditer(out)]


def on_terminal():
    out, _ = run_on_terminal()
    check(THINKING in out, "no thinking line on the terminal")
    first_board = out.find("１２３".encode("utf-8"))
    lines = [m.start() for m in re.finditer(re.escape(THINKING), out)]
    check(lines and first_board > lines[-1], "the board came before the thinking line")
    for at in lines:
        check(out[at - 1:at] == b"\r", "a thinking line that does not start at the line's start")
    if lines:
        tail = out[lines[-1]:first_board]
        shown = tail.split(b"\r")[0].rstrip(b" ")
        width = len(shown.decode("utf-8").encode("cp932"))
        check(re.search(rb"\r {%d,}\r" % width, tail) is not None,
              "the last thinking line was not blanked out before the board")
        check(re.search(rb"\d+ \xe5\x9b\x9e\xe3\x80\x81\xe6\x9c\x80\xe5\x96\x84\xe6\x89\x8b \d+[a-i]", out)
              is not None, "no playouts and best move in the line")


def on_narrow_terminal():
    out, _ = run_on_terminal(columns=32)
    lines = thinking_lines(out)
    check(lines, "no thinking line in 32 columns")
    for line in lines:
        try:
            text = line.rstrip(b" ").decode("utf-8")
        except UnicodeDecodeError:
            check(False, "a thinking line cut within a character: %r" % line)
            continue
        check(columns_of(text) <= 31, "a thinking line of %d columns in 32: %s" % (columns_of(text), text))
    first_board = out.find("１２３".encode("utf-8"))
    check(first_board > 0 and last_screen_line(out[:first_board]) == "",
          "the thinking line in 32 columns was not blanked out before the board")


def on_interrupt():
    out, status = run_on_terminal(interrupt=True)
    check(THINKING in out, "no thinking line before Ctrl-C")
    check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT,
          "Ctrl-C did not end the game by the interrupt (wait status %#x)" % status)
    check(last_screen_line(out) == "",
          "Ctrl-C left on the screen: %r" % last_screen_line(out))


def one_stream_on_terminal():
    """Only one of the two streams on a terminal: no thinking line on
    either."""
    for name in ("standard error", "standard output"):
        master, slave = os.openpty()
        pipe_end = subprocess.PIPE
        run = subprocess.Popen([GAME] + ARGS, stdin=subprocess.PIPE,
                               stdout=slave if name == "standard output" else pipe_end,
                               stderr=slave if name == "standard error" else pipe_end,
                               env=dict(os.environ, LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH="1",
                                        NO_COLOR="1"))
        piped, errors = run.communicate(b"-1a\n", timeout=60)
        os.close(slave)
        shown = b""
        while select.select([master], [], [], 0.2)[0]:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        everything = shown + (piped or b"") + (errors or b"")
        check("思考中".encode("utf-8") not in everything and "思考中".encode("cp932") not in everything,
              "a thinking line with %s alone on a terminal" % name)


def notice_after_game_on_one_pipe():
    """Both streams on one pipe: a notice written after the game (here the
    record that cannot be written: a folder took its name while the game
    was played) follows the whole game, the game's output flushed first."""
    with tempfile.TemporaryDirectory() as folder:
        record = os.path.join(folder, "game.sgf")
        game = subprocess.Popen([GAME, "--record=" + record, "5"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        # The seating line comes with the first prompt, after the record's
        # temporary file is made: the folder is made then.
        shown = b""
        while "vs ".encode("cp932") not in shown:
            chunk = os.read(game.stdout.fileno(), 4096)
            if not chunk:
                break
            shown += chunk
        os.makedirs(os.path.join(record, "inner"))
        rest, _ = game.communicate(b"1a\n-1a\n", timeout=60)
    output = shown + rest
    notice = "記録のファイルを書けません".encode("cp932")
    check(game.returncode == 2, "a record not written: exit status %d" % game.returncode)
    at = output.find(notice)
    check(at > 0 and output.endswith(record.encode() + b"\n") and
          "の勝！".encode("cp932") in output[:at],
          "the notice is not after the game on one pipe: %r" % output[-200:])


def protocol_on_terminal():
    out, status = run_on_terminal(arguments=["--htp", "--opponent=falcon", "--level=6", "--think=0.6",
                                             "--threads=1"],
                                  typed=b"genmove b\nquit\n", typed_after="")
    check("思考中".encode("utf-8") not in out and "思考中".encode("cp932") not in out,
          "a thinking line under --htp on a terminal: %r" % out[-200:])
    check(re.search(rb"= [a-k][0-9]+\r?\n", out) is not None, "no move answered under --htp: %r" % out[-200:])
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "--htp on a terminal: status %r" % status)


def on_pipes():
    run = subprocess.run([GAME] + ARGS, input=b"-1a\n", capture_output=True, timeout=60)
    check(run.stderr == b"", "standard error got %r on a pipe" % run.stderr[:80])
    check(run.returncode == 1, "exit status %d" % run.returncode)
    check("思考中".encode("cp932") not in run.stdout, "the thinking line on standard output")


on_terminal()
on_narrow_terminal()
on_interrupt()
on_pipes()
one_stream_on_terminal()
notice_after_game_on_one_pipe()
protocol_on_terminal()
for f in failures:
    print("FAIL:", f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
