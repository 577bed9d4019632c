#include "players/falcon.h"

#include "core/board.h"
#include "core/swap_rule.h"
#include "falcon/analysis.h"
#include "falcon/netsearch.h"
#include "falcon/play.h"
#include "platform/clock.h"
#include "players/roster.h"

int falcon_fresh = 1;                // first-call flag
std::uint64_t falcon_seed_state = 0; // the seeds of the moves, one after another
search_result falcon_last_search{};  // the last move's search

namespace {

std::uint64_t analysis_count = 0;  // searches of falcon_analyse, for their seeds

// The search under way, shown on the console's thinking line and on a
// controller's display, where there are such.
void show_progress(long playouts, int best_cell, const fast_board *b) {
    if (falcon_config.thinking != nullptr)
        falcon_config.thinking(playouts, best_cell, b);
    if (falcon_config.display != nullptr)
        falcon_config.display(playouts, best_cell, b);
}

// Whether no stone is on b yet.
bool board_is_empty(const fast_board *b) {
    for (int row = 1; row <= b->size; row++)
        for (int col = 1; col <= b->size; col++)
            if (b->cell[fast_cell(b, col, row)] != FAST_EMPTY)
                return false;
    return true;
}

}  // namespace

long falcon_clock_budget_ms(long left_ms, int stones_left, long byo_ms, int byo_stones, int empties) {
    if (left_ms < 0)
        left_ms = 0;
    long budget;
    if (stones_left > 0) {
        budget = left_ms / stones_left;  // a byo-yomi period: an equal share each
    } else {
        // Main time: a share of what is left for this side's moves still to
        // come (a Hex game rarely fills its board: a third of the empty
        // cells, at least ten), then the byo-yomi's share on top of it.
        const int moves = empties / 3 > 10 ? empties / 3 : 10;
        budget = left_ms / moves;
        if (byo_ms > 0) {
            const int stones = byo_stones > 0 ? byo_stones : 1;
            budget += byo_ms / stones;
        } else if (budget > left_ms / 2) {
            budget = left_ms / 2;
        }
    }
    return budget > 1 ? budget : 1;
}

int falcon_move(int side, int last_col, int last_row) {
    if (falcon_fresh == 1) {
        falcon_fresh = 0;
        falcon_seed_state = rng_seeded(play_seed());
    }
    static fast_board position;
    fast_copy_game(&position);
    const int n = position.size;
    int last_stone = -1;
    if (last_col >= 1 && last_col <= n && last_row >= 1 && last_row <= n &&
        get_cell(side, last_col, last_row) == 3 - side)
        last_stone = fast_cell(&position, last_col, last_row);

    search_limits limits = level_limits(&falcon_config, 0, processor_cores());
    limits.seed = rng_next(&falcon_seed_state);
    limits.progress = show_progress;
    limits.keep_tree = falcon_config.keep_tree;
    // The network leads the searches on the clock, or at its own budget of
    // visits; the levels with a budget of playouts keep the tree's.
    const bool network_leads = falcon_config.network.use &&
                               (falcon_config.network.visits > 0 || (limits.playouts == 0 && limits.time_ms > 0));
    if (network_leads && swap_rule && board_is_empty(&position)) {
        // The first stone under the swap rule: one the network judges even,
        // so that the other side gains nothing by swapping it or not.
        falcon_last_search = search_result{};
        falcon_last_search.cell = net_even_opening(&position, side);
    } else if (swap_rule && board_is_empty(&position)) {
        // The tree search's first stone under the swap rule: one it judges
        // even, for the same reason.
        falcon_last_search = search_result{};
        falcon_last_search.cell = even_opening(&falcon_config, &position, side, limits);
    } else {
        falcon_last_search = play_search(&falcon_config, &position, side, last_stone, limits);
    }
    if (falcon_config.thinking_end != nullptr)
        falcon_config.thinking_end();
    const int cell = falcon_last_search.cell;
    if (cell < 0)
        return 0;
    return put_stone(side, fast_col(&position, cell), fast_row(&position, cell));
}

int falcon_swap_wanted() { return swap_wanted(&falcon_last_search); }

search_result falcon_analyse(int side, long playouts, search_display progress) {
    static fast_board position;
    fast_copy_game(&position);
    search_limits limits = level_limits(&falcon_config, playouts, processor_cores());
    std::uint64_t state = rng_seeded(play_seed() ^ (0x9e3779b97f4a7c15ULL * ++analysis_count));
    limits.seed = rng_next(&state);
    limits.progress = progress;
    limits.keep_tree = 0;  // a search of its own: the move's kept tree is dropped
    return run_search(&falcon_config.search, &position, side, -1, limits);
}

void reset_falcon() {
    falcon_fresh = 1;
    falcon_seed_state = 0;
    falcon_last_search = search_result{};
    falcon_config.time_ms_override = 0;
    reset_search();
}
