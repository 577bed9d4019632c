// The board model: one fixed grid for the one game a run plays, framed by
// edge cells, and the operations through which the seats see and change it.
#ifndef HEXGAME_CORE_BOARD_H
#define HEXGAME_CORE_BOARD_H

// Rows and columns of `board` (and of the distance map): the frame of the
// largest board, rows and columns 0..27, fills it exactly.
constexpr int BOARD_DIM = 28;
constexpr int MIN_SIZE = 3;   // smallest playing size N
constexpr int MAX_SIZE = 26;  // largest playing size N: one row letter per row

// Cell codes. In the playing area: empty, a stone, a highlighted stone.
// In the frame: the left edge holds 1 and the top edge 2 (home edges of sides
// 1 and 2), the right edge 3 and the bottom edge 4 (their goal edges).
constexpr int EMPTY = 0;

// A seat's move function: (side it plays, column and row of the stone the
// other seat placed last, 0 and 0 on the first call). Nonzero when it has
// placed one stone through put_stone, 0 when it gives up.
using move_function = int (*)(int side, int last_col, int last_row);

using grid_row = int[BOARD_DIM];

extern int board[BOARD_DIM][BOARD_DIM];  // cell codes, indexed [row][column]
extern int board_size;                   // N; 10 until the start-up settles it
extern int last_row;                     // row of the latest put_stone call, refused or not
extern int last_col;                     // column of the latest put_stone call, refused or not

// Empties rows and columns 0..N+1 of grid and writes the edge frame.
void setup_board(int size, grid_row *grid);
// Sets the top-left count x count block of grid to value.
void fill_grid(int value, int count, grid_row *grid);

int get_size();
int opponent_of(int side);
// -1 outside the playing area; otherwise the cell's code with a highlighted
// stone read as a plain one (3 as 1, 4 as 2). The side is not used.
int get_cell(int side, int col, int row);
// Records (col, row) in last_col/last_row, then places a stone of side on an
// empty playing cell: 1 when placed, 0 when refused.
int put_stone(int side, int col, int row);

// The marked (highlighted) code of a side, also the code of its goal edge.
constexpr int marked_code(int side) { return side + 2; }

#endif
