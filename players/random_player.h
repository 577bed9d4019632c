// The random strategy: each turn a stone on an empty playing cell drawn at
// random. No seat uses it by default; it can take either seat's place.
#ifndef HEXGAME_PLAYERS_RANDOM_PLAYER_H
#define HEXGAME_PLAYERS_RANDOM_PLAYER_H

extern int random_fresh;  // 1 until the first call seeds the generator

// The move function: seeds the standard generator on its first call (with
// --seed, or from the clock), then draws column and row (column first) until
// the cell is empty and places there (1). On a board without an empty
// playing cell it gives up (0).
int random_move(int side, int last_col, int last_row);

#endif
