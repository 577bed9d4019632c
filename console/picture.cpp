/*
 * Draws the board as slanted text on standard output, the first column's glyph moving one display
 * column left on each line. The console seat sets the hint's cell before calling render_board,
 * which clears it after drawing.
 */
#include "console/picture.h"

#include <cassert>

#include "console/glyphs.h"
#include "console/terminal.h"
#include "core/board.h"

int picture_hint_col = 0;  // the hint shown in the next picture
int picture_hint_row = 0;

namespace {

const char hint_glyph[] = "\x81\x96";  // ＊

const char top_labels_lead[] = "\x81\x40\x81\x40 ";  // two full-width spaces and a blank
const char top_edge_lead[] = "\x81\x40\x81\x40";     // two full-width spaces
const char bottom_edge_lead[] = "\x81\x40 ";         // a full-width space and a blank
const char bottom_labels_lead[] = "\x81\x40";        // a full-width space

void put_blanks(int count) {
    for (int i = 0; i < count; i++)
        out_char(' ');
}

void put_labels(int size) {
    for (int c = 1; c <= size; c++)
        out_text(column_label(c));
    out_char('\n');
}

void put_edge(int size) {
    for (int c = 1; c <= size; c++)
        out_text(glyph_for(2));
    out_char('\n');
}

}  // namespace

void render_board(int size) {
    assert(MIN_SIZE <= size && size <= MAX_SIZE);
    // For size 11 the first label starts after 11 + 5 = 16 columns, the edge after 15 and row 1's
    // cells after 14.
    put_blanks(size);
    out_text(top_labels_lead);
    put_labels(size);

    put_blanks(size);
    out_text(top_edge_lead);
    put_edge(size);

    for (int r = 1; r <= size; r++) {
        put_blanks(size - r);
        out_text(row_glyph(r));
        out_text(glyph_for(1));
        for (int c = 1; c <= size; c++) {
            // Rows and columns count from 1, so (0, 0) matches no cell.
            const bool hint = r == picture_hint_row && c == picture_hint_col && board[r][c] == EMPTY;
            out_text(hint ? hint_glyph : glyph_for(board[r][c]));
        }
        out_text(glyph_for(1));
        out_text(row_glyph(r));
        out_char('\n');
    }

    // The last row's cells start after 4 columns; leads of 3 and 2 continue the slant.
    out_text(bottom_edge_lead);
    put_edge(size);

    out_text(bottom_labels_lead);
    put_labels(size);
    picture_hint_col = 0;
    picture_hint_row = 0;
}

// For size 11: 10 + 2 * 15 = 40.
int picture_width(int size) { return size - 1 + 2 * (size + 4); }
