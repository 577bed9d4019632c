// Positions with known answers that falcon must find within a playout
// budget: small-board positions where exactly one move wins (a must-play
// save: the other side would win if it moved), the bridge to the edge and
// the ziggurat answered after an intrusion. The answers are the exhaustive
// solver's (tests/support/hex_solver.h); the 4 x 4 ones are checked against
// it here, the 5 x 5 ones took it minutes and are written down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "core/options.h"
#include "falcon/board.h"
#include "falcon/netsearch.h"
#include "falcon/network.h"
#include "falcon/search.h"
#include "tests/support/hex_solver.h"

namespace {

struct known_position {
    const char *what;
    std::vector<std::string> rows;  // 'O' side 1 (left and right), 'X' side 2
    int to_move;
    std::vector<int> answers;       // every winning move, row * n + column
};

const known_position positions[] = {
    {"bridge to the edge", {"....", ".X..", "..OO", "...."}, 2, {2 * 4 + 0, 2 * 4 + 1}},
    {"must-play 4x4 a", {"....", "...O", "OX..", "..X."}, 1, {1 * 4 + 1}},
    {"must-play 4x4 b", {"X...", "....", "OO..", "OX.."}, 2, {2 * 4 + 2}},
    {"must-play 4x4 c", {"..X.", "O..O", "X...", "..O."}, 2, {2 * 4 + 2}},
    {"must-play 4x4 d", {"....", "X..X", "....", "OO.."}, 1, {2 * 4 + 2}},
    {"must-play 4x4 e", {"...X", "....", "..OX", ".OO."}, 2, {3 * 4 + 3}},
    {"ziggurat, intrusion at its middle", {"X....", "X....", "X.OOO", ".....", ".O..."}, 2,
     {3 * 5 + 0, 3 * 5 + 2, 4 * 5 + 0}},
    {"must-play 5x5 a", {"....O", "X.OO.", "...XX", "X....", ".O..O"}, 2, {1 * 5 + 1}},
    {"must-play 5x5 b", {".X...", "OX.O.", ".....", ".OXO.", ".X.O."}, 2, {4 * 5 + 2}},
    {"must-play 5x5 c", {"O..O.", "O..O.", "XX.XX", ".O.O.", ".XX.O"}, 2, {1 * 5 + 2}},
    {"must-play 5x5 d", {".OOOO", ".X...", "..X..", "...O.", "OXXX."}, 2, {0 * 5 + 0}},
    {"must-play 5x5 e", {"....O", ".X.OO", "XXO..", ".OO..", ".XXXO"}, 2, {3 * 5 + 0}},
    {"must-play 5x5 f", {"....X", "...XO", "XO..X", ".O...", "OOX.."}, 1, {3 * 5 + 3}},
    {"must-play 5x5 g", {"X...O", "XX...", ".....", "OX.OO", "..OOX"}, 2, {4 * 5 + 1}},
    {"must-play 5x5 h", {"O....", "XO..O", "O.O..", "....X", "X.X.."}, 2, {1 * 5 + 3}},
    {"must-play 5x5 i", {"O.XO.", "..O..", "..XXO", "....X", "O...X"}, 1, {1 * 5 + 3}},
};

constexpr long BUDGET = 3000;

void set_fast_board(fast_board *b, const solver_position &p) {
    fast_setup(b, p.n);
    for (int i = 0; i < p.n * p.n; i++)
        b->cell[fast_cell(b, i % p.n + 1, i / p.n + 1)] = static_cast<unsigned char>(p.cells[i]);
}

int position_cell(const fast_board *b, int cell) {
    return cell < 0 ? -1 : (fast_row(b, cell) - 1) * b->size + fast_col(b, cell) - 1;
}

int falcon_answer(const solver_position &p, int to_move, std::uint64_t seed) {
    fast_board b;
    set_fast_board(&b, p);
    search_limits limits{};
    limits.playouts = BUDGET;
    limits.threads = 1;
    limits.seed = seed;
    const search_result r = run_search(&falcon_config.search, &b, to_move, -1, limits);
    if (r.cell < 0)
        return -1;
    return (fast_row(&b, r.cell) - 1) * p.n + fast_col(&b, r.cell) - 1;
}

TEST(FalconPositions, TheSmallBoardAnswersAreTheSolvers) {
    for (const known_position &k : positions) {
        const solver_position p = position_from_rows(k.rows);
        if (p.n > 4)
            continue;
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.answers, solver_winning_moves(p, k.to_move));
    }
}

