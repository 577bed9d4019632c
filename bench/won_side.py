#!/usr/bin/env python3
"""How often each engine of a match won the games in which it held the won
side of a decided opening.

Reads the log of bench/htp_match.py (one line a game: its opening, who
played black and who won) and a file of opening values (the
tests/data/openings-NxN.json form: for each first move of black, who wins
with perfect play), and prints, for A and B, the games in which it held
the side the opening's value gives and how many of them it won, with the
openings of the games it threw away.

    python3 bench/won_side.py --log match.log --values tests/data/openings-7x7.json
"""

import argparse
import json
import sys


def read_games(path):
    """The games of a match log: each a dict of its key=value fields."""
    games = []
    with open(path, encoding="utf-8") as log:
        for line in log:
            fields = dict(part.split("=", 1) for part in line.split() if "=" in part)
            if {"opening", "black", "white", "winner"} <= fields.keys():
                games.append(fields)
    return games


def tally(games, values):
    """For each engine: [games held won, of those won, openings thrown away];
    and the openings the values file does not decide."""
    held = {"A": [0, 0, []], "B": [0, 0, []]}
    unknown = []
    for game in games:
        value = values.get(game["opening"])
        if value not in ("black", "white"):
            unknown.append(game["opening"])
            continue
        holder = game[value]
        held[holder][0] += 1
        if game["winner"] == holder:
            held[holder][1] += 1
        else:
            held[holder][2].append(game["opening"])
    return held, unknown


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log", required=True, help="the match's log (htp_match.py --log)")
    parser.add_argument("--values", required=True, help="the openings' values (JSON)")
    args = parser.parse_args(argv)
    with open(args.values, encoding="utf-8") as f:
        values = json.load(f)["values"]
    held, unknown = tally(read_games(args.log), values)
    for engine in ("A", "B"):
        count, won, lost = held[engine]
        line = "%s held the won side in %d games and won %d" % (engine, count, won)
        if lost:
            line += "; threw away " + ",".join(sorted(lost))
        print(line)
    if unknown:
        print("openings without a value: " + ",".join(sorted(set(unknown))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
