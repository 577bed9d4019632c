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
- The width probe, played by a terminal that follows its cursor: answers of
  one column or two, at once, 0.8 s late or never; text already on the line
  (only the circle is erased); moves typed before or with the answer; input
  from a file (nothing typed on the terminal kept); Ctrl-Z while it waits and
  a game in the background (under a small job-control shell); more keys than
  the question reads; echo and line editing off while it waits. No answer
  byte may reach the game as input, and no typed byte may be lost.
- An 8-bit xterm that answers every 0x9A byte with its identity, through a
  whole game; a late answer with echo on, never shown.
- Locales whose set needs UTF-8 (ISO-8859-1) or keeps Shift_JIS, built here.
- The notice on standard error when the terminal is narrower than the
  picture, in one write (counted with strace where it is installed).

Usage: pty_check.py HEXGAME TRANSCRIPTS_DIR WORK_DIR
Exit status 0 when every check passed, 1 otherwise, 77 when the system
cannot give a pseudo-terminal.
"""
import fcntl
import os
import re
import select
import shutil
import signal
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
    master reads only what the game writes (unless a subclass sets echo)."""

    def __init__(self, args, env, stdin_path=None, columns=200, stderr_pipe=False, program=None):
        self.master, self.slave = os.openpty()
        attrs = termios.tcgetattr(self.slave)
        if not getattr(self, "echo", False):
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
            [program or GAME] + args, env=env, stdin=stdin if stdin else slave, stdout=slave,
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
    """The game's environment: an xterm, colour off (NO_COLOR) unless a
    setting of None takes it away."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm", "NO_COLOR": "1"}
    env.update(settings)
    return {k: v for k, v in env.items() if v is not None}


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
SEATING = "先手".encode("utf-8")
PROMPT_END = "（例：1a ）：".encode("utf-8")
# The end of the probe: back to where the circle began, the line erased.
ERASE = re.compile(rb"\r(?:\x1b\[(\d+)C)?\x1b\[K")
# An 8-bit xterm's answer to "who are you" (the byte 9A), 7-bit and 8-bit.
IDENTITY = b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"
IDENTITY_8BIT = b"\x9b?64;1;2;6;9;15;16;17;18;21;22;28c"


def display_width(ch, ambiguous):
    if unicodedata.east_asian_width(ch) in ("W", "F"):
        return 2
    if unicodedata.east_asian_width(ch) == "A" and ord(ch) > 0x7F:
        return ambiguous
    return 1


class AnsweringTerminal(Terminal):
    """A terminal that follows where its cursor stands (characters of
    ambiguous width taking `ambiguous` columns, the line beginning after
    `prefix` columns of text already there) and answers each question
    ESC [ 6 n with ESC [ row ; column R, `delay` seconds later (never when
    answers is False). extra is typed right after the last answer. With
    echo, the line discipline echoes what is typed, as in a real terminal.
    on_output(terminal, new_bytes) is called with every piece of output."""

    def __init__(self, args, env, ambiguous=1, delay=0.0, answers=True, prefix=0,
                 extra=b"", echo=False, on_output=None, introducer=b"\x1b[", **kwargs):
        self.ambiguous, self.delay, self.answers, self.extra = ambiguous, delay, answers, extra
        self.introducer = introducer  # of the answers: ESC [, or an 8-bit CSI
        self.on_output = on_output
        self.row, self.column = 1, 1 + prefix
        self.parsed = 0
        self.due = []              # (time, bytes) of answers not yet typed
        self.questions = 0
        self.quiet_while_asked = []  # echo and canonical mode off at each question
        self.echo = echo
        Terminal.__init__(self, args, env, **kwargs)

    def read_some(self, seconds):
        if self.due:
            seconds = min(seconds, max(0.0, self.due[0][0] - time.monotonic()))
        before = len(self.output)
        ok = Terminal.read_some(self, seconds)
        if self.on_output and len(self.output) > before:
            self.on_output(self, self.output[before:])
        self.follow()
        while self.due and self.due[0][0] <= time.monotonic():
            self.type(self.due.pop(0)[1])
        return ok or bool(self.due)

    def follow(self):
        out = self.output
        while self.parsed < len(out):
            at = self.parsed
            byte = out[at]
            if byte == 0x1B:
                m = re.match(rb"\x1b\[([0-9;?]*)([@-~])", out[at:])
                if not m:
                    if len(out) - at < 16:
                        return  # the rest of the sequence is still to come
                    self.parsed += 1
                    continue
                self.parsed += m.end()
                if m.group(2) == b"n" and m.group(1) == b"6":
                    self.asked()
                elif m.group(2) == b"C":
                    self.column += int(m.group(1) or b"1")
                continue
            if byte == 0x0D:
                self.column = 1
            elif byte == 0x0A:
                self.row += 1
            elif byte < 0x80:
                self.column += 1 if byte >= 0x20 else 0
            else:
                size = 2 if byte >= 0xC0 else 1
                size = 3 if byte >= 0xE0 else size
                size = 4 if byte >= 0xF0 else size
                if at + size > len(out):
                    return
                try:
                    ch = out[at:at + size].decode("utf-8")
                    self.column += display_width(ch, self.ambiguous)
                except UnicodeDecodeError:
                    self.column += 1
                self.parsed += size
                continue
            self.parsed += 1

    def asked(self):
        self.questions += 1
        lflag = termios.tcgetattr(self.slave)[3]
        self.quiet_while_asked.append(not (lflag & (termios.ECHO | termios.ICANON)))
        if not self.answers:
            return
        answer = self.introducer + b"%d;%dR" % (self.row, self.column)
        if self.questions == 2:
            answer += self.extra
        self.due.append((time.monotonic() + self.delay, answer))


def piped_game(moves=MOVES, args=("5",)):
    run = subprocess.run([GAME] + list(args), input=moves, stdout=subprocess.PIPE)
    return run.stdout


def after_probe(output):
    """The game's own output: what follows the erased probe, or the one
    question a silent terminal got."""
    m = ERASE.search(output)
    if m:
        return output[m.end():]
    return output[len(PROBE_REQUEST):] if output.startswith(PROBE_REQUEST) else output


def play_at_prompts(terminal, moves, seconds=30, prompt_end=PROMPT_END):
    """Types each move once its prompt is on the terminal; False when a
    prompt does not come. A move typed only then is no move typed ahead: the
    game leaves its prompt's line to the terminal's echo."""
    deadline = time.monotonic() + seconds
    for k, move in enumerate(moves):
        while terminal.output.count(prompt_end) <= k:
            if terminal.process.poll() is not None or time.monotonic() > deadline:
                return False
            terminal.read_some(0.05)
        terminal.type(move + b"\n")
    return True


def prompts_ended(text):
    """A terminal's text with every prompt's line ended by the game, as for
    moves that were all typed before their prompts (nothing echoed)."""
    return with_echo(text, [b""] * text.count(PROMPT_END))


def with_echo(text, moves):
    """A terminal's text with each move echoed after its prompt."""
    pieces = text.split(PROMPT_END)
    out = pieces[0]
    for k, piece in enumerate(pieces[1:]):
        out += PROMPT_END + (moves[k] + b"\r\n" if k < len(moves) else b"") + piece
    return out


def check_probe():
    sjis = piped_game()
    narrow = terminal_text(sjis, True).encode("utf-8")
    wide = terminal_text(sjis, False).encode("utf-8")
    circle = "○".encode("utf-8")
    circle_asked = PROBE_REQUEST + circle + PROBE_REQUEST

    cases = [
        # name, how the terminal behaves, what it must show, the probe's start
        ("answers two columns", dict(ambiguous=2), wide, circle_asked),
        ("answers one column", dict(ambiguous=1), narrow, circle_asked),
        ("never answers", dict(answers=False), narrow, PROBE_REQUEST + SEATING[:1]),
        # A terminal that has just started, or one behind a slow link.
        ("answers 0.8 s late", dict(ambiguous=2, delay=0.8), wide, circle_asked),
        # Moves the probe read ahead were never echoed: the game ends each
        # prompt's line itself.
        ("moves typed before the answer", dict(ambiguous=2, type_first=True), prompts_ended(wide),
         circle_asked),
        ("moves typed with the answer", dict(ambiguous=2, extra=MOVES, type_after=False),
         prompts_ended(wide), circle_asked),
        ("text already on the line", dict(ambiguous=2, prefix=8), wide, circle_asked),
        ("a line with no room for the circle", dict(ambiguous=2, prefix=198), narrow,
         PROBE_REQUEST + SEATING[:1]),
        ("an answer of three columns", dict(ambiguous=3), narrow, circle_asked),
        # xterm with eightBitControl: CSI as one byte, or as U+009B in UTF-8.
        ("answers with the 8-bit CSI 9B", dict(ambiguous=2, introducer=b"\x9b"), wide, circle_asked),
        ("answers with the 8-bit CSI in UTF-8", dict(ambiguous=2, introducer=b"\xc2\x9b"), wide,
         circle_asked),
    ]
    for name, how, expected, begins in cases:
        how = dict(how)
        type_first = how.pop("type_first", False)
        type_after = how.pop("type_after", True)
        terminal = AnsweringTerminal(["5"], game_env(LC_ALL="C.UTF-8"), **how)
        if type_first:
            terminal.read_until(PROBE_REQUEST, 5)
            terminal.type(MOVES)
        if type_after and not type_first:
            play_at_prompts(terminal, MOVES.split())
        status = terminal.finish()
        check("probe, %s: the question as expected" % name,
              terminal.output.startswith(begins), repr(terminal.output[:40]))
        game = after_probe(terminal.output)
        check("probe, %s: every move is played, nothing stray read" % name,
              game == expected, first_difference(expected, game))
        check("probe, %s: exit status 1" % name, status == 1, "status %s" % status)
        check("probe, %s: echo and line editing off while the game waits" % name,
              terminal.quiet_while_asked and all(terminal.quiet_while_asked),
              repr(terminal.quiet_while_asked))
        check("probe, %s: the terminal's modes are restored" % name,
              terminal.modes_after == terminal.modes_before)
        if terminal.output.startswith(circle_asked):
            # Back to where the circle began: the text before it stays.
            m = ERASE.search(terminal.output)
            back = int(m.group(1)) if m and m.group(1) else 0
            check("probe, %s: only the circle is erased" % name,
                  m is not None and back == how.get("prefix", 0),
                  repr(m.group(0) if m else None))

    # Standard input from a file: what is typed on the terminal is not the
    # game's input and is not kept for it.
    moves_file = os.path.join(WORK, "moves")
    with open(moves_file, "wb") as f:
        f.write(MOVES)
    terminal = AnsweringTerminal(["5"], game_env(LC_ALL="C.UTF-8"), ambiguous=2,
                                 stdin_path=moves_file, delay=0.3)
    terminal.read_until(PROBE_REQUEST, 5)
    terminal.type(b"9z\n")
    status = terminal.finish()
    game = after_probe(terminal.output)
    check("probe, input from a file: keys typed on the terminal are not kept for the game",
          game == wide and status == 1, first_difference(wide, game))

    # A dumb terminal (an editor's shell buffer) is not asked: it would show
    # the question as text. Its width is taken as one column.
    for term in ("dumb", "", None):
        env = game_env(LC_ALL="C.UTF-8")
        if term is None:
            del env["TERM"]
        else:
            env["TERM"] = term
        terminal = Terminal(["5"], env)
        play_at_prompts(terminal, MOVES.split())
        terminal.finish()
        check("TERM=%r: no probe, one column" % term,
              terminal.output == narrow, first_difference(narrow, terminal.output))

    # A setting in the environment overrides the probe: no question asked.
    for width, expected in (("1", narrow), ("2", wide)):
        terminal = Terminal(["5"], game_env(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH=width))
        play_at_prompts(terminal, MOVES.split())
        status = terminal.finish()
        check("HEXGAME_AMBIGUOUS_WIDTH=%s: no probe, the game as set" % width,
              terminal.output == expected and PROBE_REQUEST not in terminal.output,
              first_difference(expected, terminal.output))


def check_replies_never_moves():
    """An xterm with no locale is in 8-bit mode: each 9A byte the game writes
    (in "：", EF BC 9A) asks it who it is, and its answer lands in front of
    the move typed next. A whole game must be played as through a pipe."""
    moves = [b"1a", b"2c", b"3c", b"4b", b"3d", b"4e"]
    sjis = piped_game(b"".join(m + b"\n" for m in moves))
    narrow = terminal_text(sjis, True).encode("utf-8")
    for name, reply in (("7-bit answers", IDENTITY), ("8-bit answers", IDENTITY_8BIT)):
        def identify(terminal, new, reply=reply):
            for _ in range(new.count(b"\x9a")):
                terminal.type(reply)
        terminal = AnsweringTerminal(["5"], game_env(LC_ALL="C"), ambiguous=1,
                                     on_output=identify)
        played = play_at_prompts(terminal, moves)
        status = terminal.finish()
        game = after_probe(terminal.output)
        check("an 8-bit xterm, %s: every move is played to the end" % name,
              played and game == narrow and status == 1,
              "status %s; %s" % (status, first_difference(narrow, game)))


def check_typed_before_the_game():
    """Moves typed before the game started, echoed by the terminal then (as
    in xterm -e sh -c 'sleep 2; exec hexgame 5'): each prompt's line is
    ended by the game once its move is read, so the next picture starts on a
    line of its own. With the width set (no question) and with the question
    (the probe reads the moves ahead)."""
    moves = [b"3c", b"-1a"]
    sjis = piped_game(b"3c\n-1a\n")
    go = os.path.join(WORK, "go")
    for name, settings, expected in (
            ("no question", dict(HEXGAME_AMBIGUOUS_WIDTH="2"), terminal_text(sjis, False)),
            ("with the question", dict(), terminal_text(sjis, True))):
        if os.path.exists(go):
            os.remove(go)
        waiting = "while [ ! -e %s ]; do sleep 0.05; done; exec %s 5" % (go, GAME)
        terminal = AnsweringTerminal(["-c", waiting], game_env(LC_ALL="C.UTF-8", **settings),
                                     ambiguous=1, echo=True, program="/bin/sh")
        terminal.type(b"3c\n-1a\n")
        terminal.read_until(b"-1a\r\n", 10)  # echoed: both wait for the game
        with open(go, "w"):
            pass
        status = terminal.finish()
        want = b"3c\r\n-1a\r\n" + prompts_ended(expected.encode("utf-8"))
        game = terminal.output
        if name == "with the question":
            m = ERASE.search(game)
            game = game[:game.find(PROBE_REQUEST)] + game[m.end():] if m else game
        check("moves typed before the game, %s: each prompt's line ended" % name,
              game == want and status == 1, "status %s; %s" % (status, first_difference(want, game)))


def check_late_answer_not_shown():
    """A terminal that shows ambiguous characters two columns wide answers
    0.8 s late, with echo on as a real terminal has it: nothing of its answer
    is shown, and nothing is padded."""
    moves = [b"3c", b"-1a"]
    sjis = piped_game(b"3c\n-1a\n")
    wide = with_echo(terminal_text(sjis, False).encode("utf-8"), moves)
    terminal = AnsweringTerminal(["5"], game_env(LC_ALL="C.UTF-8"), ambiguous=2, delay=0.8,
                                 echo=True)
    play_at_prompts(terminal, moves)
    status = terminal.finish()
    game = after_probe(terminal.output)
    check("an answer 0.8 s late: never echoed, the width right",
          game == wide and b"^[" not in terminal.output and status == 1,
          first_difference(wide, game))
    check("an answer 0.8 s late: echo and line editing off while the game waits",
          terminal.quiet_while_asked and all(terminal.quiet_while_asked),
          repr(terminal.quiet_while_asked))


def check_notice_in_one_write():
    """The narrow-terminal notice reaches a UTF-8 terminal in one write."""
    strace = shutil.which("strace")
    if not strace:
        print("note: strace is not installed; the notice's writes are not counted")
        return
    log = os.path.join(WORK, "notice.strace")
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 60, 0, 0))
    with open(os.devnull, "rb") as nothing:
        # LeakSanitizer cannot work under strace and says so on standard
        # error; a sanitizer build leaves it out here.
        subprocess.run([strace, "-e", "trace=write", "-o", log, GAME, "26"],
                       env=game_env(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH="2",
                                    ASAN_OPTIONS="detect_leaks=0:exitcode=86"),
                       stdin=nothing, stdout=slave, stderr=slave, timeout=60)
    os.close(slave)
    os.close(master)
    with open(log) as f:
        writes = [line for line in f if line.startswith("write(2,")]
    check("the narrow-terminal notice goes out in one write", len(writes) == 1,
          "%d writes to standard error:\n%s" % (len(writes), "".join(writes[:5])))


