// The computer player "falcon": the engine's tree search (falcon/search.h)
// behind the move function contract, with the settings of falcon_config
// (falcon/settings.h). It reads the board through get_cell once per move,
// places through put_stone, and plays either side. Its seeds come from the
// run's seed (players/roster.h).
#ifndef HEXGAME_PLAYERS_FALCON_H
#define HEXGAME_PLAYERS_FALCON_H

#include <cstdint>

#include "falcon/search.h"
#include "falcon/settings.h"

extern int falcon_fresh;                 // 1 until the first call seeds the player
extern std::uint64_t falcon_seed_state;  // where each move's seed comes from
extern search_result falcon_last_search; // what the last move's search found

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

// Whether the last move's search, made facing the first stone, finds the
// swap better than that move.
int falcon_swap_wanted();

// Searches the game's board (through get_cell) for side to move, with the
// level's budget, the think time and the threads of falcon_config and the
// given progress callback (may be nullptr), and places nothing. playouts > 0
// replaces the level's budget and the clock: one thread searches that many
// playouts, unless a proof or an interrupt ends it sooner. The seed comes
// from the run's seed and a count of these searches.
search_result falcon_analyse(int side, long playouts, search_display progress);

// Puts the player back to its state before its first call.
void reset_falcon();

#endif
