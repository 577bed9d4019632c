// falcon's move in play: the tree search (falcon/search.h) with the solver
// (falcon/solver.h) beside it. A search on the clock alone (the top level)
// first gives the solver a share of its time on the root, when the board
// has few enough empty cells for a proof to be in reach: a root proven won
// plays the proven move at once, without the tree; otherwise the tree
// searches in the time left. When the tree stops early (its move can no
// longer be overtaken), the solver takes up the time it left, going on from
// its table: a root proven won then plays the solver's move. A root proven
// lost says so in its result (the tree's move is the one that resists). A
// move of the tree that the solver proved lost gives way to the most
// visited move it did not. A position of falcon's opening book
// (falcon/book.h) on the clock, with the solver's share, plays the book's
// winning move, and the move's time goes to the solver on the position
// after it, so that the next move finds the opponent's answers solved. A
// search with a budget (levels 1 to 5, match
// programs' playouts) is the tree's alone, so that it repeats by seed on any
// machine.
//
// On the clock with the solver's share, the tree's arena leaves out what the
// solver's table, its memo of connections and its frames take (about 40
// MiB), so that both together stay within the arena's 224 MiB.
//
// The solver and its table are one for the run, shared with the engine
// protocol's solve commands: a position proven in one move of a game, or by
// a command, is known at once afterwards. The table is emptied when the
// board size changes.
#ifndef HEXGAME_FALCON_PLAY_H
#define HEXGAME_FALCON_PLAY_H

#include "falcon/board.h"
#include "falcon/search.h"
#include "falcon/settings.h"
#include "falcon/solver.h"

// The least time, in milliseconds, that the tree must leave unused for the
// solver to take it up after the tree's search.
constexpr long PLAY_REST_LEAST_MS = 20;

// Entries of the solver's table: 2^20 of 32 bytes, 32 MiB, touched only
// once a solve runs.
constexpr long PLAY_SOLVER_ENTRIES = 1L << 20;

// The solver of the run, set up with settings and ready for boards of size
// (its table emptied when the size differs from the last call's, or after
// play_solver_forget). It stops at a controller's interrupt
// (search_interrupt).
solver_state *play_solver(const solver_settings *settings, int size);
// Empties the solver's table at the next play_solver (a new session).
void play_solver_forget();

// The move of side to_move on b (last_stone as for run_search), by the
// settings: the solver's share of a clock search first (solver_settings'
// play_share, for boards with at most play_empties empty cells), then the
// tree in the time left. The result is the tree's, or the solver's proven
// move with proven +1 and no playouts.
search_result play_search(const falcon_settings *settings, const fast_board *b, int to_move, int last_stone,
                          const search_limits &limits);

// The book's move cell of to_move on b, played as proven; the solver
// (settings) then works for time_ms on the position after it, the other
// side to move, when it has a share in play.
search_result play_book_move(const solver_settings *settings, const fast_board *b, int to_move, int cell,
                             long time_ms);

#endif
