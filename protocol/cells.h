// The cells as other Hex programs name them, and the one mapping between
// them and the game's cells. Used wherever a cell crosses the boundary: the
// engine protocol and the game records.
//
// Their convention: a column letter, then a row number ("a1" the top-left
// corner, "c10" column 3, row 10); cell (x, y) touches (x-1, y), (x+1, y),
// (x, y-1), (x, y+1), (x+1, y-1) and (x-1, y+1). Black joins the top and
// bottom rows, white the left and right columns.
#ifndef HEXGAME_PROTOCOL_CELLS_H
#define HEXGAME_PROTOCOL_CELLS_H

// Their colours are our sides: black the stars (side 2, top to bottom),
// white the circles (side 1, left to right).
constexpr int BLACK_SIDE = 2;
constexpr int WHITE_SIDE = 1;

// Room for a cell's text: a letter, two digits and the zero byte.
constexpr int CELL_TEXT_SIZE = 4;

// The game's cell (row, col) as their (x, y) on a board of size n, and back.
void game_to_protocol(int n, int row, int col, int *x, int *y);
void protocol_to_game(int n, int x, int y, int *row, int *col);

// Reads their text of a cell on a board of size n: one ASCII letter of either
// case, then a decimal row number without sign or leading zero, nothing
// after it, both within 1..n. Returns 1 with the game's row and column; 0
// for anything else, leaving them untouched.
int parse_cell(const char *text, int n, int *row, int *col);

// Writes their text of the game's cell (row, col), lower case, into text
// (CELL_TEXT_SIZE bytes). The cell must lie on the board of size n.
void format_cell(int n, int row, int col, char *text);

// The side of a colour word: "b" or "black" for black, "w" or "white" for
// white, in any case; 0 for anything else.
int parse_colour(const char *text);

#endif
