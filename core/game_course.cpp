#include "core/game_course.h"

course_move course_moves[MAX_MOVES];  // the game's stones in order
int course_length = 0;                // how many of them
int course_end = COURSE_PLAYING;      // how the game ended
int course_end_side = 0;              // who won or gave up
int course_input_ended = 0;           // the console seat's input ran out

void clear_course() {
    course_length = 0;
    course_end = COURSE_PLAYING;
    course_end_side = 0;
    course_input_ended = 0;
}

void add_course_move(int side, int col, int row) {
    if (course_length >= MAX_MOVES)
        return;
    course_moves[course_length].side = side;
    course_moves[course_length].col = col;
    course_moves[course_length].row = row;
    course_moves[course_length].swap = 0;
    course_length++;
}

void add_course_swap(int side, int col, int row) {
    if (course_length >= MAX_MOVES)
        return;
    add_course_move(side, col, row);
    course_moves[course_length - 1].swap = 1;
}
