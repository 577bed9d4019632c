"""Joins the parts of one self-play run (falcon_selfplay --jobs K --job I,
I = 0..K-1, given in that order) into the order of one process: game g from
part g % K. Writes to standard output; the parts' comment lines first."""

import sys


def games(path):
    comments, out = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                comments.append(line)
            elif line.startswith("game "):
                out.append([line])
            else:
                out[-1].append(line)
    return comments, out


def main():
    parts = [games(p) for p in sys.argv[1:]]
    for comments, _ in parts:
        sys.stdout.writelines(comments)
    k = 0
    while True:
        part = parts[k % len(parts)][1]
        index = k // len(parts)
        if index >= len(part):
            break
        sys.stdout.writelines(part[index])
        k += 1


if __name__ == "__main__":
    main()
