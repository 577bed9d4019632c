#!/usr/bin/env python3
"""The pattern table's inputs, checked: the header of falcon/pattern_weights.cpp
names the games it was fitted on (or its successor will be) with their
SHA-256, and the command that writes it. Every file it names must exist with
that digest, every game log in data/patterns/ must be named, the command must
name the same files in the same order, and bench/rebuild_patterns.sh must run
that very command.

    pattern_inputs_check.py [ROOT]     checks the tree at ROOT (default: this checkout)
    pattern_inputs_check.py --self-test

Exit status 0 when it holds, 1 with a line per fault when not.
"""

import hashlib
import os
import re
import shutil
import sys
import tempfile

TABLE = "falcon/pattern_weights.cpp"
SCRIPT = "bench/rebuild_patterns.sh"
DATA = "data/patterns"
HASH_LINE = re.compile(r"^//\s+([0-9a-f]{64})  (\S+)$")
COMMAND_LINE = re.compile(r"^//\s+(\S*pattern_train .*)$")


def header(root):
    """The comment lines at the top of the table."""
    lines = []
    with open(os.path.join(root, TABLE), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("//"):
                break
            lines.append(line.rstrip("\n"))
    return lines


def faults(root):
    """Every way the committed inputs and the header disagree, as text lines."""
    found = []
    lines = header(root)
    if not any("Generated: do not edit" in line for line in lines):
        found.append("%s: no \"Generated: do not edit\" in its header" % TABLE)
    named = []
    for line in lines:
        m = HASH_LINE.match(line)
        if m:
            digest, path = m.groups()
            named.append(path)
            full = os.path.join(root, path)
            if not os.path.isfile(full):
                found.append("%s names %s, which is not there" % (TABLE, path))
                continue
            with open(full, "rb") as f:
                actual = hashlib.sha256(f.read()).hexdigest()
            if actual != digest:
                found.append("%s: SHA-256 %s, the header says %s" % (path, actual, digest))
    if not named:
        found.append("%s names no input with its SHA-256" % TABLE)
    folder = os.path.join(root, DATA)
    logs = sorted(os.path.join(DATA, name) for name in os.listdir(folder)
                  if name.endswith(".log") or name.endswith(".log.gz")) if os.path.isdir(folder) else []
    for path in logs:
        if path not in named:
            found.append("%s is not among the inputs %s names" % (path, TABLE))
    commands = [m.group(1) for m in map(COMMAND_LINE.match, lines) if m]
    if len(commands) != 1:
        found.append("%s: %d command lines in its header, not one" % (TABLE, len(commands)))
    else:
        command = commands[0]
        inputs = [word for word in command.split() if word.startswith(DATA + "/")]
        if inputs != named:
            found.append("the command names %s, the hashes %s" % (inputs, named))
        with open(os.path.join(root, SCRIPT), encoding="utf-8") as f:
            script_lines = [line.strip() for line in f]
        if command not in script_lines:
            found.append("%s does not run the header's command: %s" % (SCRIPT, command))
    return found


def copy_tree(root, into):
    """The files the check reads, copied into a scratch root."""
    for path in (TABLE, SCRIPT):
        os.makedirs(os.path.dirname(os.path.join(into, path)), exist_ok=True)
        shutil.copy(os.path.join(root, path), os.path.join(into, path))
    shutil.copytree(os.path.join(root, DATA), os.path.join(into, DATA))


def self_test(root):
    """The check passes on this tree and fails on a changed log, a new log, a
    command that names other files, and a script that runs another command."""
    if faults(root):
        print("self-test: the check fails on the tree itself")
        return 1
    named = [HASH_LINE.match(line).group(2) for line in header(root) if HASH_LINE.match(line)]

    def changed_log(scratch):
        with open(os.path.join(scratch, named[0]), "ab") as f:
            f.write(b"game=0 moves=a1\n")

    def new_log(scratch):
        with open(os.path.join(scratch, DATA, "extra.log"), "w") as f:
            f.write("game=1 moves=a1,b2\n")

    def command_drops_an_input(scratch):
        path = os.path.join(scratch, TABLE)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(" " + named[-1] + "\n", "\n", 1))

    def script_runs_another_command(scratch):
        path = os.path.join(scratch, SCRIPT)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("--least 10", "--least 20"))

    failed = 0
    for plant in (changed_log, new_log, command_drops_an_input, script_runs_another_command):
        with tempfile.TemporaryDirectory() as scratch:
            copy_tree(root, scratch)
            plant(scratch)
            if not faults(scratch):
                print("self-test: %s not found" % plant.__name__)
                failed = 1
    return failed


def main(argv):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if argv[1:2] == ["--self-test"]:
        return self_test(here)
    root = argv[1] if len(argv) > 1 else here
    found = faults(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
