// The players' state per side (side_memory.cpp). A player may keep state of
// its own between moves (the lane walk: its last stone, and one walk per
// run). Here it may play both colours, over many games, with stones added
// and taken back under it, so its state is kept per side and swapped in for
// each genmove:
// - each colour has a state of its own, as in a dialogue game of its own;
// - play adds a stone and leaves both as they are (a stone played for the
//   player's colour is not the player's: the walk does not grow from it);
// - undo puts back the state of the colour whose move it takes back, as it
//   was before that move, so genmove, undo, genmove answers the same cell;
// - boardsize and clear_board start both afresh.
// So a walk's last stone is always on the board: only undo takes a stone
// away, and taking back the walk's stone takes the walk back too. A swap
// takes the first stone away, and with it the first player's state grown
// from it: that starts afresh, and undo puts it back.
#ifndef HEXGAME_PROTOCOL_SIDE_MEMORY_H
#define HEXGAME_PROTOCOL_SIDE_MEMORY_H

#include "players/roster.h"

// A new game: both sides' states as player's at the start of a game.
void start_side_memories(const computer_player *player);

// Side's state as kept.
const seat_memory &side_memory_of(int side);

// Player's state after its move for side is side's.
void keep_side_memory(const computer_player *player, int side);

// The course's move number move is a stone placed, with before as its
// mover's state.
void remember_stone(int move, const seat_memory &before);

// The course's move number move is side's swap, with before as side's state.
void remember_swap(int side, int move, const seat_memory &before);

// The course's move number move, side's, is taken back (swap: it was a
// swap): the states as they were before it.
void take_back_memory(int side, int move, int swap);

#endif
