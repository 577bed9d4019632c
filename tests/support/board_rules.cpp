#include "tests/support/board_rules.h"

#include <utility>
#include <vector>

int frame_code(int n, int row, int col) {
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

int shortest_chain(int side, int n, const std::function<bool(int row, int col)> &in_chain) {
    static const int steps[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}, {1, 0}};
    std::vector<std::vector<int>> depth(n + 2, std::vector<int>(n + 2, 0));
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
        const auto [r, c] = queue[head];
        if ((side == 1 ? c : r) == n)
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
