// The turn loop and the seat table: the two seats move in turn until one
// side joins its edges or a seat gives up.
#ifndef HEXGAME_CORE_TURN_LOOP_H
#define HEXGAME_CORE_TURN_LOOP_H

#include "core/board.h"
#include "players/roster.h"

constexpr int SEATS = 2;
constexpr int SEAT_NAME_SIZE = 8;  // at most 7 characters and the zero byte

// The seat table. Seat s plays side s + 1; seat 0 is the console user, seat 1
// the lane walk unless the start-up seats another computer player there. A
// move function may be swapped here to seat another player.
extern const char *seat_names[SEATS];  // each at most SEAT_NAME_SIZE - 1 characters
extern const int seat_sides[SEATS];
extern move_function seat_moves[SEATS];
// The computer player of each seat, whose hooks the turn loop calls (a
// swap); nullptr for the console user.
extern const computer_player *seat_players[SEATS];

// Plays the game on the board that the start-up set up, beginning with
// first_seat, and ends it with the final picture and a win or forfeit
// message. Returns 1 after every game.
int play_game(int first_seat);

// The same for a game continued from its record: from the moves in the
// course of moves, laid on the board with the last one highlighted, with
// seat to move.
int continue_game(int seat);

// Display columns of the widest message that ends a game between the seats
// as named now: a forfeit, with either seat giving up.
int end_message_width();

#endif
