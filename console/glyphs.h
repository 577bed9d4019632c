// The glyph tables: every cell, side, row letter and column number as a
// two-column Shift_JIS string. All results are constant and never freed.
#ifndef HEXGAME_CONSOLE_GLYPHS_H
#define HEXGAME_CONSOLE_GLYPHS_H

// The glyph of the character whose code is the low 8 bits of code, taken as
// a signed character: cell codes 0..4, ASCII blank, full stop, digits and
// letters; "■" for everything else.
const char *glyph_for(int code);

// The label of a column: full-width digits for 0..9, two ASCII digits for
// 10..26, "◆" for any other number.
const char *column_label(int column);

// The letter glyph of a row: glyph_for(row + 64), "Ａ" for row 1, computed
// without overflow for any row number.
const char *row_glyph(int row);

#endif
