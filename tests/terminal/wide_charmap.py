#!/usr/bin/env python3
"""Writes a copy of the C library's UTF-8 character map in which every
character of ambiguous East Asian width is two columns wide.

tmux takes character widths from the C library, which counts the ambiguous
ones (among them the game's circles and stars) one column wide, as a Western
terminal does. Terminals set up for East Asian text show them two columns
wide, as a Shift_JIS console does; a locale built from this map makes tmux do
the same, so that the game is seen in both kinds of terminal.

Usage: wide_charmap.py SOURCE.gz OUTPUT
"""
import gzip
import re
import sys
import unicodedata

# Categories that have no width of their own or no glyph at all.
NO_WIDTH = {"Mn", "Me", "Cf", "Cc", "Co", "Cs", "Cn"}
CODE = re.compile(r"<U([0-9A-F]+)>(?:\.\.\.<U([0-9A-F]+)>)?\s")


def main(source, output):
    with gzip.open(source, "rt", encoding="ascii") as f:
        lines = f.read().splitlines()
    start = lines.index("WIDTH")
    end = lines.index("END WIDTH")
    listed = []
    for line in lines[start + 1:end]:
        m = CODE.match(line)
        if m:
            first = int(m.group(1), 16)
            listed.append((first, int(m.group(2) or m.group(1), 16)))
    mapped = set()
    for line in lines[:start]:
        m = CODE.match(line)
        if m and not m.group(2):
            mapped.add(int(m.group(1), 16))

    def already_listed(cp):
        return any(a <= cp <= b for a, b in listed)

    wide = [cp for cp in sorted(mapped)
            if unicodedata.east_asian_width(chr(cp)) == "A"
            and unicodedata.category(chr(cp)) not in NO_WIDTH
            and not already_listed(cp)]
    # The circle every board is drawn with must be among them.
    if 0x25CB not in wide:
        sys.exit("wide_charmap: U+25CB is not of ambiguous width here")
    extra = ["<U%04X>\t2" % cp if cp <= 0xFFFF else "<U%08X>\t2" % cp for cp in wide]
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(lines[:end] + extra + lines[end:]) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
