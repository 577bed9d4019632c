// falcon's swap decision in the engine, judged by the tests' exhaustive
// solver: on the boards it settles, falcon swaps exactly black's first
// stones that win for black; a first stone of white's (a controller's
// set-up after a swap) is never swapped. falcon's first stone under the
// swap rule is one the swap does not simply take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "core/options.h"
#include "falcon/board.h"
#include "falcon/netsearch.h"
#include "falcon/network.h"
#include "falcon/settings.h"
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
        reset_settings();
        session_start.opponent = "falcon";
        session_start.swap = 1;
        players_seed_given = 1;
        players_seed = 5;
        start_engine_session();
    }
    void TearDown() override { reset_settings(); }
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
                if (first == WHITE_SIDE) {
                    // White's only stone with black to move is what HexGui
                    // sets up after a swap: no second swap, by play or by
                    // genmove, even where the stone wins.
                    EXPECT_EQ(ask("play b swap-pieces"), "? swap not allowed\n\n");
                    const std::string answer = ask("genmove b");
                    EXPECT_NE(answer, "= swap-pieces\n\n");
                    EXPECT_EQ(answer.substr(0, 2), "= ");
                    continue;
                }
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
    EXPECT_LT(swaps, n * n);
    std::printf("size %d: falcon swapped %d of %d first stones\n", n, swaps, n * n);
}

// HexGui's set-up of a swap as it sends it: after black's stone and white's
// swap it starts the board again and plays the swapped stone for white;
// falcon, asked for black's move, plays a stone and both boards agree.
TEST_P(SwapDecision, NoSecondSwapAfterHexGuisSetUpOfASwap) {
    const int n = GetParam();
    ASSERT_EQ(ask("boardsize " + std::to_string(n)), "= \n\n");
    ASSERT_EQ(ask("play b " + cell_text(1, n)), "= \n\n");
    ASSERT_EQ(ask("play w swap-pieces"), "= \n\n");
    const std::string swapped = ask("showboard");
    ASSERT_EQ(ask("clear_board"), "= \n\n");
    ASSERT_EQ(ask("play w " + cell_text(n, 1)), "= \n\n");
    EXPECT_EQ(ask("showboard"), swapped);
    const std::string answer = ask("genmove b");
    ASSERT_EQ(answer.substr(0, 2), "= ");
    EXPECT_NE(answer, "= swap-pieces\n\n");
    // One stone of each colour now.
    const std::string board = ask("showboard");
    EXPECT_EQ(std::count(board.begin(), board.end(), 'X'), 1) << board;
    EXPECT_EQ(std::count(board.begin(), board.end(), 'O'), 1) << board;
}

// The tree search's first stone under the swap rule. On these boards its
// searches settle every first stone: each wins or loses for black. A
// winning one is swapped for sure (falcon itself swaps exactly those), so
// the opening is a losing one, which white must still refute; without the
// swap rule falcon opens with a winning stone.
TEST_P(SwapDecision, TheTreeSearchOpensWithAStoneTheSwapDoesNotTake) {
    const int n = GetParam();
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " on size " + std::to_string(n));
        players_seed = seed;
        for (int rule : {1, 0}) {
            start_engine_session();
            ASSERT_EQ(ask("param swap " + std::to_string(rule)), "= \n\n");
            ASSERT_EQ(ask("boardsize " + std::to_string(n)), "= \n\n");
            const std::string answer = ask("genmove b");
            ASSERT_GE(answer.size(), 4u) << answer;
            const int x = answer[2] - 'a' + 1;
            const int y = std::atoi(answer.c_str() + 3);
            ASSERT_TRUE(x >= 1 && x <= n && y >= 1 && y <= n) << answer;
            int row = 0, col = 0;
            protocol_to_game(n, x, y, &row, &col);
            solver_position p;
            p.n = n;
            p.cells.assign(static_cast<std::size_t>(n * n), 0);
            p.cells[static_cast<std::size_t>((row - 1) * n + (col - 1))] = BLACK_SIDE;
            const bool stone_wins = !solver_side_wins(p, WHITE_SIDE);
            EXPECT_EQ(stone_wins, rule == 0) << (rule ? "with" : "without") << " the swap rule: " << answer;
        }
    }
}

