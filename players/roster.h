// The computer players that can take a seat, by the name the seat shows.
#ifndef HEXGAME_PLAYERS_ROSTER_H
#define HEXGAME_PLAYERS_ROSTER_H

#include "core/board.h"

// One computer player: its name (at most 7 ASCII letters, the seat's name in
// the messages), its move function, which plays either side, and what puts
// its state back to the start of a game.
struct computer_player {
    const char *name;
    move_function move;
    void (*reset)();
};

// Every computer player, the lane walk "kestrel" first.
extern const computer_player computer_players[];
extern const int computer_player_count;

// The player of that name, exactly as written; nullptr when there is none.
const computer_player *find_computer_player(const char *name);

// Puts every computer player back to its state before its first call.
void reset_computer_players();

#endif
