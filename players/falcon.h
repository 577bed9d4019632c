// The computer player "falcon": a Monte-Carlo tree search over the whole
// board (players/falcon_search.h) behind the move function contract. It reads
// the board through get_cell once per move, places through put_stone, and
// plays either side.
#ifndef HEXGAME_PLAYERS_FALCON_H
#define HEXGAME_PLAYERS_FALCON_H

#include <cstdint>

#include "players/falcon_search.h"

// The level when --level is not given, and the time limit of a move when
// --think is not given.
constexpr int FALCON_DEFAULT_LEVEL = 5;
constexpr int FALCON_DEFAULT_THINK_MS = 1000;
// Search threads of the top level when --threads is not given: one per
// core, at most this.
constexpr int FALCON_MOST_DEFAULT_THREADS = 4;

extern int falcon_fresh;                 // 1 until the first call seeds the player
extern std::uint64_t falcon_seed_state;  // where each move's seed comes from
extern search_result falcon_last_search; // what the last move's search found
// A playout budget in place of the level's, for match programs that compare
// searches at equal playouts; 0 (the game's value) for the level's.
extern long falcon_playouts_override;
// 1 (the game's value): each search starts from the subtree of the last one
// that the moves since then lead to; 0: every search starts afresh.
extern int falcon_keep_tree;
// The time for the next move in milliseconds as a controller's clock sets it
// (the engine protocol's time_left), 0 for --think's or the default.
extern long falcon_time_ms_override;

// The playout budget of a level, 1..MAX_LEVEL: 0 for the top level, which
// searches until the time limit.
long falcon_level_playouts(int level);
// The level, the time limit in milliseconds and the threads of a search on
// the clock, from the options or the defaults. A search with a playout
// budget (every level below the top) grows one tree in one thread, so that a
// level plays the same game on every machine when the seed is given.
int falcon_level();
int falcon_think_ms();
int falcon_threads();
// The time limit of the search of a move: the controller's time or the think
// time, less what stays in hand for a busy machine.
long falcon_move_ms();

// The time for one move from a controller's clock, in milliseconds: left_ms
// is the time left on the clock; stones_left the moves it must cover (0 in
// main time, then the game's remaining moves are estimated from the empty
// cells); byo_ms and byo_stones the byo-yomi period that follows main time
// (0 and 0 for none). Never more than half of a main time that is left, and
// at least 1 ms.
long falcon_clock_budget_ms(long left_ms, int stones_left, long byo_ms, int byo_stones, int empties);

// The move function: 1 when it placed a stone, 0 when the board has no
// empty cell.
int falcon_move(int side, int last_col, int last_row);

// Puts the player back to its state before its first call.
void reset_falcon();

#endif