// The network's search decides the swap as well (a budget of visits, so
// that the answers repeat): exactly the winning first stones are swapped.
// Its opening under the swap rule is the stone after which the network
// gives the other side a chance nearest one half; without the swap rule,
// the search's move.
TEST_P(SwapDecision, TheNetworkSearchSwapsTheWinningFirstStonesAndOpensEven) {
    const int n = GetParam();
    falcon_config.network.use = 1;
    falcon_config.network.visits = 300;
    for (int y = 1; y <= n; y++)
        for (int x = 1; x <= n; x++) {
            const std::string cell = cell_text(x, y);
            SCOPED_TRACE(cell + " on size " + std::to_string(n));
            ASSERT_EQ(ask("boardsize " + std::to_string(n)), "= \n\n");
            ASSERT_EQ(ask("play b " + cell), "= \n\n");
            int row = 0, col = 0;
            protocol_to_game(n, x, y, &row, &col);
            solver_position p;
            p.n = n;
            p.cells.assign(static_cast<std::size_t>(n * n), 0);
            p.cells[static_cast<std::size_t>((row - 1) * n + (col - 1))] = BLACK_SIDE;
            const bool first_stone_wins = !solver_side_wins(p, WHITE_SIDE);
            const std::string answer = ask("genmove w");
            EXPECT_EQ(answer == "= swap-pieces\n\n", first_stone_wins) << answer;
        }
    // The even opening, by the network's own values on every first stone.
    fast_board b;
    fast_setup(&b, 7);
    static network_scratch scratch;
    static network_output out;
    std::string even;
    double gap = 2;
    for (int y = 1; y <= 7; y++)
        for (int x = 1; x <= 7; x++) {
            int row = 0, col = 0;
            protocol_to_game(7, x, y, &row, &col);
            const int cell = fast_cell(&b, col, row);
            b.cell[cell] = BLACK_SIDE;
            network_evaluate(falcon_network_weights, &b, WHITE_SIDE, &scratch, &out);
            b.cell[cell] = FAST_EMPTY;
            if (std::abs(out.value - 0.5) < gap - 1e-6) {
                gap = std::abs(out.value - 0.5);
                even = cell_text(x, y);
            }
        }
    ASSERT_EQ(ask("boardsize 7"), "= \n\n");
    EXPECT_EQ(ask("genmove b"), "= " + even + "\n\n");
    // Without the swap rule: the network search's own move on the empty board.
    fast_setup(&b, 7);
    search_limits limits{};
    limits.playouts = 300;
    limits.threads = 1;
    const int searched = net_search(&falcon_config.network, &b, BLACK_SIDE, limits).cell;
    ASSERT_GE(searched, 0);
    char name[8];
    format_cell(7, fast_row(&b, searched), fast_col(&b, searched), name);
    ASSERT_EQ(ask("param swap 0"), "= \n\n");
    ASSERT_EQ(ask("clear_board"), "= \n\n");
    EXPECT_EQ(ask("genmove b"), std::string("= ") + name + "\n\n");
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


// The solver's commands on random 4 x 4 and 5 x 5 positions played through
// the protocol, judged by the exhaustive solver: the winning moves listed
// are exactly the winning moves, and the proof's variation begins with the
// side to move (with a winning move when it wins) and has the winner play a
// winning move at each of its turns.
class SolverCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_settings();
        session_start.opponent = "falcon";
        start_engine_session();
    }
    void TearDown() override { reset_settings(); }
};

