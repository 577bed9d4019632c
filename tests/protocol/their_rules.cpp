/*
 * Gives the tests a Hex board held as text rows, a search for a winning chain, a reader of cell
 * names and a printer of the picture. The board functions index cells as [y][x] with a one-cell
 * margin, so 1-based coordinates need no shifting.
 */
#include "tests/protocol/their_rules.h"

#include <utility>

their_board empty_their_board(int n) { return their_board(n + 2, std::string(n + 2, '.')); }

// Searches breadth-first from the colour's stones on row 1 ('B') or column 1 ('W') until one lies
// on the opposite edge.
bool their_chain(const their_board &cells, int n, char colour) {
    static const int steps[6][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, 1}};
    std::vector<std::vector<bool>> seen(n + 2, std::vector<bool>(n + 2, false));
    std::vector<std::pair<int, int>> queue;
    for (int i = 1; i <= n; i++) {
        const int x = colour == 'B' ? i : 1;
        const int y = colour == 'B' ? 1 : i;
        if (cells[y][x] == colour) {
            seen[y][x] = true;
            queue.push_back({x, y});
        }
    }
    // Walks by index because push_back below may reallocate the queue, which would invalidate
    // iterators.
    for (std::size_t at = 0; at < queue.size(); at++) {
        const int x = queue[at].first;
        const int y = queue[at].second;
        if ((colour == 'B' && y == n) || (colour == 'W' && x == n))
            return true;
        for (const auto &step : steps) {
            const int nx = x + step[0];
            const int ny = y + step[1];
            if (nx >= 1 && nx <= n && ny >= 1 && ny <= n && !seen[ny][nx] && cells[ny][nx] == colour) {
                seen[ny][nx] = true;
                queue.push_back({nx, ny});
            }
        }
    }
    return false;
}

// On false, x and y keep their old values.
bool read_their_cell(const std::string &text, int n, int *x, int *y) {
    if (text.size() < 2 || text.size() > 3 || text[0] < 'a' || text[0] > 'z')
        return false;
    int row = 0;
    for (std::size_t i = 1; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        row = row * 10 + (text[i] - '0');
    }
    // Testing text[1] refuses leading zeros: "a01" fails although its row works out as 1.
    if (text[1] == '0' || row < 1 || row > n || text[0] - 'a' + 1 > n)
        return false;
    *x = text[0] - 'a' + 1;
    *y = row;
    return true;
}

std::string their_picture(const their_board &cells, int n) {
    std::string letters;
    for (int x = 1; x <= n; x++)
        letters += std::string(x == 1 ? "" : " ") + static_cast<char>('a' + x - 1);
    std::string text = "\n   " + letters;
    for (int y = 1; y <= n; y++) {
        // Padding numbers below 10 puts row y's first cell at offset y + 2.
        text += "\n" + std::string(y - 1, ' ') + (y < 10 ? " " : "") + std::to_string(y);
        for (int x = 1; x <= n; x++)
            text += std::string(" ") + (cells[y][x] == 'B' ? 'X' : cells[y][x] == 'W' ? 'O' : '.');
        text += " " + std::to_string(y);
    }
    return text + "\n" + std::string(n + 2, ' ') + letters;
}
