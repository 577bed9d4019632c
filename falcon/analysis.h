// What falcon's search trees say, for the analysis a controller asks for:
// the candidate moves of the root with their visits and win rates, summed
// over the trees, the principal variation and the decision to swap. Reads the arena of
// falcon/search.h under each tree's lock.
#ifndef HEXGAME_FALCON_ANALYSIS_H
#define HEXGAME_FALCON_ANALYSIS_H

#include "falcon/board.h"
#include "falcon/search.h"
#include "falcon/settings.h"

// One move of the root: its cell of the search's board, the playouts
// through it and those the side to move won, summed over the trees, and a
// proof (+1 the side to move wins by it, -1 loses, 0 not proven).
struct root_candidate {
    int cell;
    unsigned visits;
    unsigned wins;
    int proof;
};

// The root's moves of the last search, the most visited first, into out
// (room for FAST_CELLS); returns how many.
int root_candidates(root_candidate *out);

// The principal variation of the last search: from the root, the most
// visited child of each node (a child proven winning for its mover before
// any other, even without visits), in the tree whose root has the most
// visits; at most size cells into cells; returns how many.
int principal_variation(int *cells, int size);

// Whether the side to move of the last search (its result last), the second
// player facing the first stone, does better to swap: the position is
// proven lost for it, or, unproven, its best move wins less than half of its
// playouts.
int swap_wanted(const search_result *last);

// The first stone of side on the empty board b under the swap rule: the
// one after which the other side's search (as swap_wanted judges it) comes
// nearest one half, so that the other side gains little by swapping it or by
// not. Each empty cell is searched in turn with the tree search's settings
// and an equal share of limits (its playouts or its time), on a board of at
// most the solver's play_empties empty cells after the solver's try with an
// eighth of that share (nodes for playouts); a stone proven to win is
// swapped at once, so it comes after every other. Returns the cell, -1 when
// b has no empty cell. Leaves the last of its searches as the last search.
int even_opening(const falcon_settings *settings, const fast_board *b, int side, const search_limits &limits);

#endif
