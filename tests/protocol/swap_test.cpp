// falcon's swap decision in the engine, judged by the tests' exhaustive
// solver: on the boards it settles, falcon swaps exactly the first stones
// that win for the first player, whichever colour moved first.
#include <gtest/gtest.h>

#include <string>

#include "core/options.h"
#include "protocol/cells.h"
#include "protocol/engine.h"
#include "tests/support/hex_solver.h"

namespace {

std::string ask(const std::string &line) {
    return engine_answer(line.data(), static_cast<int>(line.size()), 0);
}

std::string cell_text(int x, int y) { return std::string(1, static_cast<char>('a' + x - 1)) + std::to_string(y); }

class SwapDecision : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        reset_options();
        option_opponent = "falcon";
        option_swap = 1;
        option_seed_given = 1;
        option_seed = 5;
        start_engine_session();
    }
    void TearDown() override { reset_options(); }
};

TEST_P(SwapDecision, FalconSwapsExactlyTheWinningFirstStones) {
    const int n = GetParam();
    int swaps = 0;
    for (int first : {BLACK_SIDE, WHITE_SIDE}) {
        const char mover = first == BLACK_SIDE ? 'b' : 'w';
        const char other = first == BLACK_SIDE ? 'w' : 'b';
        for (int y = 1; y <= n; y++) {
            for (int x = 1; x <= n; x++) {
                const std::string cell = cell_text(x, y);
                SCOPED_TRACE(std::string(1, mover) + " " + cell + " on size " + std::to_string(n));
                ASSERT_EQ(ask("boardsize " + std::to_string(n)), "= \n\n");
                ASSERT_EQ(ask(std::string("play ") + mover + " " + cell), "= \n\n");
                // The solver's view: the first stone on the game's cell,
                // the second player to move.
                int row = 0, col = 0;
                protocol_to_game(n, x, y, &row, &col);
                solver_position p;
                p.n = n;
                p.cells.assign(static_cast<std::size_t>(n * n), 0);
                p.cells[static_cast<std::size_t>((row - 1) * n + (col - 1))] = first;
                const bool first_stone_wins = !solver_side_wins(p, 3 - first);
                const std::string answer = ask(std::string("genmove ") + other);
                if (first_stone_wins) {
                    EXPECT_EQ(answer, "= swap-pieces\n\n");
                    swaps++;
                } else {
                    EXPECT_NE(answer, "= swap-pieces\n\n");
                    EXPECT_EQ(answer.substr(0, 2), "= ");
                }
            }
        }
    }
    // Some stones win and some lose on these sizes, so both answers are met.
    EXPECT_GT(swaps, 0);
    EXPECT_LT(swaps, 2 * n * n);
    std::printf("size %d: falcon swapped %d of %d first stones\n", n, swaps, 2 * n * n);
}

// The solve command: on every position of one and of two stones, either
// colour to move, its winner is the solver's, or it says it cannot; on
// these sizes the budget proves every one.
TEST_P(SwapDecision, SolveAnswersTheSolversWinner) {
    const int n = GetParam();
    int proven = 0, positions = 0;
    for (int a = 0; a < n * n; a++) {
        for (int b = -1; b < n * n; b++) {
            if (b == a)
                continue;
            for (int to_move : {BLACK_SIDE, WHITE_SIDE}) {
                // a black stone on a, a white one on b (none for -1)
                ASSERT_EQ(ask("boardsize " + std::to_string(n)), "= \n\n");
                solver_position p;
                p.n = n;
                p.cells.assign(static_cast<std::size_t>(n * n), 0);
                std::string stones;
                for (int k : {a, b}) {
                    if (k < 0)
                        continue;
                    const int row = k / n + 1, col = k % n + 1;
                    int x = 0, y = 0;
                    game_to_protocol(n, row, col, &x, &y);
                    const int side = k == a ? BLACK_SIDE : WHITE_SIDE;
                    const std::string move = std::string("play ") + (side == BLACK_SIDE ? "b " : "w ") + cell_text(x, y);
                    ASSERT_EQ(ask(move), "= \n\n") << move;
                    stones += move + "; ";
                    p.cells[static_cast<std::size_t>(k)] = side;
                }
                SCOPED_TRACE(stones + (to_move == BLACK_SIDE ? "black" : "white") + " to move");
                const bool mover_wins = solver_side_wins(p, to_move);
                const int winner = mover_wins ? to_move : 3 - to_move;
                const std::string answer = ask(std::string("dfpn-solve-state ") + (to_move == BLACK_SIDE ? "b" : "w"));
                positions++;
                if (answer.rfind("? cannot prove a winner", 0) == 0)
                    continue;
                EXPECT_EQ(answer, winner == BLACK_SIDE ? "= black\n\n" : "= white\n\n");
                proven++;
            }
        }
    }
    std::printf("size %d: %d of %d positions solved\n", n, proven, positions);
    EXPECT_EQ(proven, positions);
}

INSTANTIATE_TEST_SUITE_P(SmallBoards, SwapDecision, ::testing::Values(3, 4));

}  // namespace
