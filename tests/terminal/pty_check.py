#!/usr/bin/env python3
"""The game with a pseudo-terminal on its standard output, played by this
script as the terminal.

- Conversion: every transcript case (tests/transcripts) is run again with
  its standard output on a terminal, in each character set and width mode.
  What the terminal receives must be the case's expected Shift_JIS output
  decoded as code page 932 (by Python, independently of the game's iconv),
  in the terminal's character set, with a blank after each character of
  ambiguous East Asian width where the terminal shows those one column
  wide, and CR LF where the terminal's output processing makes LF so.
- The width probe: a terminal that answers one column or two, one that
  never answers, one that answers late, and moves typed before the answer.
  No answer byte may reach the game as input, and no typed byte may be lost.
- The notice on standard error when the terminal is narrower than the
  picture.

Usage: pty_check.py HEXGAME TRANSCRIPTS_DIR WORK_DIR
Exit status 0 when every check passed, 1 otherwise, 77 when the system
cannot give a pseudo-terminal.
"""
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import termios
import time
import unicodedata

GAME, TRANSCRIPTS, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
PROBE_REQUEST = b"\x1b[6n"
ERASE_PROBE = b"\r\x1b[K"

passes = 0
failures = []


def check(name, ok, detail=""):
    global passes
    if ok:
        passes += 1
    else:
        failures.append(name)
        print("FAIL: %s%s" % (name, ("\n" + detail) if detail else ""))


def first_difference(expected, actual):
    n = 0
    while n < len(expected) and n < len(actual) and expected[n] == actual[n]:
        n += 1
    return "first difference at byte %d:\n  expected %r\n  actual   %r" % (
        n, expected[max(0, n - 40):n + 40], actual[max(0, n - 40):n + 40])


def terminal_text(sjis, padded):
    """The case's Shift_JIS output as a terminal should show it."""
    text = sjis.decode("cp932")
    if padded:
        text = "".join(
            ch + " " if ord(ch) > 0x7F and unicodedata.east_asian_width(ch) == "A" else ch
            for ch in text)
    return text.replace("\n", "\r\n")


def encode_euc_jp(text):
    # Python maps JIS X 0212's full-width tilde to ASCII "~"; its code in
    # EUC-JP is 8F A2 B7.
    return b"\x8f\xa2\xb7".join(part.encode("euc_jp") for part in text.split("\uff5e"))


class Terminal:
    """A pseudo-terminal whose slave is the game's controlling terminal and
    standard output (and standard error, unless given). Echo is off, so the
    master reads only what the game writes."""

    def __init__(self, args, env, stdin_path=None, columns=200, stderr_pipe=False):
        self.master, self.slave = os.openpty()
        attrs = termios.tcgetattr(self.slave)
        attrs[3] &= ~termios.ECHO
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
        self.modes_before = termios.tcgetattr(self.slave)
        self.output = b""
        self.started = time.monotonic()
        slave = self.slave
        stdin = open(stdin_path, "rb") if stdin_path else None

        def child_setup():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [GAME] + args, env=env, stdin=stdin if stdin else slave, stdout=slave,
            stderr=subprocess.PIPE if stderr_pipe else slave, preexec_fn=child_setup,
            close_fds=True)
        if stdin:
            stdin.close()

    def read_until(self, wanted, seconds=10):
        """Reads the game's output until it holds wanted, or seconds pass."""
        deadline = time.monotonic() + seconds
        while wanted not in self.output and time.monotonic() < deadline:
            if not self.read_some(deadline - time.monotonic()):
                break
        return wanted in self.output

    def read_some(self, seconds):
        ready, _, _ = select.select([self.master], [], [], max(0.0, seconds))
        if not ready:
            return True
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return False
        self.output += chunk
        return bool(chunk)

    def type(self, data):
        os.write(self.master, data)

    def finish(self, seconds=20):
        """Reads until the game has ended and its output is drained; returns
        the exit status (None when it had to be killed)."""
        deadline = time.monotonic() + seconds
        while self.process.poll() is None and time.monotonic() < deadline:
            self.read_some(0.05)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
            status = None
        else:
            status = self.process.returncode
        while self.read_some(0.05) and select.select([self.master], [], [], 0)[0]:
            pass
        self.stderr = self.process.stderr.read() if self.process.stderr else b""
        self.modes_after = termios.tcgetattr(self.slave)
        os.close(self.slave)
        os.close(self.master)
        return status


def game_env(**settings):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm"}
    env.update({k: v for k, v in settings.items() if v is not None})
    return env


