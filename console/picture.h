// The board picture: the rhombus drawn as text, each row half a cell to the
// left of the row above, so every cell sits between its six neighbours.
#ifndef HEXGAME_CONSOLE_PICTURE_H
#define HEXGAME_CONSOLE_PICTURE_H

// Prints the playing cells of `board` for a size in MIN_SIZE..MAX_SIZE with
// column labels, row letters and fixed edge glyphs: size + 4 lines.
void render_board(int size);

// A cell the next picture shows as "＊", the hint of the console seat: (0, 0)
// for none. render_board draws it there once, when the cell is empty, and
// forgets it.
extern int picture_hint_col;
extern int picture_hint_row;

// Display columns of the picture's widest line, the first row line: its
// size - 1 leading blanks, then size + 4 glyphs of two columns each.
int picture_width(int size);

#endif
