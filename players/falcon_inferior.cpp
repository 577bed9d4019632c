#include "players/falcon_inferior.h"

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

int inferior_fill(fast_board *b) {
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
                // Captured pairs are not filled: on 4 x 4 the engine's
                // knowledge test found a position (white a1 b1 d4, black d1
                // a3 c3 d3, white to move and winning) that their fill-in
                // turned into black's win.
            }
    }
    return filled;
}