// The cells of a plist or var answer, as indices (row - 1) * n + column - 1.
std::vector<int> listed_cells(const std::string &answer, int n) {
    std::vector<int> cells;
    EXPECT_EQ(answer.substr(0, 2), "= ") << answer;
    std::istringstream words(answer.substr(2));
    std::string cell;
    while (words >> cell) {
        int row = 0, col = 0;
        EXPECT_TRUE(parse_cell(cell.c_str(), n, &row, &col)) << cell;
        cells.push_back((row - 1) * n + col - 1);
    }
    return cells;
}

// A new board of size n in the session with up to stones random stones,
// black and white in turn (a drawn cell already taken is passed over, and
// with only_unfinished a stone that would join its edges too), each played
// through the protocol; the same position into *p.
void play_random_position(int n, int stones, std::mt19937 &gen, solver_position *p, bool only_unfinished) {
    p->n = n;
    p->cells.assign(static_cast<std::size_t>(n * n), 0);
    ASSERT_EQ(ask("boardsize " + std::to_string(n)), "= \n\n");
    for (int s = 0; s < stones; s++) {
        const int at = static_cast<int>(gen() % static_cast<unsigned>(n * n));
        if (p->cells[static_cast<std::size_t>(at)] != 0)
            continue;
        const int side = s % 2 == 0 ? BLACK_SIDE : WHITE_SIDE;
        p->cells[static_cast<std::size_t>(at)] = side;
        if (only_unfinished && solver_finished(*p)) {
            p->cells[static_cast<std::size_t>(at)] = 0;
            continue;
        }
        char cell[CELL_TEXT_SIZE];
        format_cell(n, at / n + 1, at % n + 1, cell);
        ASSERT_EQ(ask(std::string("play ") + (side == BLACK_SIDE ? "b " : "w ") + cell), "= \n\n");
    }
}

TEST_F(SolverCommands, WinningMovesAndVariationsAreTheSolvers) {
    std::mt19937 gen(5);
    int checked = 0, lost = 0;
    for (int trial = 0; trial < 120; trial++) {
        const int n = trial % 6 == 0 ? 5 : 4;
        solver_position p;
        const int stones = n == 5 ? 13 + static_cast<int>(gen() % 4) : static_cast<int>(gen() % 9);
        play_random_position(n, stones, gen, &p, true);
        ASSERT_FALSE(HasFatalFailure());
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + solver_text(p));
        for (int side : {BLACK_SIDE, WHITE_SIDE}) {
            const std::string colour = side == BLACK_SIDE ? "b" : "w";
            std::vector<int> listed = listed_cells(ask("dfpn-solver-find-winning " + colour), n);
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, solver_winning_moves(p, side)) << colour << " to move";
            lost += listed.empty();
            const int winner = solver_winner(p, side);
            solver_position q = p;
            int turn = side;
            const std::vector<int> line = listed_cells(ask("dfpn-get-pv " + colour), n);
            // A lost position may end the variation at once (the knowledge
            // proved it without a move); a won one names the winning move.
            if (winner == side) {
                ASSERT_FALSE(line.empty()) << colour << " to move";
            }
            for (int cell : line) {
                ASSERT_EQ(q.cells[static_cast<std::size_t>(cell)], 0) << "a variation through a stone";
                if (turn == winner) {
                    const std::vector<int> wins = solver_winning_moves(q, turn);
                    EXPECT_NE(std::find(wins.begin(), wins.end(), cell), wins.end())
                        << "the winner's move " << cell << " of the variation loses: " << solver_text(q);
                }
                q.cells[static_cast<std::size_t>(cell)] = turn;
                if (solver_connected(q, turn))
                    break;
                turn = 3 - turn;
            }
            checked++;
        }
    }
    // Both won and lost positions were met.
    EXPECT_GT(checked, 100);
    EXPECT_GT(lost, 10);
    EXPECT_LT(lost, checked - 10);
}

