// The game continued from its record (--continue): the record read whole
// before the game, its moves laid on the board and in the course of moves,
// with the computer player, the seat that moved first and the seat to move
// that it implies; or refused with a notice, nothing of it kept.
#ifndef HEXGAME_CORE_CONTINUED_GAME_H
#define HEXGAME_CORE_CONTINUED_GAME_H

#include "players/roster.h"

// Reads the record at path. Returns 1 and keeps the game; 0 with a notice
// on standard error when the record cannot be read (protocol/sgf_read.h's
// reasons), when its game has already been won, or when size_argument (the
// command line's size, nullptr when there is none) is not the record's size.
int read_continued_game(const char *path, const char *size_argument);

// The computer player the kept record names for the stars (PB); nullptr
// when it names none of the roster's.
const computer_player *continued_opponent();

// Sets the board up for the kept game's size and lays its moves on it and
// in the course of moves, the last stone highlighted. Returns the seat to
// move; *first_seat is the seat that moved first.
int lay_continued_game(int *first_seat);

// The moves laid by lay_continued_game.
int continued_moves();

#endif
