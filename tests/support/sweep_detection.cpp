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

// The chains start from the side's own edge cells, as the frame holds them
// (marking a path turns its start cell into a marked one, which no longer
// starts a chain). The goal comes from the rules, not from the frame's codes
// nor from the game's choice: side 1's goal edge lies beside column n, side
// 2's beside row n.
int sweep_detect_connection(int side, int n, grid_row *labels) {
    fill_grid(-1, n + 2, labels);
    for (int r = 0; r <= n + 1; r++)
        if (board[r][0] == side)
            labels[r][0] = 0;
    for (int c = 0; c <= n + 1; c++)
        if (board[0][c] == side)
            labels[0][c] = 0;

    label_chains(labels, side, n);

    // Of the labelled stones on the goal line (column n for side 1, row n for
    // side 2), the one with the smallest label, the lowest row or column
    // among equals: the edge cell beside it takes the next label.
    int best = 0;
    int at = 0;
    for (int i = 1; i <= n; i++) {
        const int label = side == 1 ? labels[i][n] : labels[n][i];
        if (label > 0 && (best == 0 || label < best)) {
            best = label;
            at = i;
        }
    }
    if (best == 0)
        return 0;
    if (side == 1)
        labels[at][n + 1] = best + 1;
    else
        labels[n + 1][at] = best + 1;
    return 1;
}
