/*
 * Lays a Hex board out in one flat byte array, so that a neighbour is a fixed offset away and a
 * frame of coded cells stands in for bounds checks. A flood fill over one side's stones is the
 * shared basis for telling a finished win and for finding cells that would complete one. A playout
 * works on a board and its list of empty cells together, and the two must describe the same
 * position when it starts. The last part compares boards, to tell whether a later position grew
 * out of an earlier one.
 */
#include "falcon/board.h"

#include <cstring>

void fast_setup(fast_board *b, int size) {
    const int w = size + 2;
    b->size = size;
    b->stride = w;
    // Clockwise: (r-1, c-1), (r-1, c), (r, c+1), (r+1, c+1), (r+1, c), (r, c-1).
    const int ring[6] = {-w - 1, -w, 1, w + 1, w, -1};
    // The order matters: fast_bridge_replies relies on entries d and d + 1 being neighbours of
    // each other. For size 3 the stride is 5 and the offsets are -6, -5, 1, 6, 5, -1.
    std::memcpy(b->ring, ring, sizeof ring);
    // Clears the whole array, also the bytes past a small board's frame, so that fast_leads_to can
    // compare whole arrays.
    std::memset(b->cell, FAST_EMPTY, sizeof b->cell);
    for (int i = 1; i <= size; i++) {
        b->cell[0 * w + i] = 2 | FAST_EDGE;           // top
        b->cell[(size + 1) * w + i] = 2 | FAST_EDGE;  // bottom
        b->cell[i * w + 0] = 1 | FAST_EDGE;           // left
        b->cell[i * w + size + 1] = 1 | FAST_EDGE;    // right
    }
    b->cell[0] = FAST_OFF;
    b->cell[size + 1] = FAST_OFF;
    b->cell[(size + 1) * w] = FAST_OFF;
    b->cell[(size + 1) * w + size + 1] = FAST_OFF;
}

void fast_copy_game(fast_board *b) {
    const int n = get_size();
    fast_setup(b, n);
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int code = get_cell(1, col, row);
            if (code == 1 || code == 2)
                b->cell[fast_cell(b, col, row)] = static_cast<unsigned char>(code);
        }
}

namespace {

// Whether a playing cell lies on side's home line (next to its home edge),
// or on its goal line.
bool on_home_line(const fast_board *b, int side, int cell) {
    return side == 1 ? fast_col(b, cell) == 1 : fast_row(b, cell) == 1;
}
bool on_goal_line(const fast_board *b, int side, int cell) {
    return side == 1 ? fast_col(b, cell) == b->size : fast_row(b, cell) == b->size;
}

// Marks in reached every stone of side joined to the stones on the line
// (home or goal) through side's stones. Frame cells are never entered.
void flood_from_line(const fast_board *b, int side, bool home, unsigned char *reached) {
    // A cell is marked before it is queued, so it enters at most once and the queue cannot
    // overflow.
    int queue[FAST_CELLS];
    int head = 0;
    int tail = 0;
    const int n = b->size;
    for (int i = 1; i <= n; i++) {
        int line = home ? 1 : n;
        int cell = side == 1 ? fast_cell(b, line, i) : fast_cell(b, i, line);
        if (b->cell[cell] == side) {
            reached[cell] = 1;
            queue[tail++] = cell;
        }
    }
    while (head < tail) {
        const int cell = queue[head++];
        for (int d = 0; d < 6; d++) {
            const int next = cell + b->ring[d];
            // Frame bytes are 5, 6 or 7 and never equal a side, so the flood stops at the frame
            // without a range check.
            if (b->cell[next] == side && !reached[next]) {
                reached[next] = 1;
                queue[tail++] = next;
            }
        }
    }
}

}  // namespace

int fast_has_won(const fast_board *b, int side) {
    unsigned char reached[FAST_CELLS];
    std::memset(reached, 0, sizeof reached);
    flood_from_line(b, side, true, reached);
    const int n = b->size;
    for (int i = 1; i <= n; i++) {
        int cell = side == 1 ? fast_cell(b, n, i) : fast_cell(b, i, n);
        if (reached[cell])
            return 1;
    }
    return 0;
}

// Floods from both lines first; an empty cell then wins when it touches or lies on both ends. The
// board itself is not changed.
int fast_winning_cells(const fast_board *b, int side, int *cells) {
    unsigned char from_home[FAST_CELLS];
    unsigned char from_goal[FAST_CELLS];
    std::memset(from_home, 0, sizeof from_home);
    std::memset(from_goal, 0, sizeof from_goal);
    flood_from_line(b, side, true, from_home);
    flood_from_line(b, side, false, from_goal);
    const int n = b->size;
    int count = 0;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            bool home = on_home_line(b, side, cell);
            bool goal = on_goal_line(b, side, cell);
            for (int d = 0; d < 6 && !(home && goal); d++) {
                const int next = cell + b->ring[d];
                // Frame cells are never marked, so looking them up here is harmless; the edges are
                // accounted for by the two line tests above.
                home = home || from_home[next];
                goal = goal || from_goal[next];
            }
            if (home && goal)
                cells[count++] = cell;
        }
    return count;
}

