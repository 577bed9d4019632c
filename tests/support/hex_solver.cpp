#include "tests/support/hex_solver.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include "tests/support/board_rules.h"
#include "tests/support/board_text.h"

namespace {

std::unordered_map<std::uint64_t, bool> solved;  // key of a position and side to move: wins

// Reads the cells as base-3 digits, then appends the side to move and the size in the low five
// bits. A 2 x 2 board 1,0,0,2 with side 2 to move gives 29, then 59, then 59 * 32 + 2 = 1890. Keys
// stay distinct up to 6 x 6, where 3^36 * 64 still fits in 64 bits.
std::uint64_t key_of(const solver_position &p, int to_move) {
    std::uint64_t key = 0;
    for (int v : p.cells)
        key = key * 3 + static_cast<std::uint64_t>(v);
    return (key * 2 + static_cast<std::uint64_t>(to_move - 1)) * 32 + static_cast<std::uint64_t>(p.n);
}

// Cells in the order they are tried: nearest the centre first, which finds
// the winning moves of small boards soonest.
std::vector<int> move_order(int n) {
    std::vector<int> order;
    for (int i = 0; i < n * n; i++)
        order.push_back(i);
    const double mid = (n - 1) / 2.0;
    // The small term in the cell number breaks ties towards the lower index: for n = 3 the order
    // is 4, 1, 3, 5, 7, 0, 2, 6, 8.
    auto distance = [&](int cell) {
        const double r = cell / n - mid;
        const double c = cell % n - mid;
        return r * r + c * c + 0.01 * cell;
    };
    for (std::size_t i = 1; i < order.size(); i++)
        for (std::size_t j = i; j > 0 && distance(order[j]) < distance(order[j - 1]); j--)
            std::swap(order[j], order[j - 1]);
    return order;
}

// A move is good when it joins the mover's edges or leaves the opponent, now to move, without a
// win. With no empty cell left the result is false.
bool wins(solver_position &p, int to_move, const std::vector<int> &order) {
    const std::uint64_t key = key_of(p, to_move);
    auto found = solved.find(key);
    if (found != solved.end())
        return found->second;
    bool result = false;
    for (int cell : order) {
        if (p.cells[cell] != 0)
            continue;
        p.cells[cell] = to_move;
        const bool good = solver_connected(p, to_move) || !wins(p, 3 - to_move, order);
        // The stone comes off before the loop can end, because every level of the recursion shares
        // p.
        p.cells[cell] = 0;
        if (good) {
            result = true;
            break;
        }
    }
    solved.emplace(key, result);
    return result;
}

}  // namespace

solver_position position_from_rows(const std::vector<std::string> &rows) {
    solver_position p;
    std::string error;
    if (read_board_rows(rows, &p.cells, &error))
        p.n = static_cast<int>(rows.size());
    else
        ADD_FAILURE() << "the position's text: " << error;
    return p;
}

// A flood fill of the side's stones from its home line over the six
// neighbours (r-1, c), (r-1, c-1), (r, c-1), (r, c+1), (r+1, c+1), (r+1, c),
// in fixed arrays: the exhaustive search asks it at every node, and under
// the sanitizers a search that allocates took most of the suite's time.
bool solver_connected(const solver_position &p, int side) {
    const int n = p.n;
    constexpr int MOST_CELLS = 26 * 26;
    if (n < 1 || n * n > MOST_CELLS)
        return false;
    int stack[MOST_CELLS];
    bool seen[MOST_CELLS] = {};
    int top = 0;
    for (int i = 0; i < n; i++) {
        const int cell = side == 1 ? i * n : i;  // column 1 for side 1, row 1 for side 2
        if (p.cells[static_cast<std::size_t>(cell)] == side) {
            seen[cell] = true;
            stack[top++] = cell;
        }
    }
    static const int row_step[6] = {-1, -1, 0, 0, 1, 1};
    static const int col_step[6] = {0, -1, -1, 1, 1, 0};
    while (top > 0) {
        const int cell = stack[--top];
        const int row = cell / n;
        const int col = cell % n;
        if ((side == 1 ? col : row) == n - 1)
            return true;
        for (int d = 0; d < 6; d++) {
            const int r = row + row_step[d];
            const int c = col + col_step[d];
            if (r < 0 || r >= n || c < 0 || c >= n)
                continue;
            const int next = r * n + c;
            if (!seen[next] && p.cells[static_cast<std::size_t>(next)] == side) {
                seen[next] = true;
                stack[top++] = next;
            }
        }
    }
    return false;
}

bool solver_side_wins(const solver_position &p, int to_move) {
    solver_position copy = p;
    return wins(copy, to_move, move_order(p.n));
}

int solver_winner(const solver_position &p, int to_move) {
    if (solver_connected(p, 1))
        return 1;
    if (solver_connected(p, 2))
        return 2;
    return solver_side_wins(p, to_move) ? to_move : 3 - to_move;
}

std::vector<int> solver_winning_moves(const solver_position &p, int to_move) {
    solver_position copy = p;
    const std::vector<int> order = move_order(p.n);
    std::vector<int> moves;
    for (int cell = 0; cell < p.n * p.n; cell++) {
        if (copy.cells[cell] != 0)
            continue;
        copy.cells[cell] = to_move;
        // Unlike wins, this goes on after a good move, to gather them all.
        if (solver_connected(copy, to_move) || !wins(copy, 3 - to_move, order))
            moves.push_back(cell);
        copy.cells[cell] = 0;
    }
    return moves;
}

void solver_forget() { solved.clear(); }

bool solver_finished(const solver_position &p) { return solver_connected(p, 1) || solver_connected(p, 2); }

std::string solver_text(const solver_position &p) {
    std::string s;
    for (int i = 0; i < p.n * p.n; i++) {
        s += ".OX"[p.cells[i]];
        if (i % p.n == p.n - 1)
            s += '/';
    }
    return s;
}
