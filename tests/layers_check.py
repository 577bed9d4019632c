#!/usr/bin/env python3
"""The layers of the sources, checked: every #include "..." of a source
file must name a header of its own layer or of one below it.

    platform < board < falcon < seats < console < protocol < driver

The folders give the layers, except core/, which holds the board (the
board model, connection detection, the course of moves, the swap rule) and
the driver (start-up with the program's entry, the command line, the game's
reset, the turn loop).

    layers_check.py [ROOT]     checks the tree at ROOT (default: this checkout)
    layers_check.py --self-test
                               plants a wrong-way include in a copy of the
                               layout and fails unless the check finds it
"""
import os
import re
import sys
import tempfile

LAYERS = ["platform", "board", "falcon", "seats", "console", "protocol", "driver"]
FOLDERS = {"platform": "platform", "falcon": "falcon", "players": "seats",
           "console": "console", "protocol": "protocol"}
DRIVER_FILES = {"main", "options", "review", "startup", "turn_loop", "game_state", "continued_game"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    """The layer of a source path relative to the root, None outside them."""
    parts = path.replace(os.sep, "/").split("/")
    if len(parts) != 2:
        return None
    folder, name = parts
    stem = name.rsplit(".", 1)[0]
    if folder == "core":
        return "driver" if stem in DRIVER_FILES else "board"
    return FOLDERS.get(folder)


def wrong_way_includes(root):
    """Every include that runs up the layers, as text lines."""
    found = []
    for folder in ["core"] + sorted(FOLDERS):
        directory = os.path.join(root, folder)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if not name.endswith((".cpp", ".h")):
                continue
            source = f"{folder}/{name}"
            own = layer_of(source)
            with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                other = layer_of(included)
                if other is not None and LAYERS.index(other) > LAYERS.index(own):
                    found.append(f"{source} ({own}) includes {included} ({other})")
    return found


def self_test():
    """A copy of two files of the layout, one with an include that runs up."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "core"))
        os.makedirs(os.path.join(root, "players"))
        with open(os.path.join(root, "players", "roster.h"), "w") as f:
            f.write('#include "core/board.h"\n')
        with open(os.path.join(root, "core", "board.cpp"), "w") as f:
            f.write('#include "core/board.h"\n')
        clean = wrong_way_includes(root)
        with open(os.path.join(root, "core", "board.cpp"), "a") as f:
            f.write('#include "players/roster.h"\n')
        planted = wrong_way_includes(root)
    if clean:
        print("self-test: a clean layout was refused:", clean)
        return 1
    if planted != ["core/board.cpp (board) includes players/roster.h (seats)"]:
        print("self-test: the planted include was not found:", planted)
        return 1
    print("self-test: the planted wrong-way include was found")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = wrong_way_includes(root)
    for line in found:
        print("against the layers:", line)
    if found:
        return 1
    print("every include runs down the layers:", " < ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
