#include "falcon/inferior.h"

namespace {

// The side a neighbouring cell counts for: a stone's or an edge's side; 0
// for an empty cell or a corner of the frame.
int owner_of(unsigned char code) {
    if (code == FAST_EMPTY || code == FAST_OFF)
        return 0;
    return code & 3;
}

// Whether the cell is of no use to side: the neighbours it may still hold
// (not the other side's, not a corner of the frame) make at most one run,
// the ring broken by the others, with every inner cell of the run its own
// already. With none broken, its empty ones must be at most two, in a row.
bool useless_to(const int owners[6], int side) {
    int blocked_at = -1, empty = 0;
    for (int d = 0; d < 6; d++) {
        if (owners[d] == 3 - side || owners[d] == 3)
            blocked_at = d;
        empty += owners[d] == 0;
    }
    if (blocked_at < 0) {
        // Its stones then make one run when the empty cells are in a row,
        // and each empty cell touches it when there are at most two.
        if (empty > 2)
            return false;
        int starts = 0;
        for (int d = 0; d < 6; d++)
            starts += owners[d] == 0 && owners[(d + 5) % 6] != 0;
        return starts <= 1;
    }
    // Walk round from the blocked cell (the walk ends on it, so no run
    // wraps round): each run of cells the side may hold; at most one, its
    // inner cells not empty.
    int runs = 0;
    for (int step = 1; step <= 6; step++) {
        const int d = (blocked_at + step) % 6;
        if (owners[d] == 3 - side || owners[d] == 3)
            continue;
        if (++runs > 1)
            return false;
        int end = step;
        while (end + 1 <= 6 && owners[(blocked_at + end + 1) % 6] != 3 - side && owners[(blocked_at + end + 1) % 6] != 3)
            end++;
        for (int inner = step + 1; inner < end; inner++)
            if (owners[(blocked_at + inner) % 6] == 0)
                return false;
        step = end;
    }
    return true;
}

}  // namespace

int inferior_dead_wide(const fast_board *b, int cell) {
    int owners[6], count[4] = {0, 0, 0, 0};
    for (int d = 0; d < 6; d++) {
        const unsigned char code = b->cell[cell + b->ring[d]];
        owners[d] = code == FAST_OFF ? 3 : owner_of(code);
        count[owners[d]]++;
    }
    if (!useless_to(owners, 1) || !useless_to(owners, 2))
        return 0;
    return count[2] > count[1] ? 2 : 1;
}

int inferior_dead_owner(const fast_board *b, int cell) {
    int owners[6];
    for (int d = 0; d < 6; d++)
        owners[d] = owner_of(b->cell[cell + b->ring[d]]);
    for (int start = 0; start < 6; start++) {
        const int side = owners[start];
        if (side == 0)
            continue;
        int run = 1;
        while (run < 4 && owners[(start + run) % 6] == side)
            run++;
        if (run == 4)
            return side;
    }
    return 0;
}

int inferior_captured_owner(fast_board *b, int cell, int other, int wide) {
    const auto dead = [b, wide](int at) {
        return (wide ? inferior_dead_wide(b, at) : inferior_dead_owner(b, at)) != 0;
    };
    for (int side = 1; side <= 2; side++) {
        b->cell[other] = static_cast<unsigned char>(side);
        const bool first = dead(cell);
        b->cell[other] = FAST_EMPTY;
        if (!first)
            continue;
        b->cell[cell] = static_cast<unsigned char>(side);
        const bool second = dead(other);
        b->cell[cell] = FAST_EMPTY;
        if (second)
            return side;
    }
    return 0;
}

int inferior_killer(fast_board *b, int cell, int killer, int wide) {
    for (int d = 0; d < 6; d++) {
        const int other = cell + b->ring[d];
        if (b->cell[other] != FAST_EMPTY)
            continue;
        b->cell[other] = static_cast<unsigned char>(killer);
        const bool dead = (wide ? inferior_dead_wide(b, cell) : inferior_dead_owner(b, cell)) != 0;
        b->cell[other] = FAST_EMPTY;
        if (dead)
            return other;
    }
    return -1;
}

int inferior_fill(fast_board *b, int flags) {
    const int captured = flags & INFERIOR_CAPTURED;
    const int wide = (flags & INFERIOR_WIDE_DEAD) != 0;
    const int n = b->size;
    int filled = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                const int cell = fast_cell(b, col, row);
                if (b->cell[cell] != FAST_EMPTY)
                    continue;
                const int dead = wide ? inferior_dead_wide(b, cell) : inferior_dead_owner(b, cell);
                if (dead != 0) {
                    b->cell[cell] = static_cast<unsigned char>(dead);
                    filled++;
                    changed = true;
                    continue;
                }
                if (!captured)
                    continue;
                // Each neighbouring pair once: the neighbour to the right,
                // down-right and down (the other three are the opposites).
                for (int d = 2; d <= 4; d++) {
                    const int other = cell + b->ring[d];
                    if (b->cell[other] != FAST_EMPTY)
                        continue;
                    const int owner = inferior_captured_owner(b, cell, other, wide);
                    if (owner != 0) {
                        b->cell[cell] = static_cast<unsigned char>(owner);
                        b->cell[other] = static_cast<unsigned char>(owner);
                        filled += 2;
                        changed = true;
                        break;
                    }
                }
            }
    }
    return filled;
}
