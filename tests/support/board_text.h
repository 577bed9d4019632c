// Boards written as text in the tests, read in one way: one string per row,
// top row first, as the picture shows them (a row may be indented and its
// cells spaced; blanks are ignored). '.' is an empty cell, '1'..'4' a cell
// code, 'O' a stone of side 1 and 'X' a stone of side 2.
#ifndef HEXGAME_TESTS_BOARD_TEXT_H
#define HEXGAME_TESTS_BOARD_TEXT_H

#include <string>
#include <vector>

// The cell codes of the rows, row after row (rows.size() squared of them).
// False, with the reason in *error, when a row holds another character or
// not rows.size() cells, or when the size is outside the game's range.
bool read_board_rows(const std::vector<std::string> &rows, std::vector<int> *cells,
                     std::string *error);

// The whole grid filled with `fill` (a value set-up never writes shows what
// it left alone), then board_size set to n and the board set up for n.
void fresh_board(int n, int fill = 0);

// fresh_board(rows.size()), then the cells of the rows on its playing area.
// A malformed row is a fatal test failure (wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop there).
void lay_board(const std::vector<std::string> &rows);

#endif
