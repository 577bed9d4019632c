#include "core/game_course.h"

#include "core/swap_rule.h"

course_move course_moves[MAX_MOVES];  // the game's stones in order
int course_length = 0;                // how many of them
int course_end = COURSE_PLAYING;      // how the game ended
int course_end_side = 0;              // who won or gave up
int course_input_ended = 0;           // the console seat's input ran out
int course_stopped = 0;               // the game's output could not be written
void (*course_changed)() = nullptr;   // told of every move, when set

void clear_course() {
    course_length = 0;
    course_end = COURSE_PLAYING;
    course_end_side = 0;
    course_input_ended = 0;
    course_stopped = 0;
}

void add_course_move(int side, int col, int row) {
    if (course_length >= MAX_MOVES)
        return;
    course_moves[course_length].side = side;
    course_moves[course_length].col = col;
    course_moves[course_length].row = row;
    course_moves[course_length].swap = 0;
    course_length++;
    if (course_changed != nullptr)
        course_changed();
}

void add_course_swap(int side, int col, int row) {
    if (course_length >= MAX_MOVES)
        return;
    void (*told)() = course_changed;
    course_changed = nullptr;  // told once, of the swap
    add_course_move(side, col, row);
    course_moves[course_length - 1].swap = 1;
    course_changed = told;
    if (told != nullptr)
        told();
}

int take_back_length(int side) {
    for (int i = course_length - 1; i >= 0; i--)
        if (course_moves[i].side == side)
            return i;
    return -1;
}

void take_back_course(int length) {
    if (length < 0 || length > course_length)
        return;
    course_length = length;
    course_end = COURSE_PLAYING;
    course_end_side = 0;
    for (int row = 1; row <= board_size; row++)
        for (int col = 1; col <= board_size; col++)
            board[row][col] = EMPTY;
    for (int i = 0; i < course_length; i++) {
        const course_move &move = course_moves[i];
        if (move.swap) {
            // The first stone leaves for its mirror cell, the swapper's.
            int row = 0;
            int col = 0;
            swap_mirror(board_size, move.row, move.col, &row, &col);
            board[row][col] = EMPTY;
        }
        board[move.row][move.col] = move.side;
    }
    last_col = 0;
    last_row = 0;
    if (course_length > 0) {
        const course_move &last = course_moves[course_length - 1];
        board[last.row][last.col] = marked_code(last.side);  // as the turn loop stores it
        last_col = last.col;
        last_row = last.row;
    }
}
