#include "protocol/cells.h"

#include <cassert>

// The mapping is a reflection across the vertical axis, rows kept:
//
//     x = n + 1 - col,   y = row.
//
// Why: the game's neighbours of (row, col) are (row-1, col), (row-1, col-1),
// (row, col-1), (row, col+1), (row+1, col+1), (row+1, col); the two cells it
// does not touch across a corner are (row-1, col+1) and (row+1, col-1). In
// their convention the two such cells of (x, y) are (x+1, y+1) and
// (x-1, y-1). With x = n + 1 - col and y = row, the game's six neighbours
// become (x, y-1), (x+1, y-1), (x+1, y), (x-1, y), (x-1, y+1), (x, y+1):
// exactly their six. The game's picture leans one way (each row half a cell
// left of the row above), theirs the other, and the mirror turns one into
// the other. Rows stay rows, so the stars' top and bottom edges are black's;
// columns stay columns (in reverse order), so the circles' left and right
// edges are white's. The mapping is its own inverse.
void game_to_protocol(int n, int row, int col, int *x, int *y) {
    *x = n + 1 - col;
    *y = row;
}

void protocol_to_game(int n, int x, int y, int *row, int *col) {
    *row = y;
    *col = n + 1 - x;
}

int parse_cell(const char *text, int n, int *row, int *col) {
    int x = 0;
    if (text[0] >= 'a' && text[0] <= 'z')
        x = text[0] - 'a' + 1;
    else if (text[0] >= 'A' && text[0] <= 'Z')
        x = text[0] - 'A' + 1;
    else
        return 0;
    const char *digits = text + 1;
    if (digits[0] < '1' || digits[0] > '9')
        return 0;  // no number, a sign or a leading zero
    int y = 0;
    int count = 0;
    for (const char *p = digits; *p != '\0'; p++) {
        if (*p < '0' || *p > '9' || ++count > 2)
            return 0;  // not a number, or beyond any board's rows
        y = y * 10 + (*p - '0');
    }
    if (x > n || y > n)
        return 0;
    protocol_to_game(n, x, y, row, col);
    return 1;
}

void format_cell(int n, int row, int col, char *text) {
    int x = 0;
    int y = 0;
    game_to_protocol(n, row, col, &x, &y);
    assert(1 <= x && x <= 26 && 1 <= y && y <= 26);
    int at = 0;
    text[at++] = static_cast<char>('a' + x - 1);
    if (y >= 10)
        text[at++] = static_cast<char>('0' + y / 10);
    text[at++] = static_cast<char>('0' + y % 10);
    text[at] = '\0';
}

namespace {

// Compares text with a lower-case word, ASCII letters of text in any case.
bool same_word(const char *text, const char *word) {
    for (; *word != '\0'; text++, word++) {
        const char ch = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (ch != *word)
            return false;
    }
    return *text == '\0';
}

}  // namespace

int parse_colour(const char *text) {
    if (same_word(text, "b") || same_word(text, "black"))
        return BLACK_SIDE;
    if (same_word(text, "w") || same_word(text, "white"))
        return WHITE_SIDE;
    return 0;
}