def transcript_cases():
    """Every case folder under the transcripts, as the transcript runner reads
    it (arguments, input and status optional); and the folders that cannot
    be run, each with why. Hidden folders and Python's byte-code cache are no
    cases."""
    cases, broken = [], []
    for name in sorted(os.listdir(TRANSCRIPTS)):
        case = os.path.join(TRANSCRIPTS, name)
        if not os.path.isdir(case) or name.startswith(".") or name == "__pycache__":
            continue
        try:
            args = []
            if os.path.exists(os.path.join(case, "args")):
                with open(os.path.join(case, "args"), "rb") as f:
                    args = [line.decode("latin-1") for line in f.read().split(b"\n")[:-1]]
            status = 1
            if os.path.exists(os.path.join(case, "status")):
                with open(os.path.join(case, "status")) as f:
                    status = int(f.read().strip())
            with open(os.path.join(case, "expected"), "rb") as f:
                expected = f.read()
            # Standard error shares the terminal; what a case writes there
            # comes before its standard output (a refused option, before any
            # game).
            if os.path.exists(os.path.join(case, "expected_stderr")):
                with open(os.path.join(case, "expected_stderr"), "rb") as f:
                    expected = f.read() + expected
        except (OSError, ValueError) as error:
            broken.append("%s: %s" % (name, error))
            continue
        stdin_path = os.path.join(case, "input")
        if not os.path.exists(stdin_path):
            stdin_path = os.devnull  # no input file: empty input
        cases.append((name, stdin_path, args, expected, status))
    return cases, broken


