"""Evaluations a second of falcon's network in PyTorch on the CPU, batch 1,
one thread, with the weights of a trained model: beside falcon_network_bench
(bench/network_bench.cpp), which times the program's own inference on the
same sizes. Times the network and the softmax over the empty cells of one
position (a third of its cells taken), the input planes made beforehand.
The weights: the program's own (falcon/network_weights.cpp), or a trained
model's with --model.

    python3 train/bench_torch.py [--model net.pt] [--seconds 2] [sizes...]
"""

import argparse
import time

import numpy as np
import torch

import hexnet


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--model", help="a state dict of train.py; default the weights built into the program")
    ap.add_argument("--seconds", type=float, default=2.0)
    ap.add_argument("sizes", nargs="*", type=int, default=[9, 11, 13, 19, 26])
    args = ap.parse_args()
    torch.set_num_threads(1)
    if args.model:
        net = hexnet.HexNet()
        net.load_state_dict(torch.load(args.model))
        net.eval()
    else:
        net = hexnet.load_exported()
    rng = np.random.default_rng(1)
    print("size  evaluations/s  us/evaluation")
    for n in args.sizes:
        board = np.zeros((n, n), dtype=np.int8)
        for k, c in enumerate(rng.permutation(n * n)[: n * n // 3]):
            board[c // n, c % n] = 1 + k % 2
        x = torch.from_numpy(hexnet.planes(board))[None]
        empty = torch.from_numpy(board == 0)[None]
        count = 0
        with torch.inference_mode():
            start = time.perf_counter()
            while True:
                for _ in range(16):
                    logits, value = net(x)
                    torch.softmax(logits.masked_fill(~empty, -1e9).flatten(1), dim=1)
                    torch.sigmoid(value)
                    count += 1
                elapsed = time.perf_counter() - start
                if elapsed >= args.seconds:
                    break
        print("%4d  %13.0f  %13.1f" % (n, count / elapsed, 1e6 * elapsed / count))


if __name__ == "__main__":
    main()
