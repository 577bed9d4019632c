#!/usr/bin/env python3
"""Writes cp932_widths.txt: every double-byte character of code page 932
with the East Asian Width of its Unicode character, one a line:
"LEAD_TRAIL_HEX WIDTH UNICODE_HEX", such as "819B A 25CB" for the white
circle. The code page's table and the widths are Python's own (the cp932
codec and unicodedata), independent of the C library the game converts
with. The terminal boundary's test reads the file and requires the game's
table of ambiguous characters to agree with it on every line.

Usage: cp932_widths.py [--check]   (--check compares instead of writing;
exit status 1 when the file differs)
"""
import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
PATH = os.path.join(HERE, "cp932_widths.txt")


def lines():
    out = ["# Double-byte characters of code page 932 and the East Asian Width of",
           "# their Unicode characters (Unicode %s), written by cp932_widths.py."
           % unicodedata.unidata_version]
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                ch = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            out.append("%02X%02X %s %04X" % (lead, trail, unicodedata.east_asian_width(ch), ord(ch)))
    return "\n".join(out) + "\n"


def main():
    text = lines()
    if sys.argv[1:] == ["--check"]:
        with open(PATH) as f:
            same = f.read() == text
        print("cp932_widths.txt is %s" % ("up to date" if same else "NOT what the generator writes"))
        return 0 if same else 1
    with open(PATH, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