TEST(FalconPositions, FalconFindsEachAnswerWithinItsBudget) {
    reset_search();
    for (const known_position &k : positions) {
        const solver_position p = position_from_rows(k.rows);
        for (std::uint64_t seed = 1; seed <= 3; seed++) {
            SCOPED_TRACE(std::string(k.what) + " seed " + std::to_string(seed));
            const int cell = falcon_answer(p, k.to_move, seed);
            bool found = false;
            for (int a : k.answers)
                found = found || a == cell;
            EXPECT_TRUE(found) << "falcon played " << cell;
        }
    }
    reset_search();
}

// The network search's answer and proof, at a budget of visits.
search_result network_answer(const solver_position &p, int to_move, long visits, const network_settings &settings,
                             int *cell) {
    fast_board b;
    set_fast_board(&b, p);
    search_limits limits{};
    limits.playouts = visits;
    limits.threads = 1;
    const search_result r = net_search(&settings, &b, to_move, limits);
    *cell = position_cell(&b, r.cell);
    return r;
}

bool holds(const std::vector<int> &cells, int cell) {
    for (int c : cells)
        if (c == cell)
            return true;
    return false;
}

// The network's search finds every known answer, with its analysis (which
// proves most of them at the root) and without it (the tree and its
// immediate wins alone, at a larger budget).
TEST(FalconNetworkSearch, FindsEachAnswer) {
    struct variant {
        const char *what;
        int knowledge;
        long visits;
    };
    const variant variants[] = {{"with the analysis", 1, 400}, {"tree alone", 0, 2000}};
    for (const variant &v : variants) {
        network_settings settings;
        settings.use_knowledge = v.knowledge;
        for (const known_position &k : positions) {
            SCOPED_TRACE(std::string(v.what) + ": " + k.what);
            int cell = -1;
            const search_result r = network_answer(position_from_rows(k.rows), k.to_move, v.visits, settings, &cell);
            EXPECT_TRUE(holds(k.answers, cell)) << "played " << cell;
            EXPECT_GE(r.proven, 0);
        }
    }
}

// On sampled 4 x 4 positions, the network search without the analysis
// proves only what is true: a proven win is the exhaustive solver's win and
// its move a winning one, a proven loss the solver's loss; and a won
// position's move wins.
TEST(FalconNetworkSearch, ItsProofsAreTheSolversOnFourByFour) {
    network_settings settings;
    settings.use_knowledge = 0;
    std::uint64_t rng = rng_seeded(11);
    int proven = 0;
    for (int sample = 0; sample < 80; sample++) {
        solver_position p;
        p.n = 4;
        p.cells.assign(16, 0);
        const int stones = 4 + static_cast<int>(rng_below(&rng, 6));
        for (int k = 0; k < stones; k++)
            p.cells[rng_below(&rng, 16)] = k % 2 + 1;
        if (solver_finished(p))
            continue;
        const int to_move = 1 + static_cast<int>(rng_below(&rng, 2));
        SCOPED_TRACE(solver_text(p) + " to move " + std::to_string(to_move));
        const bool wins = solver_side_wins(p, to_move);
        int cell = -1;
        const search_result r = network_answer(p, to_move, 2000, settings, &cell);
        ASSERT_GE(cell, 0);
        if (r.proven > 0) {
            EXPECT_TRUE(wins);
        }
        if (r.proven < 0) {
            EXPECT_FALSE(wins);
        }
        if (wins) {
            EXPECT_TRUE(holds(solver_winning_moves(p, to_move), cell)) << "played " << cell;
        }
        proven += r.proven != 0;
    }
    EXPECT_GT(proven, 25);  // the proofs were put to the test
}

