#include "tests/support/sweep_detection.h"

namespace {

// The six neighbours of (r, c) in the order the game tests them.
const int neighbour_steps[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}, {1, 0}};

bool has_neighbour_labelled(const grid_row *labels, int r, int c, int label) {
    for (const auto &step : neighbour_steps)
        if (labels[r + step[0]][c + step[1]] == label)
            return true;
    return false;
}

// The sweep at level L labels exactly the stones next to level L.
void label_chains(grid_row *labels, int side, int n) {
    for (int level = 0;; level++) {
        bool labelled = false;
        for (int r = 1; r <= n; r++)
            for (int c = 1; c <= n; c++)
                if (board[r][c] == side && labels[r][c] < 0 &&
                    has_neighbour_labelled(labels, r, c, level)) {
                    labels[r][c] = level + 1;
                    labelled = true;
                }
        if (!labelled)
            return;
    }
}

}  // namespace

int sweep_detect_connection(int side, int n, grid_row *labels) {
    fill_grid(-1, n + 2, labels);
    for (int r = 0; r <= n + 1; r++)
        if (board[r][0] == side)
            labels[r][0] = 0;
    for (int c = 0; c <= n + 1; c++)
        if (board[0][c] == side)
            labels[0][c] = 0;

    label_chains(labels, side, n);

    const int goal = marked_code(side);
    // Right edge: the smallest label in column n, the lowest row among equals.
    int best = 0;
    int goal_row = 0;
    for (int r = 1; r <= n + 1; r++) {
        int label = labels[r][n];
        if (board[r][n + 1] == goal && label > 0 && (best == 0 || label < best)) {
            best = label;
            goal_row = r;
        }
    }
    if (best > 0) {
        labels[goal_row][n + 1] = best + 1;
        return 1;
    }
    // Bottom edge, likewise, keeping the lowest column.
    int goal_col = 0;
    for (int c = 1; c <= n + 1; c++) {
        int label = labels[n][c];
        if (board[n + 1][c] == goal && label > 0 && (best == 0 || label < best)) {
            best = label;
            goal_col = c;
        }
    }
    if (best > 0) {
        labels[n + 1][goal_col] = best + 1;
        return 1;
    }
    return 0;
}
