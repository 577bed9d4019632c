/*
 * Runs a Monte Carlo tree search for one move and plays it on the game's board. Each playout
 * copies the position, walks down the tree placing stones, lets fast_playout finish the game and
 * credits the result to the nodes passed. The tree lasts one call; the random state carries over
 * to the next.
 */
#include "bench/plain_uct.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/board.h"
#include "falcon/board.h"

long uct_playouts = 1000;
std::uint64_t uct_rng = 0x1234567ULL;

namespace {

// A node's children sit side by side in the tree vector, linked by index because growth can move
// the nodes.
struct uct_node {
    int move;
    int first_child = -1;
    int child_count = 0;
    double visits = 0;
    double wins = 0;  // for the side that made move
};

constexpr double UCT_EXPLORATION = 0.7;

}  // namespace

int uct_move(int side, int, int) {
    fast_board root;
    fast_copy_game(&root);
    std::vector<uct_node> tree;
    tree.reserve(static_cast<std::size_t>(uct_playouts) * 2 + 1024);
    tree.push_back(uct_node{-1});
    fast_board b;
    empty_cells e;
    std::vector<int> path;
    for (long p = 0; p < uct_playouts; p++) {
        std::memcpy(&b, &root, sizeof b);
        empty_cells_of(&b, &e);
        if (e.count == 0)
            return 0;
        path.assign(1, 0);
        int node = 0;
        int to_move = side;
        for (;;) {
            if (tree[node].child_count == 0) {
                // A new node gets one playout first and is expanded on its second visit; the root
                // is expanded at once.
                if (tree[node].visits == 0 && node != 0)
                    break;
                if (e.count == 0)
                    break;
                tree[node].first_child = static_cast<int>(tree.size());
                tree[node].child_count = e.count;
                for (int i = 0; i < e.count; i++)
                    tree.push_back(uct_node{e.cells[i]});
            }
            // Bound only after the expansion, whose push_back may reallocate the vector and leave
            // an earlier reference dangling.
            const uct_node &parent = tree[node];
            const double log_n = std::log(parent.visits + 1.0);
            int best = -1;
            double best_value = -1.0;
            for (int i = 0; i < parent.child_count; i++) {
                const uct_node &child = tree[parent.first_child + i];
                // Unvisited children go first, in list order. With 5 wins in 10 visits and 99
                // parent visits: 0.5 + 0.7 * sqrt(ln 100 / 10), about 0.975.
                const double value = child.visits == 0 ? 1e9 - i
                                                       : child.wins / child.visits +
                                                             UCT_EXPLORATION * std::sqrt(log_n / child.visits);
                if (value > best_value) {
                    best_value = value;
                    best = parent.first_child + i;
                }
            }
            node = best;
            path.push_back(node);
            b.cell[tree[node].move] = static_cast<unsigned char>(to_move);
            empty_cells_take(&e, tree[node].move);
            to_move = 3 - to_move;
        }
        const int winner = fast_playout(&b, &e, to_move, -1, 0, &uct_rng);
        for (std::size_t i = 0; i < path.size(); i++) {
            uct_node &n = tree[path[i]];
            n.visits += 1;
            // The mover of the node at depth i: the root's is the other side.
            const int mover = i % 2 == 0 ? 3 - side : side;
            if (winner == mover)
                n.wins += 1;
        }
    }
    const uct_node &r = tree[0];
    int best = -1;
    double most = -1;
    for (int i = 0; i < r.child_count; i++)
        if (tree[r.first_child + i].visits > most) {
            most = tree[r.first_child + i].visits;
            best = tree[r.first_child + i].move;
        }
    // With a budget of zero the root has no children, so no stone is placed.
    if (best < 0)
        return 0;
    return put_stone(side, fast_col(&root, best), fast_row(&root, best));
}
