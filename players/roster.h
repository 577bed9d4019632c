// The computer players that can take a seat, by the name the seat shows,
// each with the hooks through which the turn loop and the engine protocol
// treat it without knowing which player it is; and the run's seed, which
// every player that draws takes its numbers from.
#ifndef HEXGAME_PLAYERS_ROSTER_H
#define HEXGAME_PLAYERS_ROSTER_H

#include "core/board.h"

// A player's own state between its moves, as save and restore copy it.
struct seat_memory {
    int words[4];
};

// One computer player: its name (at most 7 ASCII letters, the seat's name in
// the messages), its move function, which plays either side, and its hooks;
// a hook that a player does not need is nullptr.
struct computer_player {
    const char *name;
    move_function move;
    // 1 when its move is a search that a controller may interrupt.
    int searches;
    // Puts its state back to the start of a game.
    void (*reset)();
    // Asked right after its move as the second player facing the first
    // stone, with the swap rule on: 1 when it takes the first stone over
    // instead of the stone it placed.
    int (*wants_swap)();
    // The position changed otherwise than by a stone added (a swap, a move
    // taken back): it drops what it kept of the position.
    void (*forget)();
    // The other side swapped its stone away: what it grew from that stone
    // is gone.
    void (*lost_stone)();
    // Copies its state out and back, for a controller that plays it for
    // both colours and takes moves back (restore is told the side it plays).
    void (*save)(seat_memory *memory);
    void (*restore)(const seat_memory *memory, int side);
};

// Every computer player, the lane walk "kestrel" first.
extern const computer_player computer_players[];
extern const int computer_player_count;

// The player of that name, exactly as written; nullptr when there is none.
const computer_player *find_computer_player(const char *name);

// Puts every computer player back to its state before its first call.
void reset_computer_players();

// The run's seed: players_seed when players_seed_given (the command line's
// --seed), else the low 32 bits of the calendar clock's seconds when asked.
extern int players_seed_given;
extern unsigned players_seed;
unsigned play_seed();

#endif
