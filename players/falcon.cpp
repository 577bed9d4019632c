#include "players/falcon.h"

#include <cstdio>

#include "console/terminal.h"
#include "core/board.h"
#include "core/options.h"

int falcon_fresh = 1;                // first-call flag
std::uint64_t falcon_seed_state = 0; // the seeds of the moves, one after another
search_result falcon_last_search{};  // the last move's search
long falcon_playouts_override = 0;   // match programs' budget, 0 for the level's
int falcon_keep_tree = 1;            // the next search starts from the last one's tree
long falcon_time_ms_override = 0;    // the controller's time for the next move, 0 for --think's

namespace {

// Playouts of levels 1..MAX_LEVEL - 1; the top level has none (the clock).
const long level_playouts[MAX_LEVEL + 1] = {0, 30, 300, 2000, 10000, 40000, 0};

// "思考中：プレイアウト %ld 回、最善手 %s"
const char progress_text[] =
    "\x8e\x76\x8d\x6c\x92\x86\x81\x46\x83\x76\x83\x8c\x83\x43\x83\x41\x83\x45\x83\x67 %ld "
    "\x89\xf1\x81\x41\x8d\xc5\x91\x50\x8e\xe8 %s";

// The moving line on standard error: playouts so far and the best move, as
// the console seat's input names it (column number, row letter).
void show_progress(long playouts, int best_cell, const fast_board *b) {
    char move[16] = "-";
    if (best_cell >= 0)
        std::snprintf(move, sizeof move, "%d%c", fast_col(b, best_cell), 'a' + fast_row(b, best_cell) - 1);
    char line[128];
    std::snprintf(line, sizeof line, progress_text, playouts, move);
    out_progress(line);
}

}  // namespace

long falcon_level_playouts(int level) {
    if (level < 1 || level > MAX_LEVEL)
        level = FALCON_DEFAULT_LEVEL;
    return level_playouts[level];
}

int falcon_level() { return option_level >= 1 && option_level <= MAX_LEVEL ? option_level : FALCON_DEFAULT_LEVEL; }

int falcon_think_ms() { return option_think_ms > 0 ? option_think_ms : FALCON_DEFAULT_THINK_MS; }

long falcon_move_ms() {
    const long think = falcon_time_ms_override > 0 ? falcon_time_ms_override : falcon_think_ms();
    // A tenth of the limit, at most 100 ms, stays in hand: on a busy machine
    // the search's thread can wait that long for the processor after the
    // clock has run out (measured: up to 90 ms at a load of 8 on 2 cores).
    const long in_hand = think / 10 < 100 ? think / 10 : 100;
    return think - in_hand > 1 ? think - in_hand : 1;
}

int falcon_threads() {
    if (option_threads >= 1)
        return option_threads;
    const int cores = processor_cores();
    if (cores < 1)
        return 1;
    return cores > FALCON_MOST_DEFAULT_THREADS ? FALCON_MOST_DEFAULT_THREADS : cores;
}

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

    search_limits limits{};
    limits.playouts = falcon_playouts_override > 0 ? falcon_playouts_override : falcon_level_playouts(falcon_level());
    // A level with a budget is not cut by the clock unless a time is given,
    // so that its game repeats by seed on any machine and any size.
    const int think = falcon_move_ms();
    if (limits.playouts == 0 || option_think_ms > 0 || falcon_time_ms_override > 0)
        limits.time_ms = think;
    limits.threads = limits.playouts > 0 ? 1 : falcon_threads();
    limits.seed = rng_next(&falcon_seed_state);
    limits.progress = show_progress;
    limits.keep_tree = falcon_keep_tree;
    falcon_last_search = run_search(&position, side, last_stone, limits);
    out_progress_end();
    const int cell = falcon_last_search.cell;
    if (cell < 0)
        return 0;
    return put_stone(side, fast_col(&position, cell), fast_row(&position, cell));
}

void reset_falcon() {
    falcon_fresh = 1;
    falcon_seed_state = 0;
    falcon_last_search = search_result{};
    falcon_time_ms_override = 0;
    reset_search();
}
