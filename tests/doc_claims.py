#!/usr/bin/env python3
"""The claims of the documents that a command can check.

- Every option `--help` prints is in the manual page (doc/hexgame.6), and
  every option the manual page names is in `--help`.
- Every command doc/protocol.md names in its table of commands is one the
  engine knows: `known_command NAME` answers `= true`.
- The README's install line asks only for packages that .ci/run installs,
  and its test command is, step by step, what .ci/run runs (which adds
  warnings as errors).

Usage: doc_claims.py HEXGAME SOURCE_DIR
Exit status 0 when every claim holds, 1 otherwise.
"""
import re
import subprocess
import sys

GAME, SOURCE = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def read(path):
    with open(f"{SOURCE}/{path}", encoding="utf-8") as f:
        return f.read()


# --- Options: --help against the manual page --------------------------------
help_text = subprocess.run([GAME, "--help"], capture_output=True, timeout=30).stdout.decode("cp932")
help_options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", help_text))
page = read("doc/hexgame.6")
# The page writes a hyphen as \- (and sometimes \(hy); its options are the
# words \-\-name.
page_options = {"--" + name.replace("\\-", "-")
                for name in re.findall(r"\\-\\-([a-z](?:[a-z-]|\\-)*)", page)}
check(len(help_options) >= 10, f"--help names options ({len(help_options)})")
check(help_options <= page_options,
      "every option of --help is in the manual page (missing: %s)" % sorted(help_options - page_options))
check(page_options <= help_options,
      "every option of the manual page is in --help (missing: %s)" % sorted(page_options - help_options))

# --- Commands: doc/protocol.md against the engine ---------------------------
protocol = read("doc/protocol.md")
commands = set()
in_commands = False  # within a table headed "| Command |" (other tables list settings)
for line in protocol.splitlines():
    if line.startswith("| Command"):
        in_commands = True
    elif not line.startswith("|"):
        in_commands = False
    # A row of the command table: | `name ARGS`, `other` | answer |
    if in_commands and line.startswith("| `"):
        first_cell = line.split("|")[1]
        commands.update(re.findall(r"`([a-z][a-z0-9_-]*)", first_cell))
check(len(commands) >= 10, f"doc/protocol.md names commands ({len(commands)})")
session = "".join(f"known_command {name}\n" for name in sorted(commands)) + "quit\n"
answers = subprocess.run([GAME, "--htp"], input=session.encode("ascii"), capture_output=True,
                         timeout=30).stdout.decode("ascii").split("\n\n")
for name, answer in zip(sorted(commands), answers):
    check(answer == "= true", f"known_command {name} answers true (got {answer!r})")

# --- The README's commands against .ci/run -----------------------------------
readme = read("README.md")
ci = read(".ci/run")
ci_packages = set(re.findall(r"^want ([a-z0-9.+-]+) ", ci, re.M))
install = re.search(r"^(?:sudo )?apt-get install (.+)$", readme, re.M)
check(install is not None, "the README has an install line")
if install:
    packages = set(install.group(1).split())
    check(packages <= ci_packages,
          "every package of the README's install line is one .ci/run installs (not: %s)"
          % sorted(packages - ci_packages))
test = re.search(r"^(cmake -S \. -B build .*ctest .*)$", readme, re.M)
check(test is not None, "the README has a test command")
if test:
    ci_lines = [line.strip() for line in ci.splitlines()]
    for step in test.group(1).split(" && "):
        # .ci/run's configure step adds warnings as errors.
        ci_step = step + " -DHEXGAME_WERROR=ON" if step.startswith("cmake -S") else step
        check(ci_step in ci_lines, f"the README's step `{step}` is one .ci/run runs")
check("\n./play\n" in readme, "the README starts the game with ./play")

print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
