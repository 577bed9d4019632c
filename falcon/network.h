// falcon's policy and value network: a small residual convolutional network
// over the board with its frame of edges, which judges a position from the
// side to move's point of view and answers a prior for every empty cell and
// the side to move's chance to win. It is fully convolutional, so one set of
// weights plays every size MIN_SIZE to MAX_SIZE.
//
// The side to move is always seen as side 1, joining the left and right
// edges: when side 2 is to move, the board is transposed and the colours are
// exchanged first (Hex's own symmetry), so one network serves both sides.
//
// The input: on the (N + 2) x (N + 2) grid of the board and its frame, four
// planes: the side to move's stones and edges, the other side's stones and
// edges, the empty cells, and 1 on every cell of the grid (so the frame's
// corners are told from the zeros beyond it). Every convolution is a hex one:
// the cell and its six neighbours (a 3 x 3 kernel without the up-right and
// down-left corners), zero beyond the grid. A first convolution to
// NETWORK_WIDTH channels, NETWORK_BLOCKS residual blocks of two convolutions
// (ReLU between, the block's input added, ReLU after), then two heads:
// - policy: one logit per cell (a 1 x 1 convolution), a softmax over the
//   empty cells of the board;
// - value: the mean of the last channels over the N x N cells, a layer of
//   NETWORK_VALUE_HIDDEN with ReLU, one output, a logistic sigmoid.
// The weights are trained offline (train/README.md) and built into the
// program (falcon/network_weights.cpp); nothing is read at run time.
// Evaluation allocates nothing: the caller gives a scratch struct, one per
// thread.
#ifndef HEXGAME_FALCON_NETWORK_H
#define HEXGAME_FALCON_NETWORK_H

#include "falcon/board.h"

constexpr int NETWORK_PLANES = 4;
constexpr int NETWORK_WIDTH = 32;
constexpr int NETWORK_BLOCKS = 6;
constexpr int NETWORK_VALUE_HIDDEN = 32;
// The taps of a hex convolution: (row, column) offsets of the cell and its
// six neighbours, in this order in the weights.
constexpr int NETWORK_TAPS = 7;

// The weights, one flat array of floats in this order:
//   input convolution  [tap][plane][channel], then its bias [channel];
//   each block's two convolutions  [tap][in channel][out channel], then the
//     bias [channel];
//   policy  [channel] and one bias;
//   value's first layer  [channel][hidden] and its bias [hidden], the second
//     [hidden] and one bias.
constexpr int NETWORK_INPUT_WEIGHTS = NETWORK_TAPS * NETWORK_PLANES * NETWORK_WIDTH + NETWORK_WIDTH;
constexpr int NETWORK_CONV_WEIGHTS = NETWORK_TAPS * NETWORK_WIDTH * NETWORK_WIDTH + NETWORK_WIDTH;
constexpr int NETWORK_POLICY_WEIGHTS = NETWORK_WIDTH + 1;
constexpr int NETWORK_VALUE_WEIGHTS = NETWORK_WIDTH * NETWORK_VALUE_HIDDEN + NETWORK_VALUE_HIDDEN + NETWORK_VALUE_HIDDEN + 1;
constexpr int NETWORK_WEIGHT_COUNT = NETWORK_INPUT_WEIGHTS + 2 * NETWORK_BLOCKS * NETWORK_CONV_WEIGHTS +
                                     NETWORK_POLICY_WEIGHTS + NETWORK_VALUE_WEIGHTS;

// The weights built into the program (falcon/network_weights.cpp, written by
// train/export.py).
extern const float falcon_network_weights[NETWORK_WEIGHT_COUNT];

// The grid the network computes on: the board's frame plus a ring of zeros,
// for the largest board.
constexpr int NETWORK_GRID = BOARD_DIM + 2;
constexpr int NETWORK_GRID_CELLS = NETWORK_GRID * NETWORK_GRID;

// What one evaluation works in: one per thread that evaluates.
struct network_scratch {
    float input[NETWORK_GRID_CELLS][NETWORK_PLANES];
    float a[NETWORK_GRID_CELLS][NETWORK_WIDTH];
    float b[NETWORK_GRID_CELLS][NETWORK_WIDTH];
    float c[NETWORK_GRID_CELLS][NETWORK_WIDTH];
};

struct network_output {
    // The prior of each cell of the search's board (fast_board's cell
    // index): the empty cells' sum to 1, every other cell 0.
    float policy[FAST_CELLS];
    // The side to move's chance to win, 0 to 1.
    float value;
};

// Evaluates the position b with side to_move (1 or 2) to play, with the
// weights given (NETWORK_WEIGHT_COUNT floats, falcon_network_weights for the
// program's own).
void network_evaluate(const float *weights, const fast_board *b, int to_move, network_scratch *scratch,
                      network_output *out);

#endif
