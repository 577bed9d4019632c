// An exhaustive solver of small boards, written for the tests on its own
// (its board and its search; whether a side is connected is board_rules'
// shortest chain), so that it can judge the tree search: a negamax over
// every move with a table of positions already solved.
// Boards up to 4 x 4 solve at once; 5 x 5 positions with a dozen stones or so
// take well under a second each.
#ifndef HEXGAME_TESTS_HEX_SOLVER_H
#define HEXGAME_TESTS_HEX_SOLVER_H

#include <cstdint>
#include <string>
#include <vector>

// A position: n x n cells, row after row, each 0 (empty), 1 or 2, in the
// game's sense (side 1 joins the left and right edges, side 2 top and
// bottom; (r, c) touches (r-1, c), (r-1, c-1), (r, c-1), (r, c+1),
// (r+1, c+1), (r+1, c)).
struct solver_position {
    int n = 0;
    std::vector<int> cells;
};

// Reads a board written as rows of '.', 'O' (side 1) and 'X' (side 2), as
// tests/support/board_text.h reads them; a malformed text is a test failure
// and gives a position of size 0.
solver_position position_from_rows(const std::vector<std::string> &rows);

// Whether side's stones join its two edges.
bool solver_connected(const solver_position &p, int side);

// Whether either side's stones already join its edges.
bool solver_finished(const solver_position &p);

// The position as one line of rows ('.', 'O', 'X'), each ended by '/', for
// the message of a failed check.
std::string solver_text(const solver_position &p);

// Whether the side to move wins with best play (the table lives for the run
// and is shared by every position of the same size).
bool solver_side_wins(const solver_position &p, int to_move);

// Who wins the position with to_move to play: the side whose stones are
// already joined, on a finished board (a full one included), else the side
// the search finds.
int solver_winner(const solver_position &p, int to_move);

// The empty cells (row * n + column, 0-based) where a stone of to_move keeps
// or makes its win.
std::vector<int> solver_winning_moves(const solver_position &p, int to_move);

// Forgets every position solved (to bound memory between sizes).
void solver_forget();

#endif