# A small job-control shell, the session leader of the terminal: it starts
# the game in a process group of its own, in the foreground or the
# background, and when the game stops (Ctrl-Z, or a background process
# touching the terminal's modes) writes to its standard error whether the
# terminal was in line mode then, and lets the game go on in the foreground.
JOB_SHELL = r"""
import os, signal, sys, termios
where, game = sys.argv[1], sys.argv[2:]
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
ready_r, ready_w = os.pipe()
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    os.close(ready_w)
    os.read(ready_r, 1)
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(game[0], game)
os.setpgid(child, child)
tty = os.open("/dev/tty", os.O_RDWR)
if where == "foreground":
    os.tcsetpgrp(tty, child)
os.write(ready_w, b"x")
while True:
    _, status = os.waitpid(child, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        canonical = bool(termios.tcgetattr(tty)[3] & termios.ICANON)
        sys.stderr.write("stopped by %d, line mode %s\n" % (os.WSTOPSIG(status), canonical))
        sys.stderr.flush()
        os.tcsetpgrp(tty, child)
        os.killpg(child, signal.SIGCONT)
        continue
    os.tcsetpgrp(tty, os.getpgrp())
    sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
"""


class JobTerminal(AnsweringTerminal):
    """The game under JOB_SHELL, in the foreground or the background."""

    def __init__(self, args, env, where, **kwargs):
        AnsweringTerminal.__init__(self, ["-c", JOB_SHELL, where, GAME] + args, env,
                                   stderr_pipe=True, program=sys.executable, **kwargs)


