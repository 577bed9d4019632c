"""Trains falcon's network on self-play games (bench/selfplay.cpp):
the policy on the search's visit shares (cross-entropy over the empty cells),
the value on the game's result for the side to move (logistic loss). Every
tenth game is held out and its losses are printed after each epoch. Each
batch comes from one board size; each position is turned by a half turn at
random (Hex's other symmetry; the transposition with colours exchanged is
already the canonical view).

    python3 train/train.py --out train/net.pt train/data/selfplay-r1.txt.gz

A later round may start from the last round's weights (--init).
"""

import argparse
import random
import time

import numpy as np
import torch
import torch.nn.functional as F

import hexnet


def tensors(samples):
    x = torch.from_numpy(np.stack([hexnet.planes(b) for b, _, _ in samples]))
    p = torch.from_numpy(np.stack([t for _, t, _ in samples]))
    v = torch.tensor([z for _, _, z in samples], dtype=torch.float32)
    return x, p, v


def buckets(samples):
    by_size = {}
    for s in samples:
        by_size.setdefault(s[0].shape[0], []).append(s)
    return {n: tensors(group) for n, group in sorted(by_size.items())}


def losses(net, x, p, v):
    logits, value = net(x)
    empty = x[:, 2, 1:-1, 1:-1] > 0
    logits = logits.masked_fill(~empty, -1e9).flatten(1)
    logp = F.log_softmax(logits, dim=1)
    policy_loss = -(p.flatten(1) * logp).sum(dim=1).mean()
    value_loss = F.binary_cross_entropy_with_logits(value, v)
    top = (logits.argmax(dim=1) == p.flatten(1).argmax(dim=1)).float().mean()
    return policy_loss, value_loss, top


def half_turn(x, p):
    return torch.flip(x, dims=(2, 3)), torch.flip(p, dims=(1, 2))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("data", nargs="+")
    ap.add_argument("--out", required=True)
    ap.add_argument("--epochs", type=int, default=10)
    ap.add_argument("--batch", type=int, default=128)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--keep-best", action="store_true",
                    help="write the weights of the epoch with the lowest held-out loss (policy plus value), "
                    "not the last epoch's")
    ap.add_argument("--width", type=int, default=hexnet.WIDTH, help="channels (a shape to try)")
    ap.add_argument("--blocks", type=int, default=hexnet.BLOCKS, help="residual blocks (a shape to try)")
    ap.add_argument("--init", help="start from these weights (a model file of this script, or an exported "
                    "falcon/network_weights.cpp) instead of random ones")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    random.seed(args.seed)

    games = []
    for path in args.data:
        games += hexnet.read_games(path)
    train_games = [g for k, g in enumerate(games) if k % 10 != 9]
    held_games = [g for k, g in enumerate(games) if k % 10 == 9]
    train = buckets(hexnet.samples(train_games))
    held = buckets(hexnet.samples(held_games))
    print("%d games, %d training positions, %d held out" %
          (len(games), sum(len(t[2]) for t in train.values()), sum(len(t[2]) for t in held.values())))

    if args.init is None:
        net = hexnet.HexNet(args.width, args.blocks)
    elif args.init.endswith(".cpp"):
        net = hexnet.load_exported(args.init)
    else:
        net = hexnet.HexNet()
        net.load_state_dict(torch.load(args.init))
    steps_per_epoch = sum((len(t[2]) + args.batch - 1) // args.batch for t in train.values())
    opt = torch.optim.AdamW(net.parameters(), lr=args.lr, weight_decay=1e-4)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=args.lr, total_steps=args.epochs * steps_per_epoch)
    start = time.time()
    best = None  # (held-out loss, epoch) of the weights kept with --keep-best
    for epoch in range(args.epochs):
        net.train()
        batches = []
        for n, (x, p, v) in train.items():
            order = torch.randperm(len(v))
            for k in range(0, len(v), args.batch):
                batches.append((n, order[k:k + args.batch]))
        random.shuffle(batches)
        for n, idx in batches:
            x, p, v = train[n]
            xb, pb, vb = x[idx], p[idx], v[idx]
            if random.random() < 0.5:
                xb, pb = half_turn(xb, pb)
            pl, vl, _ = losses(net, xb, pb, vb)
            opt.zero_grad()
            (pl + vl).backward()
            opt.step()
            sched.step()
        net.eval()
        total = [0.0, 0.0, 0.0]
        count = 0
        with torch.no_grad():
            for n, (x, p, v) in held.items():
                for k in range(0, len(v), 512):
                    pl, vl, top = losses(net, x[k:k + 512], p[k:k + 512], v[k:k + 512])
                    m = len(v[k:k + 512])
                    total = [total[0] + pl.item() * m, total[1] + vl.item() * m, total[2] + top.item() * m]
                    count += m
        if count == 0:
            print("epoch %d  %.0f s  (no game held out)" % (epoch + 1, time.time() - start), flush=True)
            continue
        print("epoch %d  %.0f s  held out: policy %.3f  value %.3f  top move %.1f %%" %
              (epoch + 1, time.time() - start, total[0] / count, total[1] / count, 100 * total[2] / count),
              flush=True)
        loss = (total[0] + total[1]) / count
        if args.keep_best and (best is None or loss < best[0]):
            best = (loss, epoch + 1)
            torch.save(net.state_dict(), args.out)
    if best is not None:
        print("kept the weights of epoch %d (held-out loss %.3f)" % (best[1], best[0]), flush=True)
    else:
        torch.save(net.state_dict(), args.out)


if __name__ == "__main__":
    main()
