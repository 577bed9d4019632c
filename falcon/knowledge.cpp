/*
 * Settles a position by a chain of tests, returning at the first that decides: a win on the filled
 * board, the mover's connections, then the opponent's. Each test reads k->filled, so the copy and
 * fill come first. The caller's board is never changed; it serves to pick a winning cell that is
 * still empty there.
 */
#include "falcon/knowledge.h"

#include <cstring>

#include "falcon/inferior.h"

namespace {

// A cell of set that is empty on b; -1 for none.
int empty_cell_in(const fast_board *b, const vc_set *set) {
    // Bits number the playable cells alone, 121 of them at size 11, so each is translated before
    // the board is read.
    const int bits = b->size * b->size;
    for (int i = 0; i < bits; i++)
        if (vc_has(set, i) && b->cell[vc_cell_of(b, i)] == FAST_EMPTY)
            return vc_cell_of(b, i);
    return -1;
}

// A negative move becomes verdict 0 with no cells, so +1 always comes with a cell to play.
int won_with(int move, int *cells, int *count) {
    if (move < 0) {
        *count = 0;
        return 0;
    }
    cells[0] = move;
    *count = 1;
    return 1;
}

}  // namespace

int knowledge_some_move(const fast_board *b, const fast_board *filled, int side, const vc_set *within) {
    int fallback = -1;
    const int n = b->size;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            if (within != nullptr && vc_has(within, vc_bit_of(b, cell)) && filled->cell[cell] == FAST_EMPTY)
                return cell;
            if (within == nullptr && filled->cell[cell] == side)
                return cell;
            if (fallback < 0)
                fallback = cell;
        }
    return fallback;
}

int knowledge_moves(knowledge_state *k, const fast_board *b, int side, int *cells, int *count) {
    const int other = 3 - side;
    std::memcpy(&k->filled, b, sizeof *b);
    inferior_fill(&k->filled, k->fill_captured);
    *count = 0;
    // A board filled to a win: whatever the side to move plays keeps it,
    // and a stone on a cell the fill-in gave it makes the win real.
    if (fast_has_won(&k->filled, side))
        return won_with(knowledge_some_move(b, &k->filled, side, nullptr), cells, count);
    if (fast_has_won(&k->filled, other))
        return -1;
    vc_compute(&k->vc, &k->filled, side, &k->mine);
    if (k->mine.semi)
        return won_with(k->mine.key, cells, count);
    if (k->mine.full) {
        // The carrier may hold no empty cell, hence the second choice below.
        int move = empty_cell_in(&k->filled, &k->mine.full_carrier);
        if (move < 0)
            move = knowledge_some_move(b, &k->filled, side, nullptr);
        return won_with(move, cells, count);
    }
    // Reached only without a win for side; earlier returns leave k->theirs as a previous call set
    // it.
    vc_compute(&k->vc, &k->filled, other, &k->theirs);
    if (k->theirs.full)
        return -1;
    const fast_board *f = &k->filled;
    const int n = f->size;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(f, col, row);
            if (f->cell[cell] != FAST_EMPTY)
                continue;
            // With 40 empty cells and 3 in the must-play region, 3 are listed.
            if (k->theirs.semi && !vc_has(&k->theirs.must_play, vc_bit_of(f, cell)))
                continue;
            cells[(*count)++] = cell;
        }
    // No candidate left means every move loses, so 0 here comes with at least one cell.
    return *count == 0 ? -1 : 0;
}
