"""falcon's policy and value network in PyTorch: the same computation as
falcon/network.cpp (which says what it is), the input planes, and the reader
of the self-play games of bench/selfplay.cpp."""

import gzip

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

PLANES = 4
WIDTH = 32
BLOCKS = 6
VALUE_HIDDEN = 32
# The taps of a hex convolution, (row, column) offsets in the weights' order.
TAPS = [(-1, -1), (-1, 0), (0, -1), (0, 0), (0, 1), (1, 0), (1, 1)]


class HexConv(nn.Conv2d):
    """A 3 x 3 convolution without the up-right and down-left corners: the
    cell and its six neighbours."""

    def __init__(self, cin, cout):
        super().__init__(cin, cout, 3, padding=1)
        mask = torch.zeros(1, 1, 3, 3)
        for dr, dc in TAPS:
            mask[0, 0, dr + 1, dc + 1] = 1
        self.register_buffer("mask", mask)
        with torch.no_grad():
            # He initialisation over the seven taps actually used.
            self.weight.normal_(0, (2.0 / (cin * len(TAPS))) ** 0.5)
            self.bias.zero_()

    def forward(self, x):
        return F.conv2d(x, self.weight * self.mask, self.bias, padding=1)


class HexNet(nn.Module):
    """The network; a width and blocks other than falcon/network.h's are
    for trying other shapes (the program's inference has the header's)."""

    def __init__(self, width=WIDTH, blocks=BLOCKS):
        super().__init__()
        self.blocks = blocks
        self.input = HexConv(PLANES, width)
        self.convs = nn.ModuleList(HexConv(width, width) for _ in range(2 * blocks))
        with torch.no_grad():
            # Each block starts near the identity.
            for k in range(1, 2 * blocks, 2):
                self.convs[k].weight.mul_(0.1)
        self.policy = nn.Conv2d(width, 1, 1)
        self.hidden = nn.Linear(width, VALUE_HIDDEN)
        self.value = nn.Linear(VALUE_HIDDEN, 1)

    def forward(self, x):
        """x: [batch, PLANES, N + 2, N + 2]. Returns the policy's logits over
        the N x N cells [batch, N, N] (every cell, occupied ones included)
        and the value's logit [batch]."""
        y = F.relu(self.input(x))
        for b in range(self.blocks):
            z = F.relu(self.convs[2 * b](y))
            y = F.relu(self.convs[2 * b + 1](z) + y)
        inner = y[:, :, 1:-1, 1:-1]
        logits = self.policy(inner)[:, 0]
        hidden = F.relu(self.hidden(inner.mean(dim=(2, 3))))
        return logits, self.value(hidden)[:, 0]


def canonical(board, to_move):
    """The board (N x N of 0, 1, 2, row 0 at side 2's first edge, column 0 at
    side 1's) as the side to move sees it: itself side 1."""
    if to_move == 1:
        return board
    t = board.T.copy()
    swapped = t.copy()
    swapped[t == 1] = 2
    swapped[t == 2] = 1
    return swapped


def planes(board):
    """The input planes of a canonical board: float32 [PLANES, N + 2, N + 2]."""
    n = board.shape[0]
    x = np.zeros((PLANES, n + 2, n + 2), dtype=np.float32)
    x[0, 1:-1, 1:-1] = board == 1
    x[0, 1:-1, 0] = 1
    x[0, 1:-1, -1] = 1
    x[1, 1:-1, 1:-1] = board == 2
    x[1, 0, 1:-1] = 1
    x[1, -1, 1:-1] = 1
    x[2, 1:-1, 1:-1] = board == 0
    x[3] = 1
    return x


def evaluate(net, board, to_move):
    """The policy (N x N, 0 on occupied cells, in the board's own
    orientation) and the value of one position, as falcon/network.cpp
    answers them."""
    c = canonical(board, to_move)
    with torch.no_grad():
        logits, value = net(torch.from_numpy(planes(c))[None])
    logits = logits[0].double().numpy()
    empty = c == 0
    p = np.zeros_like(logits)
    if empty.any():
        e = np.exp(logits[empty] - logits[empty].max())
        p[empty] = e / e.sum()
    if to_move == 2:
        p = p.T
    return p, float(torch.sigmoid(value[0]))


def read_games(path):
    """The games of a self-play file (plain or gzip): a list of (size,
    winner, moves), each move (cell, {cell: visits}) with an empty dict for
    the random opening."""
    opener = gzip.open if path.endswith(".gz") else open
    games = []
    with opener(path, "rt") as f:
        game = None
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "game":
                game = (int(words[1]), int(words[2]), [])
                games.append(game)
            elif words[0] == "o":
                game[2].append((int(words[1]), {}))
            elif words[0] == "m":
                visits = {}
                for w in words[2:]:
                    c, v = w.split(":")
                    visits[int(c)] = int(v)
                game[2].append((int(words[1]), visits))
    return games


def samples(games):
    """Every searched position of the games, canonical: (board, policy
    target N x N summing to 1, value target 1 for a win of the side to
    move)."""
    out = []
    for n, winner, moves in games:
        board = np.zeros((n, n), dtype=np.int8)
        to_move = 1
        for cell, visits in moves:
            total = sum(visits.values())
            if total > 0:
                target = np.zeros((n, n), dtype=np.float32)
                for c, v in visits.items():
                    target[c // n, c % n] = v / total
                if to_move == 2:
                    target = target.T.copy()
                out.append((canonical(board, to_move).copy(), target, 1.0 if winner == to_move else 0.0))
            board[cell // n, cell % n] = to_move
            to_move = 3 - to_move
    return out


def load_exported(path="falcon/network_weights.cpp"):
    """A network with the weights of an exported file (train/export.py's
    falcon/network_weights.cpp), exactly: the committed weights are all a
    later round or a benchmark needs."""
    import re
    with open(path) as f:
        text = f.read()
    body = text[text.index("{") + 1:text.rindex("}")]
    values = [float.fromhex(v[:-1]) if v.startswith(("0x", "-0x")) else float(v[:-1])
              for v in re.findall(r"-?0x[0-9a-f.]+p[-+]?\d+f|-?\d+\.\d+f", body)]
    net = HexNet()
    flat = torch.tensor(values, dtype=torch.float32)
    k = 0

    def take(count):
        nonlocal k
        out = flat[k:k + count]
        k += count
        return out

    def conv(layer):
        cin, cout = layer.weight.shape[1], layer.weight.shape[0]
        w = torch.zeros_like(layer.weight)
        for dr, dc in TAPS:
            w[:, :, dr + 1, dc + 1] = take(cin * cout).reshape(cin, cout).T
        layer.weight.data.copy_(w)
        layer.bias.data.copy_(take(cout))

    conv(net.input)
    for layer in net.convs:
        conv(layer)
    net.policy.weight.data.copy_(take(WIDTH).reshape(1, WIDTH, 1, 1))
    net.policy.bias.data.copy_(take(1))
    net.hidden.weight.data.copy_(take(WIDTH * VALUE_HIDDEN).reshape(WIDTH, VALUE_HIDDEN).T)
    net.hidden.bias.data.copy_(take(VALUE_HIDDEN))
    net.value.weight.data.copy_(take(VALUE_HIDDEN).reshape(1, VALUE_HIDDEN))
    net.value.bias.data.copy_(take(1))
    if k != len(values):
        raise ValueError("%s holds %d weights, the network %d" % (path, len(values), k))
    net.eval()
    return net
