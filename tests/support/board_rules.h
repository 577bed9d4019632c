// Rules of the board written out independently of the game's code, for tests
// to check the game against.
#ifndef HEXGAME_TESTS_BOARD_RULES_H
#define HEXGAME_TESTS_BOARD_RULES_H

#include <functional>
#include <utility>
#include <vector>

// The code a cell of a board of size n holds right after set-up: the top edge
// is 2 on row 0, columns 0..n; the bottom edge 4 on row n+1, columns 1..n+1;
// the left edge 1 on column 0, rows 1..n+1; the right edge 3 on column n+1,
// rows 0..n. Each edge takes exactly one corner; playing cells are 0.
int frame_code(int n, int row, int col);

// Stones in the shortest chain of playing cells that in_chain(row, col)
// accepts, joining the side's home line to its goal line (side 1: column 1 to
// column n; side 2: row 1 to row n), by breadth-first search over the six
// neighbours (r-1, c), (r-1, c-1), (r, c-1), (r, c+1), (r+1, c+1), (r+1, c).
// 0 when there is none.
int shortest_chain(int side, int n, const std::function<bool(int row, int col)> &in_chain);

// The same search to its end: for every playing cell that in_chain accepts,
// the stones of the shortest chain from the home line to it ([row][col],
// rows and columns 0..n+1); -1 for cells no chain reaches and for every other
// cell.
std::vector<std::vector<int>> chain_distances(int side, int n,
                                              const std::function<bool(int row, int col)> &in_chain);

// The longest chain a board of size n holds: side 1 enters at (row 1,
// column 1) and snakes through rows 1, 3, 5, .. over columns 2..n-1, turning
// through one opening in each even row between them, at column n-1 and
// column 2 by turns; when its last row runs towards the goal it ends on
// column n there. Its cells as (row, column), in order from the home edge.
// Side 2's serpentine is the same picture with rows and columns exchanged.
std::vector<std::pair<int, int>> serpentine_cells(int n);

#endif
