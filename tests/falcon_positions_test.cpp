// Positions with known answers that falcon must find within a playout
// budget: small-board positions where exactly one move wins (a must-play
// save: the other side would win if it moved), the bridge to the edge and
// the ziggurat answered after an intrusion. The answers are the exhaustive
// solver's (tests/support/hex_solver.h); the 4 x 4 ones are checked against
// it here, the 5 x 5 ones took it minutes and are written down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "core/options.h"
#include "falcon/board.h"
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

int falcon_answer(const solver_position &p, int to_move, std::uint64_t seed) {
    fast_board b;
    fast_setup(&b, p.n);
    for (int i = 0; i < p.n * p.n; i++)
        b.cell[fast_cell(&b, i % p.n + 1, i / p.n + 1)] = static_cast<unsigned char>(p.cells[i]);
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

}  // namespace
