// The Hex programs' board, written out in the tests independently of the
// game's code: cells (x, y), 1-based, x the column letter's number and y the
// row; (x, y) touches (x-1, y), (x+1, y), (x, y-1), (x, y+1), (x+1, y-1) and
// (x-1, y+1); black ('B') joins rows 1 and n, white ('W') columns 1 and n.
#ifndef HEXGAME_TESTS_PROTOCOL_THEIR_RULES_H
#define HEXGAME_TESTS_PROTOCOL_THEIR_RULES_H

#include <string>
#include <vector>

// Rows 0..n+1 of columns 0..n+1, indexed [y][x]; '.' empty, 'B', 'W'.
using their_board = std::vector<std::string>;

their_board empty_their_board(int n);

// True when the colour's stones join its two edges.
bool their_chain(const their_board &cells, int n, char colour);

// Reads "a1" .. "z26" on a board of size n into x and y; false otherwise.
bool read_their_cell(const std::string &text, int n, int *x, int *y);

// showboard's picture of the board, as the protocol's answer has it after
// "= ": a first empty line, column letters, each row one blank further
// right than the row above with its number on both sides, X for black, O for
// white, . for empty, column letters again.
std::string their_picture(const their_board &cells, int n);

#endif