// The budget: a solve that runs out says so, in either form, and a
// size change forgets what the table held of the other size.
TEST_F(SolverCommands, ABudgetThatEndsSaysSo) {
    ASSERT_EQ(ask("boardsize 9"), "= \n\n");
    ASSERT_EQ(ask("param solve_nodes 50"), "= \n\n");
    EXPECT_EQ(ask("dfpn-solve-state b"), "? cannot prove a winner within 50 nodes\n\n");
    EXPECT_EQ(ask("gogui-gfx-analyze b"), "= no winner proven within 50 nodes\n\n");
    EXPECT_EQ(ask("dfpn-get-pv b"), "? cannot prove a winner within 50 nodes\n\n");
    EXPECT_EQ(ask("dfpn-solver-find-winning b"), "? cannot decide every move within 50 nodes\n\n");
    ASSERT_EQ(ask("param solve_nodes 0"), "= \n\n");
    ASSERT_EQ(ask("param solve_time 0.05"), "= \n\n");
    EXPECT_EQ(ask("dfpn-solve-state w"), "? cannot prove a winner within 0.050 s\n\n");
    ASSERT_EQ(ask("boardsize 3"), "= \n\n");
    ASSERT_EQ(ask("play b b2"), "= \n\n");
    EXPECT_EQ(ask("dfpn-solve-state w"), "= black\n\n");
    EXPECT_EQ(ask("dfpn-solver-find-winning w"), "= \n\n");
}

}  // namespace

// The knowledge commands, judged by the solver on random 4 x 4 positions
// played through the protocol (so that a cell named the wrong way round
// would be caught): a full connection of COLOUR means COLOUR wins with the
// other side to move; a semi's key wins for COLOUR to move; a won position's
// must-play region, when one is named, holds a winning move; and giving each
// inferior cell its colour changes no winner.
class KnowledgeCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_settings();
        session_start.opponent = "falcon";
        start_engine_session();
    }
    void TearDown() override { reset_settings(); }
};

// The cells and labels of a pspairs answer, as game cells (row, column).
struct labelled_cell {
    int row;
    int col;
    std::string label;
};
std::vector<labelled_cell> labelled_cells(const std::string &answer, int n) {
    std::vector<labelled_cell> cells;
    EXPECT_EQ(answer.substr(0, 2), "= ");
    std::istringstream words(answer.substr(2));
    std::string cell, label;
    while (words >> cell >> label) {
        int row = 0, col = 0;
        EXPECT_TRUE(parse_cell(cell.c_str(), n, &row, &col)) << cell;
        cells.push_back({row, col, label});
    }
    return cells;
}

