#include "players/random_player.h"

#include <cstdlib>

#include "core/board.h"
#include "players/roster.h"

int random_fresh = 1;  // first-call flag: the generator is seeded once per run

namespace {

bool has_empty_cell(int side, int size) {
    for (int row = 1; row <= size; row++)
        for (int col = 1; col <= size; col++)
            if (get_cell(side, col, row) == EMPTY)
                return true;
    return false;
}

}  // namespace

int random_move(int side, int /*last_col*/, int /*last_row*/) {
    if (random_fresh == 1) {
        random_fresh = 0;
        std::srand(play_seed());  // --seed, or the clock's seconds
    }
    int size = board_size;
    if (!has_empty_cell(side, size))
        return 0;  // drawing could never end
    int col = 0;
    int row = 0;
    do {
        col = std::rand() % size + 1;
        row = std::rand() % size + 1;
    } while (get_cell(side, col, row) != EMPTY);
    return put_stone(side, col, row);
}
