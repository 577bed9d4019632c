#include "falcon/patterns.h"

#include <atomic>

namespace {

// Row and column steps of the twelve cells: the six neighbours clockwise
// from up-left (as fast_board's ring), then the bridge cell beyond each
// neighbour and the next.
constexpr int STEP_ROW[PATTERN_CELLS] = {-1, -1, 0, 1, 1, 0, -2, -1, 1, 2, 1, -1};
constexpr int STEP_COL[PATTERN_CELLS] = {-1, 0, 1, 1, 0, -1, -1, 1, 2, 1, -1, -2};

// Where each of the twelve cells of a symmetry's image comes from: a half
// turn moves neighbour d to d + 3 and bridge d to d + 3; the reflection in
// the long diagonal moves neighbour d to -d and bridge d to 5 - d.
constexpr int SYMMETRY_PLACE[4][PATTERN_CELLS] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {3, 4, 5, 0, 1, 2, 9, 10, 11, 6, 7, 8},
    {0, 5, 4, 3, 2, 1, 11, 10, 9, 8, 7, 6},
    {3, 2, 1, 0, 5, 4, 8, 7, 6, 11, 10, 9},
};

// What a cell beyond the frame counts as: the edge it lies beyond, or
// nothing.
constexpr short BEYOND_SIDE1 = -1;
constexpr short BEYOND_SIDE2 = -2;
constexpr short BEYOND_NOTHING = -3;

// The twelve cells of every cell of the board of prepared_size: an index
// into fast_board::cell, or what lies beyond the frame there.
short targets[FAST_CELLS][PATTERN_CELLS];
int prepared_size = 0;

// The weight of every code, filled from the generated table once.
float code_weight[PATTERN_CODES];
std::atomic<int> weights_ready{0};

int power_of_three(int k) {
    int p = 1;
    for (int i = 0; i < k; i++)
        p *= 3;
    return p;
}

void prepare_targets(const fast_board *b) {
    const int n = b->size;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            for (int k = 0; k < PATTERN_CELLS; k++) {
                const int r = row + STEP_ROW[k];
                const int c = col + STEP_COL[k];
                short t;
                if (r >= 0 && r <= n + 1 && c >= 0 && c <= n + 1)
                    t = static_cast<short>(fast_cell(b, c, r));  // the board or its frame
                else if (r >= 1 && r <= n)
                    t = BEYOND_SIDE1;  // beyond the left or right edge
                else if (c >= 1 && c <= n)
                    t = BEYOND_SIDE2;  // beyond the top or bottom edge
                else
                    t = BEYOND_NOTHING;
                targets[cell][k] = t;
            }
        }
    prepared_size = n;
}

void prepare_weights() {
    if (weights_ready.load(std::memory_order_acquire))
        return;
    for (int code = 0; code < PATTERN_CODES; code++)
        code_weight[code] = 1.0f;
    for (int i = 0; i < pattern_weight_count; i++)
        for (int s = 0; s < 4; s++)
            code_weight[pattern_transform(pattern_weight_table[i].code, s)] = pattern_weight_table[i].weight;
    weights_ready.store(1, std::memory_order_release);
}

// The state of a board or frame value for side: 0 empty (or a corner of the
// frame), 1 side's, 2 the other's.
inline int state_of(unsigned char value, int side) {
    if (value == FAST_EMPTY || value == FAST_OFF)
        return 0;
    return (value & 3) == side ? 1 : 2;
}

}  // namespace

void pattern_prepare(const fast_board *b) {
    prepare_weights();
    if (prepared_size != b->size)
        prepare_targets(b);
}

int pattern_code(const fast_board *b, int cell, int side) {
    if (prepared_size != b->size)
        prepare_targets(b);
    int code = 0;
    int weight = 1;
    for (int k = 0; k < PATTERN_CELLS; k++, weight *= 3) {
        const short t = targets[cell][k];
        int state;
        if (t >= 0)
            state = state_of(b->cell[t], side);
        else if (t == BEYOND_NOTHING)
            state = 0;
        else
            state = (t == BEYOND_SIDE1 ? 1 : 2) == side ? 1 : 2;
        code += state * weight;
    }
    return code;
}

int pattern_near(const fast_board *b, int cell, int stone) {
    if (stone < 0)
        return PATTERN_NEAR_NONE;
    const int dr = fast_row(b, cell) - fast_row(b, stone);
    const int dc = fast_col(b, cell) - fast_col(b, stone);
    for (int k = 0; k < PATTERN_CELLS; k++)
        if (STEP_ROW[k] == dr && STEP_COL[k] == dc)
            return k < 6 ? PATTERN_NEAR_TOUCH : PATTERN_NEAR_BRIDGE;
    return PATTERN_NEAR_NONE;
}

int pattern_transform(int code, int symmetry) {
    if (code < 0 || code >= PATTERN_CODES || symmetry < 0 || symmetry > 3)
        return code;
    int digits[PATTERN_CELLS];
    for (int k = 0; k < PATTERN_CELLS; k++) {
        digits[k] = code % 3;
        code /= 3;
    }
    int out = 0;
    for (int k = 0; k < PATTERN_CELLS; k++)
        out += digits[k] * power_of_three(SYMMETRY_PLACE[symmetry][k]);
    return out;
}

int pattern_class(int code) {
    int least = code;
    for (int s = 1; s < 4; s++) {
        const int t = pattern_transform(code, s);
        if (t < least)
            least = t;
    }
    return least;
}

int pattern_edge(const fast_board *b, int cell, int side) {
    const int n = b->size;
    const int row = fast_row(b, cell);
    const int col = fast_col(b, cell);
    const int rows = row < n + 1 - row ? row : n + 1 - row;  // from the top or bottom edge
    const int cols = col < n + 1 - col ? col : n + 1 - col;  // from the left or right edge
    int own = side == 1 ? cols : rows;
    int other = side == 1 ? rows : cols;
    own = own > 5 ? 5 : own;
    other = other > 5 ? 5 : other;
    return (own - 1) * 5 + other - 1;
}

double pattern_weight(const fast_board *b, int cell, int side, int last, int own_last) {
    prepare_weights();
    return static_cast<double>(code_weight[pattern_code(b, cell, side)]) *
           static_cast<double>(pattern_near_weight[pattern_near(b, cell, last)]) *
           static_cast<double>(pattern_own_near_weight[pattern_near(b, cell, own_last)]) *
           static_cast<double>(pattern_edge_weight[pattern_edge(b, cell, side)]);
}
