// The swap rule: the second player's first move may take the first stone
// over instead of placing one. The stone then changes side and moves to its
// mirror cell, across the board's long diagonal as the Hex programs draw it,
// so that it means for the swapper what it meant for the first player; the
// first player moves next. Off unless switched on (--swap, or a controller).
#ifndef HEXGAME_CORE_SWAP_RULE_H
#define HEXGAME_CORE_SWAP_RULE_H

extern int swap_rule;  // 1 when the second player may swap
extern int swap_made;  // set by make_swap: the move just made was a swap

// The mirror of the game's cell (row, col) on a board of size n: the Hex
// programs' (x, y) becomes (y, x). Its own inverse.
void swap_mirror(int n, int row, int col, int *mirror_row, int *mirror_col);

// Whether side may swap now: the rule is on, the course of moves holds one
// stone, the other side's, and it is on the board.
int swap_available(int side);

// Makes side's swap on the board: the first stone taken away, side's stone
// placed on its mirror cell through put_stone (which leaves the cell in
// last_col and last_row). The caller records it (add_course_swap).
void make_swap(int side);

// A player that placed a stone as the second player's first move and then
// chose to swap instead: its stone (at last_col and last_row) is taken away
// and the swap made.
void swap_instead(int side);

// Takes back the swap the course ends with (and drops it from the course):
// the mirrored stone taken away, the first stone put back.
void unmake_swap();

#endif
