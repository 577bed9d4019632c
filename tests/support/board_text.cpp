/*
 * Turns rows of text into cell codes and places them on the game's global board. Parsing fills a
 * separate vector first, so malformed text is reported before the board or its size changes.
 */
#include "tests/support/board_text.h"

#include <gtest/gtest.h>

#include "core/board.h"

bool read_board_rows(const std::vector<std::string> &rows, std::vector<int> *cells,
                     std::string *error) {
    const int n = static_cast<int>(rows.size());
    // Cells are appended as they are read, so after a failure the vector may hold part of a board;
    // use it only when the result is true.
    cells->clear();
    if (n < MIN_SIZE || n > MAX_SIZE) {
        *error = std::to_string(n) + " rows: no board of that size";
        return false;
    }
    for (int r = 1; r <= n; r++) {
        int count = 0;
        for (char ch : rows[r - 1]) {
            int code;
            if (ch == ' ')
                continue;
            if (ch == '.')
                code = EMPTY;
            else if (ch >= '1' && ch <= '4')
                code = ch - '0';
            else if (ch == 'O')
                code = 1;
            else if (ch == 'X')
                code = 2;
            else {
                *error = "row " + std::to_string(r) + ": '" + std::string(1, ch) + "' is no cell";
                return false;
            }
            cells->push_back(code);
            count++;
        }
        // Counted without the spaces, so a short or long row can't shift the cells of later rows.
        if (count != n) {
            *error = "row " + std::to_string(r) + " holds " + std::to_string(count) + " cells, not " +
                     std::to_string(n) + ": \"" + rows[r - 1] + "\"";
            return false;
        }
    }
    return true;
}

void fresh_board(int n, int fill) {
    for (auto &row : board)
        for (int &cell : row)
            cell = fill;
    // The fill has to come before set-up, or it would wipe out the frame.
    board_size = n;
    setup_board(n, board);
}

void lay_board(const std::vector<std::string> &rows) {
    std::vector<int> cells;
    std::string error;
    if (!read_board_rows(rows, &cells, &error))
        FAIL() << "the board's text: " << error;
    const int n = static_cast<int>(rows.size());
    fresh_board(n);
    // Only rows and columns 1..n are written, which leaves the frame intact. With n = 5, cell
    // (2,3) comes from index 7.
    for (int r = 1; r <= n; r++)
        for (int c = 1; c <= n; c++)
            board[r][c] = cells[static_cast<std::size_t>((r - 1) * n + (c - 1))];
}