def euc_jp_locale():
    """A directory holding a ja_JP.EUC-JP locale, built here; None when the
    locale sources are missing."""
    if not shutil.which("localedef") or not os.path.exists("/usr/share/i18n/locales/ja_JP"):
        return None
    path = os.path.join(WORK, "locale")
    os.makedirs(path, exist_ok=True)
    subprocess.run(["localedef", "-c", "-i", "ja_JP", "-f", "EUC-JP",
                    os.path.join(path, "ja_JP.EUC-JP")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path if os.path.exists(os.path.join(path, "ja_JP.EUC-JP", "LC_CTYPE")) else None


def check_conversion():
    modes = [
        # name, settings, how the expected Shift_JIS becomes the terminal's bytes
        ("UTF-8, two columns", dict(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH="2"),
         lambda sjis: terminal_text(sjis, False).encode("utf-8")),
        ("UTF-8, one column", dict(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH="1"),
         lambda sjis: terminal_text(sjis, True).encode("utf-8")),
        ("C locale, one column", dict(LC_ALL="C", HEXGAME_AMBIGUOUS_WIDTH="1"),
         lambda sjis: terminal_text(sjis, True).encode("utf-8")),
        ("raw Shift_JIS", dict(LC_ALL="C.UTF-8", HEXGAME_RAW_SJIS="1", HEXGAME_AMBIGUOUS_WIDTH="1"),
         lambda sjis: sjis.replace(b"\n", b"\r\n")),
    ]
    locpath = euc_jp_locale()
    if locpath:
        modes.append(("EUC-JP, two columns",
                      dict(LOCPATH=locpath, LC_ALL="ja_JP.EUC-JP", HEXGAME_AMBIGUOUS_WIDTH="2"),
                      lambda sjis: encode_euc_jp(terminal_text(sjis, False))))
    else:
        print("note: no ja_JP.EUC-JP locale could be built (Debian package locales); "
              "the EUC-JP terminal is not checked")
    cases, broken = transcript_cases()
    check("every transcript folder is a case that can be run (%d cases)" % len(cases),
          cases and not broken, "\n".join(broken) if broken else "no case folder found")
    for mode, settings, expected_for in modes:
        mismatches = []
        for name, stdin_path, args, expected, status in cases:
            terminal = Terminal(args, game_env(**settings), stdin_path)
            got_status = terminal.finish()
            want = expected_for(expected)
            if got_status != status or terminal.output != want:
                mismatches.append("%s: status %s (expected %d); %s" % (
                    name, got_status, status,
                    first_difference(want, terminal.output) if terminal.output != want else
                    "same bytes"))
        check("%s: every transcript as the terminal shows it (%d cases)" % (mode, len(cases)),
              not mismatches, "\n".join(mismatches[:5]))


# The probe. A game of size 5 in which the user plays 3c, then gives up; the
# expected picture comes from the same game through a pipe.
MOVES = b"3c\n-1a\n"


def piped_game():
    run = subprocess.run([GAME, "5"], input=MOVES, stdout=subprocess.PIPE)
    return run.stdout


def probe_game(answer, answer_delay=0.0, type_before_answer=False, moves=MOVES):
    """Plays the game with the terminal answering the probe with column
    answer (None: never), after a delay; returns (terminal, status, seconds
    from start until the seating line)."""
    terminal = Terminal(["5"], game_env(LC_ALL="C.UTF-8"))
    asked = terminal.read_until(PROBE_REQUEST, 5)
    if type_before_answer:
        terminal.type(moves)
    seating = "先手".encode("utf-8")
    seated_after = None
    if answer is None or answer_delay > 0:
        # The game must not wait for an answer that does not come in time.
        terminal.read_until(seating, 5)
        seated_after = time.monotonic() - terminal.started
    if asked and answer is not None:
        time.sleep(answer_delay)
        terminal.type(b"\x1b[12;%dR" % answer)
    terminal.read_until(seating, 5)
    if not type_before_answer:
        terminal.type(moves)
    status = terminal.finish()
    return terminal, status, seated_after, asked


def after_probe(output):
    """The game's own output: what follows the erased probe."""
    at = output.find(ERASE_PROBE)
    return output[at + len(ERASE_PROBE):] if at >= 0 else output


def check_probe():
    sjis = piped_game()
    narrow = terminal_text(sjis, True).encode("utf-8")
    wide = terminal_text(sjis, False).encode("utf-8")
    circle = "○".encode("utf-8")

    cases = [
        ("answers two columns", dict(answer=3), wide),
        ("answers one column", dict(answer=2), narrow),
        ("never answers", dict(answer=None), narrow),
        ("answers after a second", dict(answer=3, answer_delay=1.0), narrow),
        ("moves typed before the answer", dict(answer=3, type_before_answer=True), wide),
        ("moves typed before a late answer",
         dict(answer=3, answer_delay=1.0, type_before_answer=True), narrow),
    ]
    for name, how, expected in cases:
        terminal, status, seated_after, asked = probe_game(**how)
        check("probe, %s: the probe is asked (carriage return, circle, request)" % name,
              asked and terminal.output.startswith(b"\r" + circle + PROBE_REQUEST),
              repr(terminal.output[:40]))
        check("probe, %s: the probe is erased before the game" % name,
              ERASE_PROBE in terminal.output)
        game = after_probe(terminal.output)
        check("probe, %s: every move is played, nothing stray read" % name,
              game == expected, first_difference(expected, game))
        check("probe, %s: exit status 1" % name, status == 1, "status %s" % status)
        check("probe, %s: the terminal's modes are restored" % name,
              terminal.modes_after == terminal.modes_before)
        if seated_after is not None:
            check("probe, %s: the game starts within a second" % name, seated_after < 1.0,
                  "seated after %.2f s" % seated_after)

    # A dumb terminal (an editor's shell buffer) is not asked: it would show
    # the question as text. Its width is taken as one column.
    for term in ("dumb", None):
        env = game_env(LC_ALL="C.UTF-8")
        if term:
            env["TERM"] = term
        else:
            del env["TERM"]
        terminal = Terminal(["5"], env)
        terminal.read_until("先手".encode("utf-8"), 5)
        terminal.type(MOVES)
        terminal.finish()
        check("TERM=%s: no probe, one column" % term,
              terminal.output == narrow, first_difference(narrow, terminal.output))

    # A setting in the environment overrides the probe: no question asked.
    for width, expected in (("1", narrow), ("2", wide)):
        terminal = Terminal(["5"], game_env(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH=width))
        terminal.read_until("先手".encode("utf-8"), 5)
        terminal.type(MOVES)
        status = terminal.finish()
        check("HEXGAME_AMBIGUOUS_WIDTH=%s: no probe, the game as set" % width,
              terminal.output == expected and PROBE_REQUEST not in terminal.output,
              first_difference(expected, terminal.output))


def check_narrow_notice():
    notice = "端末の幅は %d 桁ですが、この盤には %d 桁が必要です。\n"
    cases = [
        # size, columns, expected notice (None: none)
        ("26", 84, notice % (84, 85)),
        ("26", 85, None),
        ("5", 21, notice % (21, 22)),
        ("5", 22, None),
        ("3", 200, None),
    ]
    for size, columns, expected in cases:
        terminal = Terminal([size], game_env(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH="2"),
                            stdin_path=os.devnull, columns=columns, stderr_pipe=True)
        status = terminal.finish()
        want = expected.encode("cp932") if expected else b""
        check("size %s in %d columns: %s" % (size, columns, "notice" if expected else "no notice"),
              terminal.stderr == want and status == 1,
              "stderr %r, status %s" % (terminal.stderr, status))
    # Standard error on the terminal too: the notice in the terminal's set.
    terminal = Terminal(["26"], game_env(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH="2"),
                        stdin_path=os.devnull, columns=60)
    terminal.finish()
    check("the notice on a terminal is in its character set",
          (notice % (60, 85)).replace("\n", "\r\n").encode("utf-8") in terminal.output)


def main():
    try:
        master, slave = os.openpty()
        os.close(master)
        os.close(slave)
    except OSError as error:
        print("SKIPPED: no pseudo-terminal: %s" % error)
        return 77
    os.makedirs(WORK, exist_ok=True)
    check_conversion()
    check_probe()
    check_narrow_notice()
    print("%d passed, %d failed" % (passes, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
