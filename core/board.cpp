#include "core/board.h"

#include <cassert>

int board[BOARD_DIM][BOARD_DIM];  // the one game's grid, frame included
int board_size = 10;              // the playing size N
int last_row = 0;                 // row argument of the latest put_stone
int last_col = 0;                 // column argument of the latest put_stone

void fill_grid(int value, int count, grid_row *grid) {
    assert(count <= BOARD_DIM);
    for (int i = 0; i < count; i++)
        for (int j = 0; j < count; j++)
            grid[i][j] = value;
}

void setup_board(int size, grid_row *grid) {
    assert(MIN_SIZE <= size && size <= MAX_SIZE);
    fill_grid(EMPTY, size + 2, grid);
    // Each edge takes N+1 cells and exactly one corner: a pinwheel.
    for (int i = 0; i <= size; i++) {
        grid[0][i] = 2;             // top: home edge of side 2
        grid[size + 1][i + 1] = 4;  // bottom: goal edge of side 2
    }
    for (int i = 0; i <= size; i++) {
        grid[i + 1][0] = 1;         // left: home edge of side 1
        grid[i][size + 1] = 3;      // right: goal edge of side 1
    }
}

int get_size() { return board_size; }

int opponent_of(int side) { return 3 - side; }

static bool on_board(int col, int row) {
    return col >= 1 && col <= board_size && row >= 1 && row <= board_size;
}

int get_cell(int /*side*/, int col, int row) {
    if (!on_board(col, row))
        return -1;
    int code = board[row][col];
    if (code == 3)
        return 1;
    if (code == 4)
        return 2;
    return code;
}

int put_stone(int side, int col, int row) {
    last_row = row;
    last_col = col;
    if (!on_board(col, row) || board[row][col] != EMPTY)
        return 0;
    board[row][col] = side;
    return 1;
}
