#include "core/connection.h"

int distance_map[BOARD_DIM][BOARD_DIM];  // labels left by the last detection
int detection_queue[DETECTION_QUEUE_SIZE];  // cells waiting in the breadth-first pass

namespace {

// The six neighbours of (r, c), in the order every search tests them:
// up-right, up-left, left, right, down-right, down-left in the picture.
const int neighbour_steps[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}, {1, 0}};

// Labels every stone of the side by its breadth-first distance from the home
// edge in one pass, each stone once. The queue starts with the start cells
// (label 0); a stone reached from a cell gets one more than that cell and
// joins the back, so the cells leave the queue by increasing label and each
// stone is first reached from a neighbour with the smallest label it has: its
// label is the number of stones of its shortest chain. Only playing cells are
// labelled; the bounds test also keeps the start cells' steps inside the grid.
void label_chains(int side, int n, int queued) {
    for (int head = 0; head < queued; head++) {
        const int r = detection_queue[head] / BOARD_DIM;
        const int c = detection_queue[head] % BOARD_DIM;
        const int next = distance_map[r][c] + 1;
        for (const auto &step : neighbour_steps) {
            const int nr = r + step[0];
            const int nc = c + step[1];
            if (nr >= 1 && nr <= n && nc >= 1 && nc <= n && board[nr][nc] == side &&
                distance_map[nr][nc] < 0) {
                distance_map[nr][nc] = next;
                detection_queue[queued++] = nr * BOARD_DIM + nc;
            }
        }
    }
}

}  // namespace

int detect_connection(int side, int n) {
    fill_grid(-1, n + 2, distance_map);
    // Start cells; side 2's corner (0, 0) is found by both scans and queued once.
    int queued = 0;
    for (int r = 0; r <= n + 1; r++)
        if (board[r][0] == side) {
            distance_map[r][0] = 0;
            detection_queue[queued++] = r * BOARD_DIM;
        }
    for (int c = 0; c <= n + 1; c++)
        if (board[0][c] == side && distance_map[0][c] < 0) {
            distance_map[0][c] = 0;
            detection_queue[queued++] = c;
        }

    label_chains(side, n, queued);

    const int goal = marked_code(side);
    // Right edge: the smallest label among the stones in column n; the
    // strict comparison keeps the lowest row among equal labels.
    int best = 0;
    int goal_row = 0;
    for (int r = 1; r <= n + 1; r++) {
        int label = distance_map[r][n];
        if (board[r][n + 1] == goal && label > 0 && (best == 0 || label < best)) {
            best = label;
            goal_row = r;
        }
    }
    if (best > 0) {
        distance_map[goal_row][n + 1] = best + 1;
        return 1;
    }
    // Bottom edge, likewise, keeping the lowest column.
    int goal_col = 0;
    for (int c = 1; c <= n + 1; c++) {
        int label = distance_map[n][c];
        if (board[n + 1][c] == goal && label > 0 && (best == 0 || label < best)) {
            best = label;
            goal_col = c;
        }
    }
    if (best > 0) {
        distance_map[n + 1][goal_col] = best + 1;
        return 1;
    }
    return 0;
}

void mark_winning_path(int side, int n) {
    int r = 0;
    int c = 0;
    for (int row = 1; row <= n + 1 && r == 0; row++)
        if (distance_map[row][n + 1] > 0) {
            r = row;
            c = n + 1;
        }
    for (int col = 1; col <= n + 1 && r == 0; col++)
        if (distance_map[n + 1][col] > 0) {
            r = n + 1;
            c = col;
        }
    if (r == 0)
        return;  // no goal cell: no successful detection came before

    int d = distance_map[r][c];
    for (;;) {
        board[r][c] = marked_code(side);
        if (d <= 0)
            return;  // the start cell ends the path, marked too
        d--;
        bool moved = false;
        for (const auto &step : neighbour_steps) {
            int nr = r + step[0];
            int nc = c + step[1];
            if (nr >= 0 && nr < BOARD_DIM && nc >= 0 && nc < BOARD_DIM && distance_map[nr][nc] == d) {
                r = nr;
                c = nc;
                moved = true;
                break;
            }
        }
        if (!moved)
            return;
    }
}
