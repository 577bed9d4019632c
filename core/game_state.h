// The one way back to the state a fresh run starts a game in.
#ifndef HEXGAME_CORE_GAME_STATE_H
#define HEXGAME_CORE_GAME_STATE_H

// Puts back what a game changes: the board (all of it empty), its size (10),
// the last attempted cell, the seat table (the console user and the lane
// walk), every computer player's state before its first call, and the input
// the terminal boundary read ahead of the game. Options are not touched.
void reset_game();

#endif