def check_job_control():
    sjis = piped_game()
    narrow = terminal_text(sjis, True).encode("utf-8")
    # Ctrl-Z while the game waits for the answer: the game stops only once
    # the terminal is back in line mode with echo, and plays on after.
    terminal = JobTerminal(["5"], game_env(LC_ALL="C.UTF-8"), "foreground", ambiguous=1,
                           delay=0.5)
    terminal.read_until(PROBE_REQUEST, 5)
    terminal.type(b"\x1a")
    play_at_prompts(terminal, MOVES.split())
    status = terminal.finish()
    stops = terminal.stderr.decode("latin-1")
    check("Ctrl-Z during the question: the game stops after the terminal's modes are back",
          "stopped by %d, line mode True" % signal.SIGTSTP in stops and "False" not in stops
          and status == 1, "status %s; %s" % (status, stops))
    check("Ctrl-Z during the question: the game plays on", after_probe(terminal.output) == narrow,
          first_difference(narrow, after_probe(terminal.output)))

    # A game started in the background does not touch the terminal's modes
    # (it would be stopped for it) and asks nothing.
    moves_file = os.path.join(WORK, "moves")
    with open(moves_file, "wb") as f:
        f.write(MOVES)
    terminal = JobTerminal(["5"], game_env(LC_ALL="C.UTF-8"), "background", ambiguous=2,
                           stdin_path=moves_file)
    status = terminal.finish()
    check("a game in the background: no question, never stopped, one column",
          status == 1 and not terminal.stderr and terminal.output == narrow,
          "status %s, %r; %s" % (status, terminal.stderr, first_difference(narrow, terminal.output)))


