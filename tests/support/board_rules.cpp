/*
 * Computes the expected values tests compare the game with: edge codes, chain lengths and one long
 * winding chain. Both chain queries run the same breadth-first search, which reads stones only
 * through the caller's predicate; one stops at the goal line, the other fills the whole depth
 * grid.
 */
#include "tests/support/board_rules.h"

#include <utility>
#include <vector>

int frame_code(int n, int row, int col) {
    // The order of the tests doesn't settle the corners; the column and row bounds do. For n = 3,
    // (0,0) gives 2, (0,4) gives 3, (4,4) gives 4 and (4,0) gives 1.
    if (row == 0 && col <= n)
        return 2;
    if (row == n + 1 && col >= 1)
        return 4;
    if (col == 0 && row >= 1)
        return 1;
    if (col == n + 1 && row <= n)
        return 3;
    return 0;
}

namespace {

const int steps[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}, {1, 0}};

// Breadth first from the home line; stops at the first goal-line cell when
// asked to, and returns its depth (0 when none is reached).
int search(int side, int n, const std::function<bool(int row, int col)> &in_chain,
           bool stop_at_goal, std::vector<std::vector<int>> &depth) {
    // Depth doubles as the visited mark: home cells start at 1, so 0 can only mean not reached.
    depth.assign(n + 2, std::vector<int>(n + 2, 0));
    std::vector<std::pair<int, int>> queue;
    for (int i = 1; i <= n; i++) {
        const int r = side == 1 ? i : 1;
        const int c = side == 1 ? 1 : i;
        if (in_chain(r, c)) {
            depth[r][c] = 1;
            queue.emplace_back(r, c);
        }
    }
    for (std::size_t head = 0; head < queue.size(); head++) {
        // Copied, not referenced, because emplace_back below may reallocate the queue.
        const auto [r, c] = queue[head];
        if (stop_at_goal && (side == 1 ? c : r) == n)
            return depth[r][c];  // breadth first: the first goal cell reached is nearest
        for (const auto &step : steps) {
            const int nr = r + step[0];
            const int nc = c + step[1];
            if (nr < 1 || nr > n || nc < 1 || nc > n || depth[nr][nc] != 0 || !in_chain(nr, nc))
                continue;
            depth[nr][nc] = depth[r][c] + 1;
            queue.emplace_back(nr, nc);
        }
    }
    return 0;
}

}  // namespace

int shortest_chain(int side, int n, const std::function<bool(int row, int col)> &in_chain) {
    std::vector<std::vector<int>> depth;
    return search(side, n, in_chain, true, depth);
}

std::vector<std::vector<int>> chain_distances(int side, int n,
                                              const std::function<bool(int row, int col)> &in_chain) {
    std::vector<std::vector<int>> depth;
    search(side, n, in_chain, false, depth);
    // Reached cells hold at least 1, so turning 0 into -1 never hides a real distance.
    for (auto &row : depth)
        for (int &d : row)
            if (d == 0)
                d = -1;
    return depth;
}

std::vector<std::pair<int, int>> serpentine_cells(int n) {
    std::vector<std::pair<int, int>> cells = {{1, 1}};
    for (int row = 1; row <= n - 1; row += 2) {
        // Row 1 gives 0, row 3 gives 1, row 5 gives 2, so the direction alternates. For n = 5 the
        // path is (1,1) to (1,4), (2,4), then (3,4) back to (3,2): 8 cells, with no goal cell.
        const bool towards_goal = (row / 2) % 2 == 0;
        for (int i = 2; i <= n - 1; i++)
            cells.emplace_back(row, towards_goal ? i : n + 1 - i);
        if (row + 2 <= n - 1)
            cells.emplace_back(row + 1, towards_goal ? n - 1 : 2);
        else if (towards_goal)
            cells.emplace_back(row, n);
    }
    return cells;
}
