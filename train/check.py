"""PyTorch's side of the equivalence check: the weights built into the
program (falcon/network_weights.cpp, read back exactly) give, in PyTorch,
the outputs of tests/data/network_reference.txt, to 1e-5. With the
GoogleTest falcon_network_tests, which holds the program's inference to the
same file, this ties the program to PyTorch.

    python3 train/check.py [--weights falcon/network_weights.cpp] [--reference tests/data/network_reference.txt]

Exit status 0 when every position agrees.
"""

import argparse
import sys

import numpy as np

import export
import hexnet


def read_reference(path):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip() and not line.startswith("#")]
    out = []
    k = 0
    while k < len(lines):
        _, n, to_move = lines[k]
        n, to_move = int(n), int(to_move)
        board = np.array([[".12".index(ch) for ch in lines[k + 1 + r][0]] for r in range(n)], dtype=np.int8)
        value = float(lines[k + 1 + n][1])
        policy = np.array([[float(x) for x in lines[k + 3 + n + r]] for r in range(n)])
        out.append((board, to_move, value, policy))
        k += 3 + 2 * n
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--weights", default="falcon/network_weights.cpp")
    ap.add_argument("--reference", default="tests/data/network_reference.txt")
    args = ap.parse_args()
    net = hexnet.load_exported(args.weights)
    positions = read_reference(args.reference)
    expected = export.reference_positions()
    bad = 0
    if len(positions) != len(expected):
        print("%d positions in %s, the exporter writes %d" % (len(positions), args.reference, len(expected)))
        bad += 1
    worst = 0.0
    for (board, to_move, value, policy), (want_board, want_side) in zip(positions, expected):
        p, v = hexnet.evaluate(net, board, to_move)
        gap = max(abs(v - value), float(np.abs(p - policy).max()))
        worst = max(worst, gap)
        if gap > 1e-5 or to_move != want_side or not np.array_equal(board, want_board):
            print("size %d, side %d to move: off by %.3g" % (board.shape[0], to_move, gap))
            bad += 1
    print("%d positions, largest difference %.3g: %s" % (len(positions), worst, "ok" if bad == 0 else "FAILED"))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