// A budget of visits repeats exactly, and every visit after the root's
// first goes down one root move: their visits add up to the budget less one.
TEST(FalconNetworkSearch, RepeatsAtABudgetAndCountsEveryVisit) {
    const solver_position p = position_from_rows({".......", ".......", "..X....", "...O...", ".......",
                                                  ".......", "......."});
    network_settings settings;
    settings.noise = 0.25;
    std::vector<std::pair<int, unsigned>> runs[2];
    for (auto &run : runs) {
        int cell = -1;
        fast_board b;
        set_fast_board(&b, p);
        search_limits limits{};
        limits.playouts = 700;
        limits.threads = 1;
        limits.seed = 5;
        const search_result r = net_search(&settings, &b, 2, limits);
        cell = r.cell;
        ASSERT_EQ(r.proven, 0);
        EXPECT_EQ(r.playouts, 700);
        static net_root_move moves[FAST_CELLS];
        const int count = net_root_moves(moves);
        unsigned total = 0;
        for (int i = 0; i < count; i++) {
            run.emplace_back(moves[i].cell, moves[i].visits);
            total += moves[i].visits;
        }
        EXPECT_EQ(total, 699u);
        EXPECT_EQ(moves[0].cell, cell);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// A visit's result is the network's value of the position it reached, for
// the side that moved into it: after the root and one visit, the visited
// move's mean result is one less the network's value for the side to move
// after it.
TEST(FalconNetworkSearch, BacksUpTheValueForTheMover) {
    const solver_position p = position_from_rows({".....", ".X...", "..O..", ".....", "....."});
    network_settings settings;
    settings.use_knowledge = 0;
    for (int to_move = 1; to_move <= 2; to_move++) {
        SCOPED_TRACE(to_move);
        fast_board b;
        set_fast_board(&b, p);
        search_limits limits{};
        limits.playouts = 2;
        limits.threads = 1;
        ASSERT_EQ(net_search(&settings, &b, to_move, limits).playouts, 2);
        static net_root_move moves[FAST_CELLS];
        ASSERT_GT(net_root_moves(moves), 1);
        ASSERT_EQ(moves[0].visits, 1u);
        EXPECT_EQ(moves[1].visits, 0u);
        b.cell[moves[0].cell] = static_cast<unsigned char>(to_move);
        static network_scratch scratch;
        static network_output after;
        network_evaluate(falcon_network_weights, &b, 3 - to_move, &scratch, &after);
        EXPECT_NEAR(moves[0].value, 1.0 - after.value, 1e-6);
        EXPECT_GT(std::abs(after.value - 0.5), 1e-3);  // a value that tells the sides apart
    }
}

// A kept tree serves the position two stones on: the search starts from
// the node they lead to, with its visits; a position that does not follow
// (a stone taken back), or a search without the kept tree, starts afresh.
TEST(FalconNetworkSearch, KeepsItsTreeForTheNextMove) {
    network_settings settings;
    fast_board b;
    set_fast_board(&b, position_from_rows({".......", ".......", ".......", ".......", ".......", ".......",
                                           "......."}));
    search_limits limits{};
    limits.playouts = 600;
    limits.threads = 1;
    limits.keep_tree = 1;
    const search_result first = net_search(&settings, &b, 1, limits);
    ASSERT_GE(first.cell, 0);
    EXPECT_EQ(first.kept_visits, 0);
    // The most visited answer to falcon's move: the node most likely kept.
    int line[2] = {-1, -1};
    ASSERT_EQ(net_principal_variation(line, 2), 2);
    ASSERT_EQ(line[0], first.cell);
    b.cell[line[0]] = 1;
    b.cell[line[1]] = 2;
    const search_result second = net_search(&settings, &b, 1, limits);
    EXPECT_GT(second.kept_visits, 10);
    EXPECT_EQ(second.playouts, 600);
    static net_root_move moves[FAST_CELLS];
    const int count = net_root_moves(moves);
    unsigned total = 0;
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(b.cell[moves[i].cell], FAST_EMPTY);
        total += moves[i].visits;
    }
    EXPECT_GE(total, 600u);  // the kept visits and this search's
    b.cell[line[1]] = FAST_EMPTY;  // taken back: side 2 to move again
    EXPECT_EQ(net_search(&settings, &b, 2, limits).kept_visits, 0);
    b.cell[line[1]] = 2;
    limits.keep_tree = 0;
    EXPECT_EQ(net_search(&settings, &b, 1, limits).kept_visits, 0);
}

}  // namespace