int fast_bridge_replies(const fast_board *b, int side, int intruder, int *replies) {
    int count = 0;
    for (int d = 0; d < 6; d++) {
        const int first = intruder + b->ring[d];
        const int carrier = intruder + b->ring[(d + 1) % 6];
        const int second = intruder + b->ring[(d + 2) % 6];
        // Masking with 3 lets an edge cell (5 or 6) count as a stone of its side, while a corner
        // gives 3 and matches neither. The carrier lies between first and second on the ring, so
        // it is the bridge's other cell. At most three replies can be found.
        if ((b->cell[first] & 3) == side && (b->cell[second] & 3) == side && b->cell[carrier] == FAST_EMPTY)
            replies[count++] = carrier;
    }
    return count;
}

std::uint64_t rng_next(std::uint64_t *state) {
    std::uint64_t x = *state;
    // A state of 0 would stay 0 for ever, which is why rng_seeded avoids it.
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    *state = x;
    return x * 0x2545F4914F6CDD1DULL;
}

unsigned rng_below(std::uint64_t *state, unsigned bound) {
    const std::uint64_t high = rng_next(state) >> 32;
    // Scales a 32-bit number to the range without a division: with bound 6, a high half of
    // 0x80000000 gives 3.
    return static_cast<unsigned>((high * bound) >> 32);
}

std::uint64_t rng_seeded(std::uint64_t seed) {
    // splitmix64 of the seed spreads nearby seeds apart.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z == 0 ? 0x9E3779B97F4A7C15ULL : z;
}

void empty_cells_of(const fast_board *b, empty_cells *e) {
    e->count = 0;
    const int n = b->size;
    // Bytes of 0xff make each short -1, the mark for a cell not in the list.
    std::memset(e->where, 0xff, sizeof e->where);
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] == FAST_EMPTY) {
                e->where[cell] = static_cast<short>(e->count);
                e->cells[e->count++] = cell;
            }
        }
}

void empty_cells_take(empty_cells *e, int cell) {
    const int at = e->where[cell];
    if (at < 0)
        return;
    // The last entry moves into the gap, so removal takes constant time but the list loses its
    // order: taking 8 from 7, 8, 9, 5 leaves 7, 5, 9.
    const int last = e->cells[--e->count];
    e->cells[at] = last;
    e->where[last] = static_cast<short>(at);
    // Must come after the line above: when cell is itself the last entry, both write the same slot
    // and -1 has to remain.
    e->where[cell] = -1;
}

int fast_playout(fast_board *b, empty_cells *e, int to_move, int last_stone, int bridges, std::uint64_t *rng) {
    int side = to_move;
    int last = bridges ? last_stone : -1;
    while (e->count > 0) {
        int cell = -1;
        if (last >= 0) {
            int replies[6];
            const int found = fast_bridge_replies(b, side, last, replies);
            // A single reply is played without drawing a random number.
            if (found > 0)
                cell = replies[found == 1 ? 0 : rng_below(rng, static_cast<unsigned>(found))];
        }
        if (cell < 0)
            cell = e->cells[rng_below(rng, static_cast<unsigned>(e->count))];
        empty_cells_take(e, cell);
        b->cell[cell] = static_cast<unsigned char>(side);
        if (bridges)
            last = cell;
        side = 3 - side;
    }
    // A full Hex board has exactly one winner, so testing side 1 is enough.
    return fast_has_won(b, 1) ? 1 : 2;
}

int fast_moves_since(const fast_board *was, int was_to_move, const fast_board *now, int to_move, int *moves) {
    if (was->size != now->size)
        return -1;
    int count = 0;
    int stones[2] = {-1, -1};  // the new stone of each side, by side - 1
    const int n = now->size;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(now, col, row);
            const unsigned char before = was->cell[cell];
            const unsigned char after = now->cell[cell];
            if (before == after)
                continue;
            // The order of the tests matters: once before is known to be empty, after must be a
            // stone, so after - 1 is a valid index.
            if (before != FAST_EMPTY || stones[after - 1] >= 0)
                return -1;  // a stone taken away, or two new stones of one side
            stones[after - 1] = cell;
            count++;
        }
    const int first = was_to_move;
    if (count == 0)
        return to_move == first ? 0 : -1;
    if (count == 1 && stones[first - 1] >= 0 && to_move == 3 - first) {
        moves[0] = stones[first - 1];
        return 1;
    }
    // Two new stones are one of each side here, since a second of the same side was turned down
    // above. The index 2 - first picks the other side: 1 when first is 1, 0 when it is 2.
    if (count == 2 && to_move == first) {
        moves[0] = stones[first - 1];
        moves[1] = stones[2 - first];
        return 2;
    }
    return -1;
}

bool fast_leads_to(const fast_board *searched, const fast_board *b, const int *moves, int since,
                   const fast_board *root) {
    fast_board expected;
    std::memcpy(&expected, searched, sizeof expected);
    for (int k = 0; k < since; k++) {
        if (expected.cell[moves[k]] != FAST_EMPTY)
            return false;
        expected.cell[moves[k]] = b->cell[moves[k]];
    }
    // Compares the frame too, so boards of different sizes do not match.
    return std::memcmp(expected.cell, root->cell, sizeof expected.cell) == 0;
}
