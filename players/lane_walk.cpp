#include "players/lane_walk.h"

#include <cassert>

#include "core/board.h"
#include "players/roster.h"

int walk_fresh = 1;    // first-call flag
int walk_advance = 0;  // the walk's last stone: its line from the home edge
int walk_lane = 0;     // the walk's last stone: its cell along that line

int oriented_get(int side, int advance, int lane) {
    return side == 1 ? get_cell(side, advance, lane) : get_cell(side, lane, advance);
}

int oriented_put(int side, int advance, int lane) {
    return side == 1 ? put_stone(side, advance, lane) : put_stone(side, lane, advance);
}

namespace {

bool is_free(int side, int advance, int lane) {
    return oriented_get(side, advance, lane) == EMPTY;
}

// The first stone: the lowest free lane of the line next to the home edge.
// When that whole line is taken, the scan stops at its last lane and the
// refused placement there gives up.
int open_walk(int side) {
    walk_lane = 1;
    while (!is_free(side, 1, walk_lane) && oriented_get(side, 1, walk_lane + 1) != -1)
        walk_lane++;
    int placed = oriented_put(side, 1, walk_lane);
    if (placed)
        walk_advance = 1;
    return placed;
}

}  // namespace

int kestrel_move(int side, int /*last_col*/, int /*last_row*/) {
    if (walk_fresh == 1) {
        walk_fresh = 0;
        walk_lane = 0;
        walk_advance = 0;
    }
    if (walk_advance == 0)
        return open_walk(side);

    // Ahead, ahead and one lane up, sideways up, sideways down; never back.
    static const int steps[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, -1}};
    for (const auto &step : steps) {
        int advance = walk_advance + step[0];
        int lane = walk_lane + step[1];
        if (is_free(side, advance, lane)) {
            walk_advance = advance;
            walk_lane = lane;
            return oriented_put(side, advance, lane);
        }
    }
    // All four taken: the attempt on its own last stone is refused.
    return oriented_put(side, walk_advance, walk_lane);
}

void reset_lane_walk() {
    walk_fresh = 1;
    walk_advance = 0;
    walk_lane = 0;
}

void lane_walk_lost_stone() { walk_fresh = 1; }

void lane_walk_save(seat_memory *memory) { *memory = seat_memory{{walk_fresh, walk_advance, walk_lane, 0}}; }

void lane_walk_restore(const seat_memory *memory, int side) {
    walk_fresh = memory->words[0];
    walk_advance = memory->words[1];
    walk_lane = memory->words[2];
    // A controller puts a walk back whenever it takes back the walk's stone,
    // so the walk's last stone is always on the board.
    assert(walk_advance == 0 || oriented_get(side, walk_advance, walk_lane) == side);
    (void)side;
}
