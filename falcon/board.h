// The tree search's own board: a copy of the game's board in a byte array
// with a frame of edge cells, fast to copy and to play out on, and the
// knowledge the search uses on it: cells that win at once, the reply to an
// intrusion into a bridge, the random playout and the winner of a full board.
#ifndef HEXGAME_FALCON_BOARD_H
#define HEXGAME_FALCON_BOARD_H

#include <cstdint>

#include "core/board.h"

// Cells of the largest board with its frame; a cell is row * (N + 2) + column.
constexpr int FAST_CELLS = BOARD_DIM * BOARD_DIM;
// What a cell holds: empty, a stone of side 1 or 2 (its side), an edge of
// side 1 or 2 (its side plus FAST_EDGE), or a corner of the frame, which
// belongs to neither side. cell & 3 is the side of a stone or an edge.
constexpr unsigned char FAST_EMPTY = 0;
constexpr unsigned char FAST_EDGE = 4;
constexpr unsigned char FAST_OFF = 7;

struct fast_board {
    int size;    // N
    int stride;  // N + 2: one row of the frame included
    int ring[6]; // offsets of the six neighbours, clockwise from up-left
    unsigned char cell[FAST_CELLS];
};

// An empty board of size N: the left and right edges belong to side 1, the
// top and bottom edges to side 2, the four corners to neither.
void fast_setup(fast_board *b, int size);
// The cell of (column, row), both 1..N.
inline int fast_cell(const fast_board *b, int col, int row) { return row * b->stride + col; }
inline int fast_row(const fast_board *b, int cell) { return cell / b->stride; }
inline int fast_col(const fast_board *b, int cell) { return cell % b->stride; }
// The game's board through get_cell: every stone, plain or highlighted.
void fast_copy_game(fast_board *b);

// Whether side's stones join its two edges.
int fast_has_won(const fast_board *b, int side);
// The cells where a stone of side joins its two edges at once, in increasing
// order, into cells (room for FAST_CELLS); returns how many.
int fast_winning_cells(const fast_board *b, int side, int *cells);

// The reply of side to the other side's stone on cell intruder: the other
// common empty neighbour of a bridge of side (two stones or a stone and its
// edge, with two common empty neighbours) that the intruder broke into.
// Returns how many such replies there are, written into replies (room for 6).
int fast_bridge_replies(const fast_board *b, int side, int intruder, int *replies);

// The stones by which the position now, side to_move to play, follows from
// the position was with was_to_move to play: first a stone of was_to_move,
// then maybe the other side's answer. Returns how many (0..2) into moves,
// -1 when now does not follow from was that way (a search's kept tree
// serves only then).
int fast_moves_since(const fast_board *was, int was_to_move, const fast_board *now, int to_move, int *moves);
// Whether the board searched, with the stones of the since moves that b
// holds put on it, is exactly root: a kept tree holds only the cells its
// board left empty, so a stone on a cell filled in then, or a fill-in that
// differs, does not lead from one to the other.
bool fast_leads_to(const fast_board *searched, const fast_board *b, const int *moves, int since,
                   const fast_board *root);

// The search's own random numbers (xorshift64*): the same seed gives the same
// sequence on every machine.
std::uint64_t rng_next(std::uint64_t *state);
// A number in 0..bound-1, bound > 0.
unsigned rng_below(std::uint64_t *state, unsigned bound);
// A state from a seed; never 0.
std::uint64_t rng_seeded(std::uint64_t seed);

// The empty cells of a board, kept so that any one can be taken out at once.
struct empty_cells {
    int count;
    int cells[FAST_CELLS];
    short where[FAST_CELLS];  // index in cells, -1 for a cell that is not empty
};
void empty_cells_of(const fast_board *b, empty_cells *e);
void empty_cells_take(empty_cells *e, int cell);

// Plays the board to the end: side to_move first, alternate turns, each
// stone on a random empty cell, except that a side whose bridge the other
// side's last stone intruded into answers in the bridge's other cell.
// last_stone is the other side's stone just placed (-1 for none). Without
// bridges every stone is random. The board ends full; returns the winner.
int fast_playout(fast_board *b, empty_cells *e, int to_move, int last_stone, int bridges, std::uint64_t *rng);

#endif
