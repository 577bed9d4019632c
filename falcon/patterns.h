// Local shape knowledge of falcon: the twelve cells around an empty cell
// (its six neighbours and the six cells a bridge away) as a code, seen from
// the side to move, and a weight for each code learned from games
// (bench/pattern_train.cpp writes falcon/pattern_weights.cpp). The
// weights are the strengths of a Bradley-Terry model: the chance that a move
// is chosen among the empty cells is its weight over the sum of theirs. A
// move's weight also depends on where the cell lies from each side's last
// stone and how far it lies from the edges. The tree gives each new child
// its share of the weights as a prior.
#ifndef HEXGAME_FALCON_PATTERNS_H
#define HEXGAME_FALCON_PATTERNS_H

#include "falcon/board.h"

// Codes: twelve cells of three states (0 empty or a corner of the frame, 1
// the side to move's stone or edge, 2 the other side's), cell k weighing
// 3^k; cells 0..5 the neighbours clockwise from up-left (the board's ring),
// cells 6..11 the bridge cells, cell 6 + d lying beyond neighbours d and
// d + 1.
constexpr int PATTERN_CELLS = 12;
constexpr int PATTERN_CODES = 531441;  // 3^12

// Where a cell lies from the other side's last stone: next to it, a bridge
// away from it, or elsewhere (or no last stone).
constexpr int PATTERN_NEAR_NONE = 0;
constexpr int PATTERN_NEAR_TOUCH = 1;
constexpr int PATTERN_NEAR_BRIDGE = 2;
constexpr int PATTERN_NEAR_KINDS = 3;

// How far a cell lies from the side's own edges and from the other side's:
// the nearer line of each pair, 1 to 5 (5 for 5 and beyond), as
// (own - 1) * 5 + (other - 1).
constexpr int PATTERN_EDGE_KINDS = 25;
int pattern_edge(const fast_board *b, int cell, int side);

// The code of the empty cell on b, seen from side (to move). Cells beyond
// the frame count as the edge they lie beyond (a corner beyond both as
// empty), so the code is defined on every cell of every size.
int pattern_code(const fast_board *b, int cell, int side);

// How cell lies from stone (-1 for none).
int pattern_near(const fast_board *b, int cell, int stone);

// The code as seen after a symmetry of the board that keeps the game: 0 the
// identity, 1 the half turn, 2 the reflection in the long diagonal with the
// sides' colours swapped, 3 both. The smallest of the four is the code's
// class, which holds one weight.
int pattern_transform(int code, int symmetry);
int pattern_class(int code);

// The learned weights, one per class as listed by the generated table;
// classes it does not list weigh 1.
struct pattern_weight_entry {
    int code;  // a class (the smallest code of its four)
    float weight;
};
extern const pattern_weight_entry pattern_weight_table[];
extern const int pattern_weight_count;
extern const float pattern_near_weight[PATTERN_NEAR_KINDS];
extern const float pattern_own_near_weight[PATTERN_NEAR_KINDS];
extern const float pattern_edge_weight[PATTERN_EDGE_KINDS];

// The weight of a move of side on the empty cell, with last the other side's
// last stone and own_last the side's own (-1 for none). Tables are filled on
// first use (every code's weight from pattern_weight_table, the twelve cells
// of every cell of b's size): where threads share them, call
// pattern_prepare for the size first.
double pattern_weight(const fast_board *b, int cell, int side, int last, int own_last);
void pattern_prepare(const fast_board *b);

#endif
