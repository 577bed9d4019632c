#include "falcon/analysis.h"

#include <cmath>
#include <cstring>

#include "falcon/netsearch.h"
#include "falcon/play.h"
#include "falcon/solver.h"
#include "platform/clock.h"
#include "platform/threads.h"

namespace {

// The network search's root as candidates, its mean results as wins.
int network_candidates(root_candidate *out) {
    static net_root_move moves[FAST_CELLS];
    const int count = net_root_moves(moves);
    for (int k = 0; k < count; k++)
        out[k] = {moves[k].cell, moves[k].visits,
                  static_cast<unsigned>(moves[k].value * moves[k].visits + 0.5), moves[k].proof};
    return count;
}

}  // namespace

int root_candidates(root_candidate *out) {
    if (net_search_last)
        return network_candidates(out);
    static root_sum sum;
    root_sum_clear(&sum);
    const int trees = search_tree_count();
    for (int t = 0; t < trees; t++) {
        tree_lock_take(t);
        root_sum_add(&sum, search_tree_root(t));
        tree_lock_give(t);
    }
    const int count = sum.count;
    for (int k = 0; k < count; k++)
        out[k] = {sum.cells[k].cell, sum.cells[k].visits, sum.cells[k].wins, sum.cells[k].proof};
    // The most visited first (insertion sort: a few hundred cells at most);
    // a proven win before everything.
    for (int i = 1; i < count; i++) {
        const root_candidate moving = out[i];
        int j = i;
        auto before = [](const root_candidate &a, const root_candidate &b) {
            if ((a.proof > 0) != (b.proof > 0))
                return a.proof > 0;
            return a.visits > b.visits;
        };
        while (j > 0 && before(moving, out[j - 1])) {
            out[j] = out[j - 1];
            j--;
        }
        out[j] = moving;
    }
    return count;
}

int principal_variation(int *cells, int size) {
    if (net_search_last)
        return net_principal_variation(cells, size);
    const int trees = search_tree_count();
    int best_tree = -1;
    unsigned best_visits = 0;
    for (int t = 0; t < trees; t++) {
        tree_lock_take(t);
        const unsigned visits = search_arena[search_tree_root(t)].visits;
        tree_lock_give(t);
        if (best_tree < 0 || visits > best_visits) {
            best_tree = t;
            best_visits = visits;
        }
    }
    if (best_tree < 0)
        return 0;
    tree_lock_take(best_tree);
    int count = 0;
    int index = search_tree_root(best_tree);
    while (count < size) {
        const tree_node *node = &search_arena[index];
        int next = -1;
        for (int c = 0; c < node->child_count; c++) {
            const int child = node->first_child + c;
            // A proven win for the mover is its move whatever the visits.
            if (search_arena[child].proof > 0) {
                next = child;
                break;
            }
            if (next < 0 || search_arena[child].visits > search_arena[next].visits)
                next = child;
        }
        // A move proven winning ends the line even when no playout went
        // through it (the knowledge proved it); another needs its visits.
        if (next < 0 || (search_arena[next].visits == 0 && search_arena[next].proof <= 0))
            break;
        cells[count++] = search_arena[next].move;
        index = next;
    }
    tree_lock_give(best_tree);
    return count;
}

int swap_wanted(const search_result *last) {
    if (last->proven != 0)
        return last->proven < 0;
    static root_candidate candidates[FAST_CELLS];
    if (root_candidates(candidates) == 0)
        return 0;
    const root_candidate &best = candidates[0];
    return best.visits > 0 && 2ULL * best.wins < best.visits;
}

int even_opening(const falcon_settings *settings, const fast_board *b, int side, const search_limits &limits) {
    static fast_board trial;
    std::memcpy(&trial, b, sizeof trial);
    const int n = b->size;
    int cells = 0;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++)
            cells += b->cell[fast_cell(b, col, row)] == FAST_EMPTY;
    if (cells == 0)
        return -1;
    search_limits each = limits;
    each.progress = nullptr;
    each.keep_tree = 0;
    if (limits.playouts > 0)
        each.playouts = limits.playouts / cells > 64 ? limits.playouts / cells : 64;
    // On the clock each stone gets an equal share of what is left when its
    // turn comes, so that what every search costs beyond its own time (its
    // set-up, the root's analysis) is paid out of the move's time, not on
    // top of it; a stone whose turn comes after the time is spent is not
    // judged.
    const double deadline = monotonic_ms() + static_cast<double>(limits.time_ms);
    int cells_left = cells;
    static root_candidate candidates[FAST_CELLS];
    int best = -1;
    double best_gap = 3.0;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            if (limits.time_ms > 0) {
                const double left = deadline - monotonic_ms();
                if (left < 1 && best >= 0)
                    return best;
                const long share = static_cast<long>(left / cells_left);
                each.time_ms = share > 1 ? share : 1;
            }
            cells_left--;
            trial.cell[cell] = static_cast<unsigned char>(side);
            each.seed = limits.seed + static_cast<std::uint64_t>(cell);
            // A board the solver plays on: its try first, as in play.
            int solved = 0;
            if (cells - 1 <= settings->solver.play_empties) {
                solver_state *solver = play_solver(&settings->solver, n);
                const solver_result r =
                    solver_solve(solver, &trial, 3 - side, each.playouts > 0 ? (each.playouts + 7) / 8 : 0,
                                 each.time_ms > 0 ? (each.time_ms + 7) / 8 : 0);
                solved = r.winner == 0 ? 0 : r.winner == 3 - side ? 1 : -1;
            }
            const search_result reply =
                solved != 0 ? search_result{} : run_search(&settings->search, &trial, 3 - side, cell, each);
            trial.cell[cell] = FAST_EMPTY;
            // The other side's chance after the stone.
            double chance = 0.5;
            if (solved != 0) {
                chance = solved > 0 ? 1.0 : 0.0;
            } else if (reply.proven != 0) {
                chance = reply.proven > 0 ? 1.0 : 0.0;
            } else if (root_candidates(candidates) > 0 && candidates[0].visits > 0) {
                chance = static_cast<double>(candidates[0].wins) / candidates[0].visits;
            }
            double gap = std::fabs(chance - 0.5);
            if (solved < 0 || (solved == 0 && reply.proven < 0))
                gap += 1.0;  // a won stone: swapped for sure
            if (gap < best_gap) {
                best_gap = gap;
                best = cell;
            }
        }
    return best;
}
