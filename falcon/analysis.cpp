#include "falcon/analysis.h"

#include "falcon/netsearch.h"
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