def check_many_keys_before_the_answer():
    """More keys typed during the question than it reads: what it leaves in
    the terminal is still read by the game (restoring the modes throws no
    input away)."""
    junk = b"x" * 5000 + b"\n"
    sjis = piped_game(junk + MOVES)
    narrow = terminal_text(sjis, True).encode("utf-8")
    terminal = AnsweringTerminal(["5"], game_env(LC_ALL="C.UTF-8"), answers=False)
    terminal.read_until(PROBE_REQUEST, 5)
    terminal.type(junk + MOVES)
    status = terminal.finish(10)
    # Whether a prompt's line is ended depends on how much of the long line
    # the terminal had passed on when the prompt came: not checked here.
    game = after_probe(terminal.output).replace(PROMPT_END + b"\r\n", PROMPT_END)
    check("keys beyond what the question reads are kept", status == 1 and game == narrow,
          "status %s; %s" % (status, first_difference(narrow, game)))


def built_locale(name, source, charmap):
    """A locale built here into WORK/locale, or None."""
    if not shutil.which("localedef") or not os.path.exists("/usr/share/i18n/locales/" + source):
        return None
    path = os.path.join(WORK, "locale")
    os.makedirs(path, exist_ok=True)
    subprocess.run(["localedef", "-c", "-i", source, "-f", charmap, os.path.join(path, name)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path if os.path.exists(os.path.join(path, name, "LC_CTYPE")) else None


def check_locales():
    """A locale whose set cannot hold the texts gets UTF-8; a Shift_JIS one
    gets the bytes unchanged, with the blanks after ambiguous characters
    where the terminal shows them one column wide."""
    sjis = piped_game()
    for name, source, charmap, width, want in (
            ("en_US.ISO-8859-1", "en_US", "ISO-8859-1", "2",
             terminal_text(sjis, False).encode("utf-8")),
            ("ja_JP.SJIS", "ja_JP", "SHIFT_JIS", "1",
             terminal_text(sjis, True).replace("\u301c", "\uff5e").encode("cp932")),
            ("ja_JP.SJIS", "ja_JP", "SHIFT_JIS", "2", sjis.replace(b"\n", b"\r\n"))):
        path = built_locale(name, source, charmap)
        if path is None:
            print("note: the locale %s could not be built; not checked" % name)
            continue
        terminal = Terminal(["5"], game_env(LOCPATH=path, LC_ALL=name,
                                            HEXGAME_AMBIGUOUS_WIDTH=width))
        play_at_prompts(terminal, MOVES.split(),
                        prompt_end=PROMPT_END if charmap != "SHIFT_JIS" else "）：".encode("cp932"))
        status = terminal.finish()
        check("%s, %s columns: the game as that terminal shows it" % (name, width),
              status == 1 and terminal.output == want, first_difference(want, terminal.output))


def check_narrow_notice():
    notice = "端末の幅は %d 桁ですが、この盤には %d 桁が必要です。\n"
    # The widest line counts, not only the picture: on a small board the
    # message of a seat that gives up, "○（human）が（１,Ａ）で降参したので
    # ☆（kestrel）の勝！", 56 columns (55 with falcon), is wider than the
    # picture (22 columns for size 5) and the move prompt with a move (46).
    cases = [
        # arguments, columns, expected notice (None: none)
        ("26", 84, notice % (84, 85)),
        ("26", 85, None),
        ("5", 21, notice % (21, 56)),
        ("5", 55, notice % (55, 56)),
        ("5", 56, None),
        ("--opponent=falcon 9", 40, notice % (40, 55)),
        ("--opponent=falcon 9", 55, None),
        ("3", 200, None),
    ]
    for size, columns, expected in cases:
        terminal = Terminal(size.split(), game_env(LC_ALL="C.UTF-8", HEXGAME_AMBIGUOUS_WIDTH="2"),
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
    check_replies_never_moves()
    check_late_answer_not_shown()
    check_typed_before_the_game()
    check_job_control()
    check_many_keys_before_the_answer()
    check_locales()
    check_narrow_notice()
    check_notice_in_one_write()
    print("%d passed, %d failed" % (passes, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
