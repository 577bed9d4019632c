"""Joins the parts of one self-play run (falcon_selfplay --jobs K --job I,
I = 0..K-1, given in that order) into the order of one process: game g from
part g % K. Writes to standard output; the parts' comment lines first.

A run stopped before its end leaves each part with the games it finished and
maybe one cut short: a game with fewer move lines than its header counts
ends its part. The parts of a stopped run may have finished different
numbers of games (a part of the larger boards fewer): every whole game is
kept, in the run's order, so the output is the games the run finished, each
one whole (each is repeatable by the seed on its header line)."""

import sys


def games(path):
    comments, out = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                comments.append(line)
            elif line.startswith("game "):
                out.append([line])
            elif out:
                out[-1].append(line)
    whole = []
    for game in out:
        if len(game) - 1 != int(game[0].split()[5]) or not game[-1].endswith("\n"):
            break  # cut short: the run stopped while it was written
        whole.append(game)
    return comments, whole


def main():
    parts = [games(p) for p in sys.argv[1:]]
    for comments, _ in parts:
        sys.stdout.writelines(comments)
    longest = max(len(part) for _, part in parts)
    for index in range(longest):
        for _, part in parts:
            if index < len(part):
                sys.stdout.writelines(part[index])


if __name__ == "__main__":
    main()