TEST_F(KnowledgeCommands, TheirAnswersHoldOnSmallBoards) {
    const int n = 4;
    std::mt19937 gen(11);
    int claims = 0;
    int lost_said = 0;
    for (int trial = 0; trial < 150; trial++) {
        solver_position p;
        play_random_position(n, static_cast<int>(gen() % 9), gen, &p, false);
        ASSERT_FALSE(HasFatalFailure());
        if (solver_connected(p, 1) || solver_connected(p, 2))
            continue;
        SCOPED_TRACE("trial " + std::to_string(trial));
        auto at = [&](const labelled_cell &c) { return static_cast<std::size_t>((c.row - 1) * n + c.col - 1); };
        for (int side : {BLACK_SIDE, WHITE_SIDE}) {
            const std::string colour = side == BLACK_SIDE ? "b" : "w";
            for (const labelled_cell &c : labelled_cells(ask("falcon-vc " + colour), n)) {
                if (c.label == "F") {
                    EXPECT_FALSE(solver_side_wins(p, 3 - side)) << "a full connection that does not hold";
                    claims++;
                    break;
                }
                if (c.label == "K") {
                    solver_position q = p;
                    q.cells[at(c)] = side;
                    EXPECT_TRUE(solver_connected(q, side) || !solver_side_wins(q, 3 - side)) << "a key that does not win";
                    claims++;
                }
            }
            const std::vector<labelled_cell> region = labelled_cells(ask("falcon-must-play " + colour), n);
            const std::vector<int> wins = solver_winning_moves(p, side);
            // The other side's full connection: the position is lost, and
            // the answer says so on the cells where the connection lies.
            const bool said_lost = !region.empty() && region[0].label == "lost";
            for (const labelled_cell &c : region) {
                EXPECT_EQ(p.cells[at(c)], 0) << "a must-play cell on a stone";
                EXPECT_EQ(c.label, said_lost ? "lost" : "M");
            }
            if (said_lost) {
                lost_said++;
                EXPECT_TRUE(wins.empty()) << "a position said lost has a winning move";
                continue;
            }
            if (!region.empty() && !wins.empty()) {
                claims++;
                bool inside = false;
                for (const labelled_cell &c : region)
                    for (int move : wins)
                        inside = inside || static_cast<int>(at(c)) == move;
                EXPECT_TRUE(inside) << "a won position whose must-play region holds no winning move";
            }
        }
        solver_position filled = p;
        for (const labelled_cell &c : labelled_cells(ask("falcon-inferior"), n)) {
            EXPECT_EQ(p.cells[at(c)], 0);
            filled.cells[at(c)] = c.label == "B" ? BLACK_SIDE : WHITE_SIDE;
            claims++;
        }
        // The fill-in may join a side's stones or fill every cell: the
        // filled board is judged as a finished game then.
        for (int to_move : {1, 2})
            EXPECT_EQ(solver_winner(filled, to_move), solver_winner(p, to_move))
                << "the fill-in changed a winner: " << ask("showboard") << ask("falcon-inferior");
    }
    EXPECT_GT(claims, 30) << "too few claims were made for the test to show anything";
    EXPECT_GT(lost_said, 0) << "no position said lost by falcon-must-play";
}

// HexGui's Hint (vc-build COLOUR) on random 4 x 4 positions, judged by the
// solver: every label is one HexGui reads (fd or fc and a colour, iv and a
// killer in brackets, x); a filled cell given its colour changes no winner;
// a cell outside the must-play region ("x") is no winning move; and in a
// won position some winning move is left unmarked.
TEST_F(KnowledgeCommands, HintAnswersInHexGuisFormAndHolds) {
    const int n = 4;
    std::mt19937 gen(23);
    int marked = 0, outside = 0;
    for (int trial = 0; trial < 150; trial++) {
        solver_position p;
        play_random_position(n, static_cast<int>(gen() % 9), gen, &p, false);
        ASSERT_FALSE(HasFatalFailure());
        if (solver_connected(p, 1) || solver_connected(p, 2))
            continue;
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + solver_text(p));
        auto at = [&](const labelled_cell &c) { return static_cast<std::size_t>((c.row - 1) * n + c.col - 1); };
        for (int side : {BLACK_SIDE, WHITE_SIDE}) {
            const std::string colour = side == BLACK_SIDE ? "b" : "w";
            const std::string answer = ask("vc-build " + colour);
            SCOPED_TRACE("vc-build " + colour + ": " + answer);
            const std::vector<int> wins = solver_winning_moves(p, side);
            std::vector<bool> unmarked(n * n, true);
            solver_position filled = p;
            for (const labelled_cell &c : labelled_cells(answer, n)) {
                EXPECT_EQ(p.cells[at(c)], 0) << "a mark on a stone";
                unmarked[at(c)] = false;
                marked++;
                const std::string &l = c.label;
                if (l == "fdb" || l == "fdw" || l == "fcb" || l == "fcw") {
                    filled.cells[at(c)] = l[2] == 'b' ? BLACK_SIDE : WHITE_SIDE;
                } else if (l.size() >= 5 && l.compare(0, 3, "iv[") == 0 && l.back() == ']') {
                    int row = 0, col = 0;
                    EXPECT_TRUE(parse_cell(l.substr(3, l.size() - 4).c_str(), n, &row, &col)) << l;
                    EXPECT_EQ(p.cells[static_cast<std::size_t>((row - 1) * n + col - 1)], 0) << "a killer on a stone";
                } else if (l == "x") {
                    outside++;
                    EXPECT_EQ(std::find(wins.begin(), wins.end(), static_cast<int>(at(c))), wins.end())
                        << "a winning move marked outside the must-play region";
                } else {
                    ADD_FAILURE() << "a label HexGui does not read: " << l;
                }
            }
            for (int to_move : {1, 2})
                EXPECT_EQ(solver_winner(filled, to_move), solver_winner(p, to_move)) << "the fill-in changed a winner";
            if (!wins.empty()) {
                bool left = false;
                for (int move : wins)
                    left = left || unmarked[static_cast<std::size_t>(move)];
                EXPECT_TRUE(left) << "every winning move marked";
            }
        }
    }
    EXPECT_GT(marked, 30);
    EXPECT_GT(outside, 0) << "no cell was marked outside a must-play region";
}

