// The start-up: settles the board size, sets up the board, seats the players
// and hands over to the turn loop.
#ifndef HEXGAME_CORE_STARTUP_H
#define HEXGAME_CORE_STARTUP_H

// The seat that moves first: seat 1 when the argument scans as the number 1
// (1, 01, +1, 1x, " 1"), seat 0 otherwise and when there is no argument.
int choose_first_seat(const char *argument);

// Says once, on standard error, that a game whose widest line is `needed`
// columns wide does not fit a terminal `columns` wide; nothing when it fits or the width is unknown
// (0 or less).
void warn_if_narrow(int columns, int needed);

// Display columns of the widest line the game writes on a board of size,
// with the seats as named now: the picture, the seating line, the move
// prompt with a move typed after it, the message that ends the game. The
// size prompt comes before any width can be checked, and the thinking line
// is cut to the terminal; neither counts.
int widest_game_line(int size);

// Plays the one game of a run: size from argument 1 or the size prompt, first
// seat from argument 2, the seating line, then the turn loop, and with
// --record the game's record. With --htp it speaks the engine protocol
// instead. Returns the exit status: 1 after every game and when the input
// ends at the size prompt; 0 after the protocol; 2 for a refused option, for
// a record that cannot be made or written, and instead of 0 when standard
// output could not be written (said on standard error, as the game's own
// failed output is).
int start_game(int argc, char **argv);

#endif
