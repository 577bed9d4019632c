#!/usr/bin/env python3
"""The claims of the documents that a command can check.

- Every option `--help` prints is in the manual page (doc/hexgame.6), and
  every option the manual page names is in `--help`.
- Every command doc/protocol.md names in its table of commands is one the
  engine knows: `known_command NAME` answers `= true`.
- The README's install line asks only for packages that .ci/run installs,
  and its test command is, step by step, what .ci/run runs (which adds
  warnings as errors).
- doc/protocol.md's example of `hexgui-analyze_commands` is the engine's
  answer, line for line.
- Every section a document points to by its title ("Running it" above,
  "Game records" in doc/protocol.md, the README's "...") is a heading there.
- doc/testing.md's figure for the executable's zero-filled data is this
  build's, to a tenth (where `size` is there; the sanitizers' builds, whose
  data is larger, are left out).

Usage: doc_claims.py HEXGAME SOURCE_DIR
Exit status 0 when every claim holds, 1 otherwise.
"""
import os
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

# --- The example of hexgui-analyze_commands against the engine --------------
example = re.search(r"`hexgui-analyze_commands` lists.*?\n```\n(.*?)```", protocol, re.S)
check(example is not None, "doc/protocol.md shows hexgui-analyze_commands' answer")
if example:
    answer = subprocess.run([GAME, "--htp"], input=b"hexgui-analyze_commands\nquit\n", capture_output=True,
                            timeout=30).stdout.decode("ascii").split("\n\n")[0]
    listed = answer[2:].split("\n") if answer.startswith("= ") else []
    check(example.group(1).splitlines() == listed,
          "doc/protocol.md's example of hexgui-analyze_commands is the engine's answer (the engine: %s)" % listed)

# --- Sections named by their titles -------------------------------------------
documents = ["README.md"] + ["doc/" + name for name in
                             ("falcon.md", "layout.md", "packaging.md", "playing.md", "protocol.md",
                              "testing.md", "windows.md")]
texts = {name: read(name) for name in documents}


def headings(text):
    """The titles of a document's sections: its headings, and the bold words
    that lead a paragraph (**Hint.**)."""
    titles = {re.sub(r"^#+\s*", "", line).strip() for line in text.splitlines() if line.startswith("#")}
    titles |= set(re.findall(r"^\*\*([^*]+?)\.?\*\*", text, re.M))
    return titles


references = 0
for name, text in texts.items():
    flat = re.sub(r"\s+", " ", text)
    pointers = [(title, where) for title, where in
                re.findall(r'"([^"\n]{3,60})" in (?:the )?(README|doc/[a-z]+\.md)\b', flat)]
    pointers += [(title, "README") for title in re.findall(r'README\'s "([^"]{3,60})"', flat)]
    pointers += [(title, name) for title in re.findall(r'"([^"]{3,60})" (?:above|below)\b', flat)]
    for title, where in pointers:
        target = "README.md" if where == "README" else where
        references += 1
        check(target in texts and title in headings(texts[target]),
              f'{name}: "{title}" is a section of {target}')
check(references >= 3, f"the documents point to sections by title ({references})")

# --- The executable's zero-filled data ------------------------------------------
claimed = re.search(r"data and ([0-9]+) of bss", read("doc/testing.md"))
check(claimed is not None, "doc/testing.md gives the executable's bss")
try:
    sizes = subprocess.run(["size", GAME], capture_output=True, timeout=30).stdout.decode("ascii").split("\n")
    bss = int(sizes[1].split()[2]) if len(sizes) > 1 and sizes[1].split() else 0
except (OSError, ValueError, IndexError):
    bss = 0
if claimed and bss and not os.environ.get("HEXGAME_SANITIZED"):
    figure = int(claimed.group(1))
    check(abs(bss - figure) <= figure // 10,
          f"doc/testing.md's bss ({figure}) is this build's ({bss}), to a tenth")

print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
