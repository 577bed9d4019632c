// The course of the game being played: every stone in the order it was
// placed, and how the game ended. The turn loop and the engine protocol
// write it; the game record reads it. Fixed arrays: nothing is allocated.
#ifndef HEXGAME_CORE_GAME_COURSE_H
#define HEXGAME_CORE_GAME_COURSE_H

#include "core/board.h"

// Every playing cell takes one stone at most, and a swap takes one away
// while it places one, so a game has at most this many moves.
constexpr int MAX_MOVES = MAX_SIZE * MAX_SIZE + 1;

struct course_move {
    int side;  // 1 or 2
    int col;   // the stone placed (a swap's: the mirrored stone)
    int row;
    int swap;  // 1 for a swap: the first stone taken away, this one placed
};

// How the game ended.
constexpr int COURSE_PLAYING = 0;    // not ended (yet)
constexpr int COURSE_CONNECTED = 1;  // course_end_side joined its edges
constexpr int COURSE_GAVE_UP = 2;    // course_end_side's move function gave up

extern course_move course_moves[MAX_MOVES];  // the stones, first one first
extern int course_length;                    // moves in course_moves
extern int course_end;                       // COURSE_PLAYING, _CONNECTED or _GAVE_UP
extern int course_end_side;                  // the side that won or gave up
extern int course_input_ended;  // 1 when the console seat found no more input
extern int course_stopped;      // 1 when the game stopped before its end: its output failed
// Called after every move added, when set (the record composes itself).
extern void (*course_changed)();

// Forgets every move and the ending.
void clear_course();

// Appends a stone; ignored beyond MAX_MOVES, which no game reaches.
void add_course_move(int side, int col, int row);
// Appends a swap of side, whose stone is now on (col, row).
void add_course_swap(int side, int col, int row);

// What a move function returns when the console user asked to take moves
// back (the take-back word, --assist) instead of moving: the turn loop then
// takes the course back to the user's last move.
constexpr int MOVE_TAKE_BACK = -1;

// The length the course goes back to when side takes back its last move
// and every move after it: the index of side's last move (a stone or a
// swap); -1 when side has made none.
int take_back_length(int side);

// Cuts the course to its first length moves and sets the board's playing
// cells to match them: each stone plain, the last one marked, a swap's
// first stone gone; last_col and last_row name the last move's stone (0 and
// 0 for none). The ending is forgotten: the game is being played again.
void take_back_course(int length);

#endif
