#include "core/swap_rule.h"

#include "core/board.h"
#include "core/game_course.h"

int swap_rule = 0;  // the second player may swap
int swap_made = 0;  // the move just made was a swap

void swap_mirror(int n, int row, int col, int *mirror_row, int *mirror_col) {
    // The game's column c is their column n + 1 - c and its row their row:
    // their (x, y) = (n + 1 - col, row) mirrored is (row, n + 1 - col), the
    // game's column n + 1 - row and row n + 1 - col.
    *mirror_row = n + 1 - col;
    *mirror_col = n + 1 - row;
}

int swap_available(int side) {
    if (!swap_rule || course_length != 1 || course_moves[0].swap)
        return 0;
    const course_move &first = course_moves[0];
    if (first.side != 3 - side)
        return 0;
    const int cell = board[first.row][first.col];
    return cell == first.side || cell == first.side + 2;
}

void make_swap(int side) {
    const course_move &first = course_moves[0];
    int row = 0;
    int col = 0;
    swap_mirror(board_size, first.row, first.col, &row, &col);
    board[first.row][first.col] = EMPTY;
    put_stone(side, col, row);
    swap_made = 1;
}

void unmake_swap() {
    if (course_length == 0 || !course_moves[course_length - 1].swap)
        return;
    course_length--;
    const course_move &swapped = course_moves[course_length];
    int row = 0;
    int col = 0;
    swap_mirror(board_size, swapped.row, swapped.col, &row, &col);
    board[swapped.row][swapped.col] = EMPTY;
    board[row][col] = 3 - swapped.side;
}

void swap_instead(int side) {
    board[last_row][last_col] = EMPTY;
    make_swap(side);
}
