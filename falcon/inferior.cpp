#include "falcon/inferior.h"

namespace {

// The side a neighbouring cell counts for: a stone's or an edge's side; 0
// for an empty cell or a corner of the frame.
int owner_of(unsigned char code) {
    if (code == FAST_EMPTY || code == FAST_OFF)
        return 0;
    return code & 3;
}

}  // namespace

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

int inferior_captured_owner(fast_board *b, int cell, int other) {
    for (int side = 1; side <= 2; side++) {
        b->cell[other] = static_cast<unsigned char>(side);
        const bool first = inferior_dead_owner(b, cell) != 0;
        b->cell[other] = FAST_EMPTY;
        if (!first)
            continue;
        b->cell[cell] = static_cast<unsigned char>(side);
        const bool second = inferior_dead_owner(b, other) != 0;
        b->cell[cell] = FAST_EMPTY;
        if (second)
            return side;
    }
    return 0;
}

int inferior_fill(fast_board *b, int captured) {
    const int n = b->size;
    int filled = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                const int cell = fast_cell(b, col, row);
                if (b->cell[cell] != FAST_EMPTY)
                    continue;
                const int dead = inferior_dead_owner(b, cell);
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
                    const int owner = inferior_captured_owner(b, cell, other);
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
