// What falcon's search trees say, for the analysis a controller asks for:
// the candidate moves of the root with their visits and win rates, summed
// over the trees, the principal variation, the decision to swap, and a
// search of the game's position that places nothing. Reads the arena of
// players/falcon_search.h under each tree's lock.
#ifndef HEXGAME_PLAYERS_FALCON_ANALYSIS_H
#define HEXGAME_PLAYERS_FALCON_ANALYSIS_H

#include "players/falcon_board.h"
#include "players/falcon_search.h"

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
// visited child of each node, in the tree whose root has the most visits;
// at most size cells into cells; returns how many.
int principal_variation(int *cells, int size);

// Whether the side to move of the last search, the second player facing
// the first stone, does better to swap: the position is proven lost for it,
// or, unproven, its best move wins less than half of its playouts.
int falcon_swap_wanted();

// Searches the game's board (through get_cell) for side to move, with the
// level's budget, the think time and the threads of falcon and the given
// progress callback (may be nullptr), and places nothing. playouts > 0
// replaces the level's budget and the clock: one thread searches that many
// playouts, unless a proof or an interrupt ends it sooner. The seed comes
// from the run's seed and a count of these searches.
search_result falcon_analyse(int side, long playouts,
                             void (*progress)(long playouts, int best_cell, const fast_board *b));

#endif
