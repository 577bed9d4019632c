#include "console/picture.h"

#include <cassert>
#include <cstdio>

#include "console/glyphs.h"
#include "core/board.h"

namespace {

const char top_labels_lead[] = "\x81\x40\x81\x40 ";  // two full-width spaces and a blank
const char top_edge_lead[] = "\x81\x40\x81\x40";     // two full-width spaces
const char bottom_edge_lead[] = "\x81\x40 ";         // a full-width space and a blank
const char bottom_labels_lead[] = "\x81\x40";        // a full-width space

void put_blanks(int count) {
    for (int i = 0; i < count; i++)
        std::putchar(' ');
}

void put_labels(int size) {
    for (int c = 1; c <= size; c++)
        std::fputs(column_label(c), stdout);
    std::putchar('\n');
}

void put_edge(int size) {
    for (int c = 1; c <= size; c++)
        std::fputs(glyph_for(2), stdout);
    std::putchar('\n');
}

}  // namespace

void render_board(int size) {
    assert(MIN_SIZE <= size && size <= MAX_SIZE);
    put_blanks(size);
    std::fputs(top_labels_lead, stdout);
    put_labels(size);

    put_blanks(size);
    std::fputs(top_edge_lead, stdout);
    put_edge(size);

    for (int r = 1; r <= size; r++) {
        put_blanks(size - r);
        std::fputs(row_glyph(r), stdout);
        std::fputs(glyph_for(1), stdout);
        for (int c = 1; c <= size; c++)
            std::fputs(glyph_for(board[r][c]), stdout);
        std::fputs(glyph_for(1), stdout);
        std::fputs(row_glyph(r), stdout);
        std::putchar('\n');
    }

    std::fputs(bottom_edge_lead, stdout);
    put_edge(size);

    std::fputs(bottom_labels_lead, stdout);
    put_labels(size);
}
