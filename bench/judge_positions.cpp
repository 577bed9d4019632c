// Which judge of a position serves the review better: the network search at
// a budget of visits or the tree search at a budget of playouts, against the
// solver's truth on random positions (both sides' stones at random, the side
// to move's turn, positions the solver decides within 20 s). For each judge:
// how often its chance is on the side of the truth, its Brier score (the
// mean squared distance of the chance from 1 or 0), and how often its move
// in a won position keeps the win.
//
//     falcon_judge_positions [size [positions [visits [playouts]]]]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "falcon/board.h"
#include "falcon/netsearch.h"
#include "falcon/play.h"
#include "falcon/search.h"
#include "falcon/settings.h"
#include "falcon/solver.h"

namespace {

net_root_move roots[FAST_CELLS];
fast_board position;
fast_board after;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What one judge found over the positions.
struct tally {
    int right = 0;       // chance on the side of the truth
    double brier = 0;    // squared distances summed
    int kept = 0;        // won positions whose move keeps the win
    double seconds = 0;  // time searched
};

void count(tally *t, double chance, bool wins) {
    t->right += (chance > 0.5) == wins ? 1 : 0;
    t->brier += (chance - (wins ? 1 : 0)) * (chance - (wins ? 1 : 0));
}

// Whether side's stone on cell keeps the win of position.
bool keeps_win(solver_state *solver, int side, int cell) {
    after = position;
    after.cell[cell] = static_cast<unsigned char>(side);
    return fast_has_won(&after, side) || solver_solve(solver, &after, 3 - side, 0, 20000).winner == side;
}

void report(const char *judge, long budget, const tally &t, int done, int won) {
    std::printf("%s %ld: chance right %d (%.1f %%), Brier %.3f, winning move kept %d of %d, %.3f s a position\n",
                judge, budget, t.right, 100.0 * t.right / done, t.brier / done, t.kept, won, t.seconds / done);
}

}  // namespace

int main(int argc, char **argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 7;
    const int positions = argc > 2 ? std::atoi(argv[2]) : 200;
    const long visits = argc > 3 ? std::atol(argv[3]) : 400;
    const long playouts = argc > 4 ? std::atol(argv[4]) : 80000;
    if (n < MIN_SIZE || n > MAX_SIZE || positions < 1 || visits < 1 || playouts < 1) {
        std::fprintf(stderr, "usage: falcon_judge_positions [size [positions [visits [playouts]]]]\n");
        return 2;
    }
    std::uint64_t rng = rng_seeded(36);
    solver_state *solver = play_solver(&falcon_config.solver, n);
    tally net, tree;
    int done = 0;
    int won = 0;
    while (done < positions) {
        // Up to 2n + 5 stones at random, either side's in turn, no side joined.
        fast_setup(&position, n);
        const int stones = 2 + static_cast<int>(rng_below(&rng, static_cast<unsigned>(2 * n + 4)));
        int side = 2;
        bool over = false;
        for (int k = 0; k < stones && !over; k++) {
            int cell = 0;
            do {
                cell = fast_cell(&position, 1 + static_cast<int>(rng_below(&rng, static_cast<unsigned>(n))),
                                 1 + static_cast<int>(rng_below(&rng, static_cast<unsigned>(n))));
            } while (position.cell[cell] != FAST_EMPTY);
            position.cell[cell] = static_cast<unsigned char>(side);
            over = fast_has_won(&position, side) != 0;
            side = 3 - side;
        }
        if (over)
            continue;
        const solver_result truth = solver_solve(solver, &position, side, 0, 20000);
        if (truth.winner == 0)
            continue;
        const bool wins = truth.winner == side;

        search_limits limits = {};
        limits.playouts = visits;
        limits.threads = 1;
        limits.seed = static_cast<std::uint64_t>(done);
        double start = seconds_now();
        const search_result by_net = net_search(&falcon_config.network, &position, side, limits);
        net.seconds += seconds_now() - start;
        double net_chance = net_root_moves(roots) > 0 ? roots[0].value : 0.5;
        if (by_net.proven != 0)
            net_chance = by_net.proven > 0 ? 1 : 0;

        limits.playouts = playouts;
        start = seconds_now();
        const search_result by_tree = run_search(&falcon_config.search, &position, side, -1, limits);
        tree.seconds += seconds_now() - start;
        root_sum sum;
        root_sum_clear(&sum);
        root_sum_add(&sum, search_tree_root(0));
        double tree_chance = 0.5;
        unsigned most = 0;
        for (int i = 0; i < sum.count; i++) {
            if (sum.cells[i].visits > most) {
                most = sum.cells[i].visits;
                tree_chance = static_cast<double>(sum.cells[i].wins) / sum.cells[i].visits;
            }
        }
        if (by_tree.proven != 0)
            tree_chance = by_tree.proven > 0 ? 1 : 0;

        count(&net, net_chance, wins);
        count(&tree, tree_chance, wins);
        if (wins) {
            won++;
            net.kept += keeps_win(solver, side, by_net.cell) ? 1 : 0;
            tree.kept += keeps_win(solver, side, by_tree.cell) ? 1 : 0;
        }
        done++;
    }
    std::printf("%d x %d, %d positions (%d won for the side to move)\n", n, n, done, won);
    report("network search, visits", visits, net, done, won);
    report("tree search, playouts", playouts, tree, done, won);
    return 0;
}
