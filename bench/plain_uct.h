// A plain UCT search for measuring falcon against: random playouts, no
// knowledge (no bridge replies, no immediate wins, no RAVE, no proofs), a tree
// grown one level per visit. Bench code, not a player of the game.
#ifndef HEXGAME_BENCH_PLAIN_UCT_H
#define HEXGAME_BENCH_PLAIN_UCT_H

#include <cstdint>

extern long uct_playouts;          // the budget of each move
extern std::uint64_t uct_rng;      // its random numbers

// A move function: plays side on the game's board after uct_playouts
// playouts; 0 on a full board.
int uct_move(int side, int last_col, int last_row);

#endif
