#include "falcon/play.h"

#include <cstring>

#include "falcon/analysis.h"
#include "falcon/book.h"
#include "falcon/netsearch.h"
#include "platform/clock.h"

namespace {

solver_state play_state;
solver_entry play_table[PLAY_SOLVER_ENTRIES];
int play_size = 0;  // the board size the table holds positions of; 0 for none

int interrupt_pending() { return search_interrupt_pending(); }

int empty_count(const fast_board *b) {
    int empty = 0;
    for (int row = 1; row <= b->size; row++)
        for (int col = 1; col <= b->size; col++)
            empty += b->cell[fast_cell(b, col, row)] == FAST_EMPTY;
    return empty;
}

// The tree's arena on the clock when the solver may take part: what the
// solver's table, its memo of connections and the frames it may use take is
// left out of it, so that
// tree and solver together stay within what the arena alone may take.
int arena_beside_solver(int arena_limit) {
    constexpr long reserved_bytes =
        static_cast<long>(sizeof play_table + sizeof play_state.vc_memo) + 2L * 1024 * 1024;
    constexpr int reserved = static_cast<int>(reserved_bytes / static_cast<long>(sizeof(tree_node))) + 1;
    const int most = ARENA_NODES - reserved;
    return arena_limit < most ? arena_limit : most;
}

// The tree's search, or the network's on the clock (or at its own budget of
// visits, without the clock) when the settings ask for it; the network's
// search in a position it proved lost hands the move to the tree's.
search_result tree_or_network(const falcon_settings *settings, const search_settings *tree, const fast_board *b,
                              int to_move, int last_stone, const search_limits &limits) {
    const network_settings &net = settings->network;
    const bool by_visits = net.use && net.visits > 0;
    if (!by_visits && !(net.use && limits.playouts == 0 && limits.time_ms > 0))
        return run_search(tree, b, to_move, last_stone, limits);
    const double start = monotonic_ms();
    search_limits budget = limits;
    if (by_visits) {
        budget.playouts = net.visits;
        budget.time_ms = 0;
    }
    const search_result net_result = net_search(&net, b, to_move, budget);
    if (net_result.proven >= 0 || net_result.cell < 0)
        return net_result;
    // A root proven lost: the network's search, which stops at the proof,
    // knows no move better than another. The tree's search, which at its
    // root does not take the loss, plays the move that resists longest
    // against an opponent who may not see the win, on what is left of the
    // budget.
    if (budget.time_ms > 0) {
        budget.time_ms = limits.time_ms - static_cast<long>(monotonic_ms() - start);
        if (budget.time_ms < 1)
            budget.time_ms = 1;
    }
    search_result resisting = run_search(tree, b, to_move, last_stone, budget);
    if (resisting.cell < 0)
        return net_result;
    resisting.proven = -1;
    resisting.elapsed_ms = static_cast<long>(monotonic_ms() - start);
    resisting.time_limit_ms = limits.time_ms;
    return resisting;
}

}  // namespace

search_result play_book_move(const solver_settings *settings, const fast_board *b, int to_move, int cell,
                             long time_ms) {
    const double start = monotonic_ms();
    if (settings->play_share > 0 && time_ms >= PLAY_REST_LEAST_MS) {
        // The opponent's answers and the winning replies to them go into the
        // solver's table, which the next move reads.
        fast_board after;
        std::memcpy(&after, b, sizeof after);
        after.cell[cell] = static_cast<unsigned char>(to_move);
        solver_solve(play_solver(settings, b->size), &after, 3 - to_move, 0, time_ms);
    }
    search_result booked{};
    booked.cell = cell;
    booked.proven = 1;
    booked.elapsed_ms = static_cast<long>(monotonic_ms() - start);
    booked.time_limit_ms = time_ms;
    return booked;
}

solver_state *play_solver(const solver_settings *settings, int size) {
    if (play_size != size) {
        solver_init(&play_state, play_table, PLAY_SOLVER_ENTRIES, settings);
        play_size = size;
    }
    // The settings as they are now (a param may have changed them); the
    // table's size stays as it was set up.
    const long entries = play_state.entries;
    play_state.settings = *settings;
    play_state.settings.table_entries = entries;
    play_state.interrupted = interrupt_pending;
    return &play_state;
}

void play_solver_forget() { play_size = 0; }

search_result play_search(const falcon_settings *settings, const fast_board *b, int to_move, int last_stone,
                          const search_limits &limits) {
    const solver_settings &set = settings->solver;
    const bool clock_only = limits.playouts == 0 && limits.time_ms > 0 && settings->network.visits == 0;
    if (!clock_only || set.play_share <= 0)
        return tree_or_network(settings, &settings->search, b, to_move, last_stone, limits);
    if (set.use_book) {
        const int booked = book_move(b, to_move);
        if (booked >= 0)
            return play_book_move(&set, b, to_move, booked, limits.time_ms);
    }
    search_settings tree = settings->search;
    tree.arena_limit = arena_beside_solver(tree.arena_limit);
    const int empty = empty_count(b);
    if (empty > set.play_empties)
        return tree_or_network(settings, &tree, b, to_move, last_stone, limits);
    const double start = monotonic_ms();
    long share = static_cast<long>(static_cast<double>(limits.time_ms) * set.play_share);
    if (share < 1)
        share = 1;
    solver_state *s = play_solver(&set, b->size);
    const solver_result r = solver_solve(s, b, to_move, 0, share);
    if (r.winner == to_move && r.move >= 0) {
        search_result won{};
        won.cell = r.move;
        won.proven = 1;
        won.elapsed_ms = static_cast<long>(monotonic_ms() - start);
        won.time_limit_ms = limits.time_ms;
        return won;
    }
    search_limits rest = limits;
    rest.time_ms = limits.time_ms - static_cast<long>(monotonic_ms() - start);
    if (rest.time_ms < 1)
        rest.time_ms = 1;
    // A root the solver proved lost goes to the tree's search, which at its
    // root does not take the loss and plays the move that resists longest
    // against an opponent who may not see the win; the network's would play
    // any move.
    search_result result = r.winner == 3 - to_move ? run_search(&tree, b, to_move, last_stone, rest)
                                                   : tree_or_network(settings, &tree, b, to_move, last_stone, rest);
    int winner = r.winner;
    const long left = limits.time_ms - static_cast<long>(monotonic_ms() - start);
    if (winner == 0 && result.proven == 0 && set.play_rest && left >= PLAY_REST_LEAST_MS) {
        // The tree stopped early (its move could no longer be overtaken):
        // the time it left goes to the solver, which goes on from its table.
        const solver_result again = solver_solve(s, b, to_move, 0, left);
        winner = again.winner;
        if (winner == to_move && again.move >= 0) {
            result.cell = again.move;
            result.proven = 1;
        }
    }
    if (winner == 3 - to_move) {
        result.proven = -1;
    } else if (result.proven != 1 && result.cell >= 0 && solver_move_known(s, b, to_move, result.cell) < 0) {
        // The solver proved the tree's move lost: the most visited move it
        // did not prove lost instead.
        static root_candidate candidates[FAST_CELLS];
        const int count = root_candidates(candidates);
        for (int i = 0; i < count; i++)
            if (solver_move_known(s, b, to_move, candidates[i].cell) >= 0) {
                result.cell = candidates[i].cell;
                break;
            }
    }
    result.elapsed_ms = static_cast<long>(monotonic_ms() - start);
    result.time_limit_ms = limits.time_ms;
    return result;
}