// falcon-candidates, falcon-visits and falcon-variation in positions
// falcon's search proves, on random 4 x 4 and 5 x 5 positions judged by the
// solver: a move shown as winning ("100", "win") wins, one shown as lost
// ("0", "lost") does not; a position falcon proves is never answered empty;
// in a won position the variation's first move wins.
TEST_F(KnowledgeCommands, TheAnalysisOfProvenPositionsShowsTheProof) {
    players_seed_given = 1;
    players_seed = 7;
    std::mt19937 gen(29);
    int won_shown = 0, lost_shown = 0, lines = 0;
    for (int trial = 0; trial < 60; trial++) {
        const int n = trial % 3 == 0 ? 5 : 4;
        solver_position p;
        // The tests' solver settles 5 x 5 quickly only when it is well filled.
        const int stones = n == 5 ? 11 + static_cast<int>(gen() % 5) : 2 + static_cast<int>(gen() % 7);
        play_random_position(n, stones, gen, &p, true);
        ASSERT_FALSE(HasFatalFailure());
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + solver_text(p));
        auto at = [&](const labelled_cell &c) { return (c.row - 1) * n + c.col - 1; };
        for (int side : {BLACK_SIDE, WHITE_SIDE}) {
            const std::string colour = side == BLACK_SIDE ? "b" : "w";
            const std::vector<int> wins = solver_winning_moves(p, side);
            for (const char *command : {"falcon-candidates ", "falcon-visits "}) {
                const std::string answer = ask(command + colour);
                SCOPED_TRACE(answer);
                const std::vector<labelled_cell> shown = labelled_cells(answer, n);
                EXPECT_FALSE(shown.empty()) << "an empty analysis";
                for (const labelled_cell &c : shown) {
                    const bool wins_there = std::find(wins.begin(), wins.end(), at(c)) != wins.end();
                    if (c.label == "100" || c.label == "win") {
                        EXPECT_TRUE(wins_there) << "shown as winning: " << c.row << "," << c.col;
                        won_shown++;
                    } else if (c.label == "0" || c.label == "lost") {
                        EXPECT_FALSE(wins_there) << "shown as lost: " << c.row << "," << c.col;
                        lost_shown++;
                    }
                }
            }
            const std::vector<int> line = listed_cells(ask("falcon-variation " + colour), n);
            EXPECT_FALSE(line.empty()) << "an empty variation";
            if (!wins.empty() && !line.empty()) {
                // The proof's line or the search's: its first move is one
                // the search judges best, a winning one where proven.
                const std::string shown = ask("falcon-candidates " + colour);
                if (shown.find(" 100") != std::string::npos) {
                    EXPECT_NE(std::find(wins.begin(), wins.end(), line[0]), wins.end()) << "a proven line's first move loses";
                    lines++;
                }
            }
        }
    }
    EXPECT_GT(won_shown, 10);
    EXPECT_GT(lost_shown, 10);
    EXPECT_GT(lines, 5);
}
