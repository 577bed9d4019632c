// The tree search player "falcon", piece by piece: its board and the
// knowledge on it against the game's own detection, its playouts, its search
// against an exhaustive solver of small boards (tests/support/hex_solver.h),
// and the player as a whole: repeatable with a seed, bounded by its arena,
// and put back by its reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "core/board.h"
#include "core/connection.h"
#include "core/options.h"
#include "platform/clock.h"
#include "players/falcon.h"
#include "falcon/board.h"
#include "falcon/search.h"
#include "players/random_player.h"
#include "players/roster.h"
#include "tests/support/board_text.h"
#include "tests/support/hex_solver.h"

namespace {

// The game's board set to a solver position (row r, column c of the position
// is board[r + 1][c + 1]).
void set_game_board(const solver_position &p) {
    fresh_board(p.n);
    for (int i = 0; i < p.n * p.n; i++)
        board[i / p.n + 1][i % p.n + 1] = p.cells[i];
}

// Falcon's move on position p for to_move, at a level, seeded, with one
// thread unless said: the cell (row * n + column, 0-based) where it placed,
// -1 when it gave up.
int falcon_cell(const solver_position &p, int to_move, int level, unsigned seed = 7, int threads = 1) {
    set_game_board(p);
    falcon_config.level = level;
    falcon_config.threads = threads;
    players_seed_given = 1;
    players_seed = seed;
    reset_falcon();
    if (!falcon_move(to_move, 0, 0))
        return -1;
    return (last_row - 1) * p.n + (last_col - 1);
}

class FalconTest : public ::testing::Test {
protected:
    // Some cases lay out trees in the arena by hand, before any search.
    void SetUp() override { ASSERT_TRUE(search_arena_ready()); }
    // The settings are put back around every test by the listener.
    void TearDown() override { reset_falcon(); }
};

// A full board of random stones, or one with `stones` random stones.
solver_position random_position(int n, int stones, std::mt19937 &gen) {
    solver_position p;
    p.n = n;
    p.cells.assign(static_cast<std::size_t>(n * n), 0);
    std::vector<int> order(static_cast<std::size_t>(n * n));
    for (int i = 0; i < n * n; i++)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), gen);
    for (int i = 0; i < stones && i < n * n; i++)
        p.cells[order[i]] = 1 + i % 2;
    return p;
}

TEST_F(FalconTest, FullBoardWinnerAgreesWithTheGamesDetection) {
    std::mt19937 gen(11);
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        for (int trial = 0; trial < 20; trial++) {
            SCOPED_TRACE("size " + std::to_string(n) + " trial " + std::to_string(trial));
            const solver_position p = random_position(n, n * n, gen);
            set_game_board(p);
            fast_board b;
            fast_copy_game(&b);
            const int game_winner = detect_connection(1, n) ? 1 : 2;
            EXPECT_EQ(fast_has_won(&b, 1), game_winner == 1);
            EXPECT_EQ(fast_has_won(&b, 2), game_winner == 2);
        }
    }
}

TEST_F(FalconTest, WinningCellsAreExactlyTheCellsThatConnect) {
    std::mt19937 gen(12);
    for (int n : {3, 4, 5, 7, 11, 26}) {
        for (int trial = 0; trial < 40; trial++) {
            const int stones = static_cast<int>(gen() % static_cast<unsigned>(n * n * 3 / 4));
            solver_position p = random_position(n, stones, gen);
            if (solver_connected(p, 1) || solver_connected(p, 2))
                continue;
            set_game_board(p);
            fast_board b;
            fast_copy_game(&b);
            for (int side = 1; side <= 2; side++) {
                SCOPED_TRACE("size " + std::to_string(n) + " side " + std::to_string(side));
                std::vector<int> expected;
                for (int cell = 0; cell < n * n; cell++) {
                    if (p.cells[cell] != 0)
                        continue;
                    p.cells[cell] = side;
                    if (solver_connected(p, side))
                        expected.push_back(fast_cell(&b, cell % n + 1, cell / n + 1));
                    p.cells[cell] = 0;
                }
                int cells[FAST_CELLS];
                const int count = fast_winning_cells(&b, side, cells);
                EXPECT_EQ(std::vector<int>(cells, cells + count), expected);
            }
        }
    }
}

// Bridges: the intruder's stone and the replies of the side whose bridge it
// broke into, on boards written as rows.
TEST_F(FalconTest, BridgeIntrusionsAreAnswered) {
    struct bridge_case {
        const char *name;
        std::vector<std::string> rows;
        int side;       // whose bridge
        int intruder;   // (row, column) 1-based of the intruding stone, as r * 10 + c
        std::vector<int> replies;  // r * 10 + c, in the order found
    };
    const bridge_case cases[] = {
        // X at (2,3) and (3,2) share (2,2) and (3,3); O intrudes at (2,2).
        {"two stones", {". . . .", ". O X .", ". X . .", ". . . ."}, 2, 22, {33}},
        {"the other carrier", {". . . .", ". . X .", ". X O .", ". . . ."}, 2, 33, {22}},
        // X on row 2 is joined to the top edge through (1,2) and (1,3).
        {"the top edge", {". O . .", ". . X .", ". . . .", ". . . ."}, 2, 12, {13}},
        // O on column 2 to the left edge through (1,1) and (2,1).
        {"the left edge", {". . . .", "X O . .", ". . . .", ". . . ."}, 1, 21, {11}},
        {"carrier taken", {". . . .", ". O X .", ". X O .", ". . . ."}, 2, 22, {}},
        {"not a bridge of the side", {". . . .", ". O X .", ". X . .", ". . . ."}, 1, 22, {}},
        // O at (2,2) breaks into three bridges of X at once: (2,3)-(3,2),
        // (1,1)-(2,3) and (1,1)-(3,2).
        {"three bridges", {"X . . .", ". O X .", ". X . .", ". . . ."}, 2, 22, {12, 21, 33}},
    };
    for (const bridge_case &c : cases) {
        SCOPED_TRACE(c.name);
        const solver_position p = position_from_rows(c.rows);
        set_game_board(p);
        fast_board b;
        fast_copy_game(&b);
        int replies[6];
        const int count = fast_bridge_replies(&b, c.side, fast_cell(&b, c.intruder % 10, c.intruder / 10), replies);
        std::vector<int> got;
        for (int i = 0; i < count; i++)
            got.push_back(fast_row(&b, replies[i]) * 10 + fast_col(&b, replies[i]));
        std::vector<int> expected = c.replies;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(FalconTest, PlayoutsFillTheBoardTurnByTurnAndNameTheWinner) {
    std::mt19937 gen(13);
    std::uint64_t rng = rng_seeded(5);
    for (int n : {3, 6, 11, 26}) {
        for (int trial = 0; trial < 30; trial++) {
            SCOPED_TRACE("size " + std::to_string(n));
            const solver_position p = random_position(n, static_cast<int>(gen() % static_cast<unsigned>(n)), gen);
            set_game_board(p);
            fast_board b;
            fast_copy_game(&b);
            empty_cells e;
            empty_cells_of(&b, &e);
            const int empties = e.count;
            const int to_move = 1 + trial % 2;
            const int winner = fast_playout(&b, &e, to_move, -1, trial % 3 != 0, &rng);
            EXPECT_EQ(e.count, 0);
            int placed[3] = {0, 0, 0};
            for (int r = 1; r <= n; r++)
                for (int c = 1; c <= n; c++) {
                    const int before = p.cells[(r - 1) * n + (c - 1)];
                    const int after = b.cell[fast_cell(&b, c, r)];
                    ASSERT_TRUE(after == 1 || after == 2);
                    if (before != 0)
                        EXPECT_EQ(after, before);
                    else
                        placed[after]++;
                }
            // Turns alternate from to_move on.
            EXPECT_EQ(placed[to_move], (empties + 1) / 2);
            EXPECT_EQ(placed[3 - to_move], empties / 2);
            EXPECT_TRUE(fast_has_won(&b, winner));
            EXPECT_FALSE(fast_has_won(&b, 3 - winner));
        }
    }
}

// The same seed gives the same numbers, another seed others; draws stay in
// range and reach every value.
TEST_F(FalconTest, TheGeneratorIsRepeatableAndCoversItsRange) {
    std::uint64_t a = rng_seeded(1);
    std::uint64_t b = rng_seeded(1);
    std::uint64_t c = rng_seeded(2);
    bool differs = false;
    for (int i = 0; i < 100; i++) {
        const std::uint64_t x = rng_next(&a);
        EXPECT_EQ(x, rng_next(&b));
        differs = differs || x != rng_next(&c);
    }
    EXPECT_TRUE(differs);
    int seen[7] = {0};
    for (int i = 0; i < 7000; i++) {
        const unsigned v = rng_below(&a, 7);
        ASSERT_LT(v, 7u);
        seen[v]++;
    }
    for (int count : seen)
        EXPECT_GT(count, 800);
}

// Wins at once and blocks of the other side's win, at the lowest level.
TEST_F(FalconTest, PlaysTheWinningCellAndBlocksTheOthersWin) {
    struct forced_case {
        const char *name;
        std::vector<std::string> rows;
        int to_move;
        int expected;  // r * 10 + c, 1-based
    };
    const forced_case cases[] = {
        {"side 1 completes its row",
         {". . . . .", "X X . . .", "O O O . O", "X . X . .", ". . . . X"}, 1, 34},
        {"side 2 completes its column",
         {". . X . .", "O . X . .", ". O . . .", "O . X . .", ". . X . ."}, 2, 33},
        {"side 2 blocks side 1's row",
         {". . . . .", "X X . . .", "O O O . O", "X . X . .", ". . . . X"}, 2, 34},
        {"side 1 blocks side 2's column",
         {". . X . .", "O . X . .", ". O . . .", "O . X . .", ". . X . ."}, 1, 33},
    };
    for (const forced_case &c : cases) {
        SCOPED_TRACE(c.name);
        const solver_position p = position_from_rows(c.rows);
        const int cell = falcon_cell(p, c.to_move, 1);
        EXPECT_EQ((cell / p.n + 1) * 10 + cell % p.n + 1, c.expected);
    }
}

// Every position of the size with stones of each side differing by at most
// one and no chain yet, with each side that may be to move in it.
struct side_position {
    solver_position p;
    int to_move;
};

std::vector<side_position> every_position(int n) {
    std::vector<side_position> all;
    const int cells = n * n;
    int total = 1;
    for (int i = 0; i < cells; i++)
        total *= 3;
    for (int code = 0; code < total; code++) {
        solver_position p;
        p.n = n;
        p.cells.resize(static_cast<std::size_t>(cells));
        int rest = code;
        int count[3] = {0, 0, 0};
        for (int i = 0; i < cells; i++) {
            p.cells[i] = rest % 3;
            count[p.cells[i]]++;
            rest /= 3;
        }
        if (count[0] == 0 || count[1] - count[2] > 1 || count[2] - count[1] > 1)
            continue;
        if (solver_connected(p, 1) || solver_connected(p, 2))
            continue;
        if (count[1] <= count[2])
            all.push_back({p, 1});
        if (count[2] <= count[1])
            all.push_back({p, 2});
    }
    return all;
}

// Random positions of least_stones to n * n - 2 stones, placed by turns,
// either side first.
std::vector<side_position> random_positions(int n, int least_stones, int wanted, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<side_position> found;
    while (static_cast<int>(found.size()) < wanted) {
        const int stones =
            least_stones + static_cast<int>(gen() % static_cast<unsigned>(n * n - 1 - least_stones));
        solver_position p = random_position(n, stones, gen);
        if (gen() % 2) {
            for (int &v : p.cells)
                v = v == 0 ? 0 : 3 - v;  // side 2 moved first
        }
        if (solver_connected(p, 1) || solver_connected(p, 2))
            continue;
        int count[3] = {0, 0, 0};
        for (int v : p.cells)
            count[v]++;
        const int to_move = count[1] < count[2] ? 1 : count[2] < count[1] ? 2 : 1 + static_cast<int>(gen() % 2);
        found.push_back({p, to_move});
    }
    return found;
}

// The search's move on position p for to_move with a playout budget of its
// own, shared by `threads` trees, one per thread: the cell (row * n +
// column, 0-based), -1 for none. The budget makes it the same search on a
// slow machine as on a fast one.
int budget_cell(const solver_position &p, int to_move, long playouts, int threads, unsigned seed = 7) {
    set_game_board(p);
    fast_board b;
    fast_copy_game(&b);
    reset_search();
    search_limits limits{};
    limits.playouts = playouts;
    limits.threads = threads;
    limits.seed = seed;
    const search_result r = run_search(&falcon_config.search, &b, to_move, -1, limits);
    if (r.cell < 0)
        return -1;
    return (fast_row(&b, r.cell) - 1) * p.n + (fast_col(&b, r.cell) - 1);
}

// Checks falcon's move in every position the side to move can win: the move
// keeps the win. The move is the player's at a level, or, with a playout
// budget, the search's on that budget (the level then unused). Returns the
// positions checked.
int check_keeps_win(const std::vector<side_position> &positions, int level, int threads = 1, long playouts = 0) {
    int checked = 0;
    for (const side_position &sp : positions) {
        if (!solver_side_wins(sp.p, sp.to_move))
            continue;
        checked++;
        const std::vector<int> good = solver_winning_moves(sp.p, sp.to_move);
        const int cell = playouts > 0 ? budget_cell(sp.p, sp.to_move, playouts, threads)
                                      : falcon_cell(sp.p, sp.to_move, level, 7, threads);
        if (std::find(good.begin(), good.end(), cell) == good.end()) {
            std::string rows;
            for (int i = 0; i < sp.p.n * sp.p.n; i++)
                rows += std::string(i % sp.p.n == 0 ? "\n" : " ") + ".OX"[sp.p.cells[i]];
            ADD_FAILURE() << "side " << sp.to_move << " to move, played cell " << cell << " on" << rows;
        }
    }
    return checked;
}

TEST_F(FalconTest, KeepsTheWinInEveryWonPositionOf3x3) {
    const int checked = check_keeps_win(every_position(3), FALCON_DEFAULT_LEVEL);
    EXPECT_GT(checked, 1000);
}

TEST_F(FalconTest, KeepsTheWinInRandomWonPositionsOf4x4) {
    const int checked = check_keeps_win(random_positions(4, 0, 50, 41), FALCON_DEFAULT_LEVEL);
    EXPECT_GT(checked, 15);
}

// Three trees, one per thread, sharing one playout budget: a move proven
// lost in any tree is never chosen, and a proof in any tree is played.
TEST_F(FalconTest, KeepsTheWinWithATreePerThread) {
    // On 50 playouts the search loses a win here, on 150 now and then; a
    // budget of a hundred times 200 is a margin that needs no clock.
    const int checked = check_keeps_win(random_positions(4, 2, 30, 43), 0, 3, 20000);
    EXPECT_GT(checked, 8);
    EXPECT_EQ(search_tree_count(), 3);
}

TEST_F(FalconTest, KeepsTheWinInRandomWonPositionsOf5x5) {
    const int checked = check_keeps_win(random_positions(5, 12, 40, 51), FALCON_DEFAULT_LEVEL);
    EXPECT_GT(checked, 10);
    solver_forget();
}

// A whole game against the random player, the moves of both sides listed.
std::vector<int> falcon_against_random(int n, unsigned seed, int level) {
    board_size = n;
    setup_board(n, board);
    falcon_config.level = level;
    falcon_config.threads = 1;
    players_seed_given = 1;
    players_seed = seed;
    reset_computer_players();
    std::vector<int> moves;
    for (int turn = 0; turn < n * n; turn++) {
        const int side = 1 + turn % 2;
        const int placed = side == 1 ? falcon_move(side, 0, 0) : random_move(side, 0, 0);
        if (!placed)
            break;
        moves.push_back(last_row * 100 + last_col);
        if (detect_connection(side, n))
            break;
    }
    return moves;
}

TEST_F(FalconTest, OneThreadAndASeedRepeatTheGameExactly) {
    const std::vector<int> first = falcon_against_random(7, 99, 2);
    const std::vector<int> again = falcon_against_random(7, 99, 2);
    EXPECT_EQ(first, again);
    ASSERT_FALSE(first.empty());
    bool some_other = false;
    for (unsigned seed = 100; seed < 105 && !some_other; seed++)
        some_other = falcon_against_random(7, seed, 2) != first;
    EXPECT_TRUE(some_other) << "other seeds never changed the game";
}

// A full arena ends the tree's growth, not the search: the budget is spent.
TEST_F(FalconTest, AFullArenaStopsGrowingAndTheSearchGoesOn) {
    solver_position p;
    p.n = 9;
    p.cells.assign(81, 0);
    p.cells[40] = 2;
    set_game_board(p);
    falcon_config.level = 4;
    falcon_config.threads = 1;
    reset_falcon();
    falcon_config.search.arena_limit = 500;
    falcon_config.search.use_early_stop = 0;
    ASSERT_EQ(falcon_move(1, 5, 5), 1);
    EXPECT_TRUE(falcon_last_search.arena_full);
    EXPECT_LE(search_arena_used, 500);
    EXPECT_EQ(falcon_last_search.playouts, level_playouts(4));
    EXPECT_NE(last_row * 10 + last_col, 55);
    EXPECT_EQ(board[last_row][last_col], 1);
}

// A budget shared by trees, one per thread, each in its own slice of the
// arena: every playout is counted once, in one tree. How the playouts fall
// to the threads is the scheduler's: a thread that the system starts late
// may find the budget spent. Every search is checked; searches are repeated,
// with other seeds, until one has grown every tree, so that the check that
// each tree lies in its own slice has trees to look at.
TEST_F(FalconTest, SearchesWithSeveralThreadsCountEveryPlayout) {
    solver_position p;
    p.n = 8;
    p.cells.assign(64, 0);
    set_game_board(p);
    fast_board b;
    fast_copy_game(&b);
    for (int threads : {2, 3}) {
        bool every_tree_grew = false;
        int searches = 0;
        for (std::uint64_t seed = 5; seed < 105 && !every_tree_grew; seed++) {
            SCOPED_TRACE(std::to_string(threads) + " threads, seed " + std::to_string(seed));
            searches++;
            search_limits limits{};
            limits.playouts = 3000;
            limits.threads = threads;
            limits.seed = seed;
            const search_result r = run_search(&falcon_config.search, &b, 2, -1, limits);
            EXPECT_EQ(r.playouts, 3000);
            ASSERT_GE(r.cell, 0);
            EXPECT_EQ(b.cell[r.cell], FAST_EMPTY);
            EXPECT_GE(search_threads_started(), threads - 1);
            ASSERT_EQ(search_tree_count(), threads);
            unsigned roots = 0;
            every_tree_grew = true;
            for (int t = 0; t < threads; t++) {
                const int root = search_tree_root(t);
                EXPECT_EQ(root, t * (ARENA_NODES / threads));
                const tree_node *node = &search_arena[root];
                roots += node->visits;
                every_tree_grew = every_tree_grew && node->visits > 0;
                // The root's visits are its children's, less the visits that
                // ended at the root itself (none on an empty board).
                unsigned children = 0;
                for (int i = 0; i < node->child_count; i++) {
                    const tree_node *child = &search_arena[node->first_child + i];
                    children += child->visits;
                    EXPECT_GT(node->first_child + i, root);
                    if (t + 1 < threads) {
                        EXPECT_LT(node->first_child + i, search_tree_root(t + 1));
                    }
                }
                EXPECT_EQ(children, node->visits);
            }
            EXPECT_EQ(roots, 3000u);
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(every_tree_grew) << "in " << searches << " searches with " << threads
                                     << " threads, some tree never got a playout";
    }
}

// The move chosen from several trees, on roots written by hand into the
// arena: each root lists its children as cell:visits:proof.
struct root_case {
    const char *what;
    std::vector<std::vector<std::array<int, 3>>> trees;
    std::vector<int> root_proofs;
    int cell;   // expected
    int proof;  // expected
};

TEST_F(FalconTest, TheMoveFromSeveralTreesHeedsEveryTreesVisitsAndProofs) {
    const std::vector<root_case> cases = {
        {"visits are summed over the trees", {{{10, 100, 0}, {11, 90, 0}}, {{10, 10, 0}, {11, 30, 0}}}, {0, 0}, 11, 0},
        {"the last tree alone would choose otherwise", {{{10, 100, 0}, {11, 10, 0}}, {{10, 10, 0}, {11, 30, 0}}},
         {0, 0}, 10, 0},
        {"children listed in another order", {{{10, 100, 0}, {11, 90, 0}}, {{11, 30, 0}, {10, 10, 0}}}, {0, 0}, 11, 0},
        {"a cell lost in one tree is not played", {{{10, 100, 0}, {11, 50, 0}}, {{10, 200, -1}, {11, 60, 0}}},
         {0, 0}, 11, 0},
        {"a cell won in a later tree is played", {{{10, 500, 0}, {11, 10, 0}}, {{10, 400, 0}, {11, 3, 1}}},
         {0, -1}, 11, -1},
        {"every cell lost somewhere: the most visited", {{{10, 100, -1}, {11, 50, 0}}, {{10, 100, 0}, {11, 60, -1}}},
         {0, 0}, 10, 0},
        {"a tree not yet grown counts nothing", {{}, {{12, 5, 0}, {13, 7, 0}}, {}}, {0, 1, 0}, 13, 1},
        {"no tree grown", {{}, {}}, {0, 0}, -1, 0},
    };
    for (const root_case &c : cases) {
        SCOPED_TRACE(c.what);
        int roots[8];
        int next = 0;
        for (std::size_t t = 0; t < c.trees.size(); t++) {
            roots[t] = next;
            tree_node *root = &search_arena[next];
            *root = tree_node{};
            root->move = -1;
            root->proof = static_cast<signed char>(c.root_proofs[t]);
            root->first_child = next + 1;
            root->child_count = static_cast<unsigned short>(c.trees[t].size());
            for (std::size_t i = 0; i < c.trees[t].size(); i++) {
                tree_node *child = &search_arena[next + 1 + static_cast<int>(i)];
                *child = tree_node{};
                child->first_child = -1;
                child->move = static_cast<short>(c.trees[t][i][0]);
                child->visits = static_cast<unsigned>(c.trees[t][i][1]);
                child->proof = static_cast<signed char>(c.trees[t][i][2]);
            }
            next += 1 + static_cast<int>(c.trees[t].size());
        }
        const root_summary got = sum_roots(roots, static_cast<int>(c.trees.size()));
        EXPECT_EQ(got.cell, c.cell);
        EXPECT_EQ(got.proof, c.proof);
    }
}

// Levels below the top are a playout budget in one tree whatever --threads
// says, so a seed repeats their game on any machine; the top level on the
// clock grows a tree per thread.
TEST_F(FalconTest, OnlyTheTopLevelSpreadsOverThreads) {
    solver_position p;
    p.n = 7;
    p.cells.assign(49, 0);
    set_game_board(p);
    falcon_config.threads = 2;
    falcon_config.think_ms = 100;
    for (int level = 1; level <= MAX_LEVEL; level++) {
        SCOPED_TRACE("level " + std::to_string(level));
        falcon_config.level = level;
        reset_falcon();
        set_game_board(p);
        ASSERT_EQ(falcon_move(1, 0, 0), 1);
        EXPECT_EQ(search_tree_count(), level == MAX_LEVEL ? 2 : 1);
    }
}

// A small arena shared by two trees: each stops growing at its own slice's
// end, and the search spends its budget and plays a legal move.
TEST_F(FalconTest, AFullSliceStopsTheGrowthOfItsTreeOnly) {
    solver_position p;
    p.n = 9;
    p.cells.assign(81, 0);
    set_game_board(p);
    fast_board b;
    fast_copy_game(&b);
    falcon_config.search.arena_limit = 2000;
    falcon_config.search.use_early_stop = 0;
    search_limits limits{};
    limits.playouts = 20000;
    limits.threads = 2;
    limits.seed = 9;
    const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
    EXPECT_EQ(search_tree_count(), 2);
    EXPECT_TRUE(r.arena_full);
    EXPECT_EQ(r.playouts, 20000);
    EXPECT_LE(search_arena_used, 2000);
    ASSERT_GE(r.cell, 0);
    EXPECT_EQ(b.cell[r.cell], FAST_EMPTY);
}

TEST_F(FalconTest, ResetPutsThePlayerBackToItsFirstCall) {
    const std::vector<int> fresh = falcon_against_random(6, 5, 2);
    reset_falcon();
    falcon_against_random(6, 9, 2);  // another game leaves its tree and seeds behind
    reset_falcon();
    EXPECT_EQ(falcon_against_random(6, 5, 2), fresh);
}

TEST_F(FalconTest, TheRosterSeatsFalcon) {
    const computer_player *player = find_computer_player("falcon");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->move, falcon_move);
    EXPECT_EQ(player->reset, reset_falcon);
}

TEST_F(FalconTest, LevelsSpendMorePlayoutsUpToTheTopWhichHasTheClockOnly) {
    for (int level = 2; level < MAX_LEVEL; level++)
        EXPECT_GT(level_playouts(level), level_playouts(level - 1));
    EXPECT_EQ(level_playouts(MAX_LEVEL), 0);
    EXPECT_EQ(settings_level(&falcon_config), FALCON_DEFAULT_LEVEL);
    falcon_config.level = 2;
    EXPECT_EQ(settings_level(&falcon_config), 2);
    EXPECT_EQ(settings_think_ms(&falcon_config), FALCON_DEFAULT_THINK_MS);
    falcon_config.think_ms = 250;
    EXPECT_EQ(settings_think_ms(&falcon_config), 250);
    falcon_config.threads = 3;
    EXPECT_EQ(settings_threads(&falcon_config, processor_cores()), 3);
}

// The one way from the settings to a search's limits, for a move and for an
// analysis alike: a level with a budget is cut by the clock only when a time
// is given, so that it repeats by seed on any machine; the top level always
// searches on the clock, on the settings' threads; a budget of the caller's
// own is searched whole on one thread.
TEST_F(FalconTest, LimitsComeFromTheLevelTheTimeAndTheBudgetGiven) {
    const struct {
        const char *what;
        int level, think_ms, threads;
        long playouts_override, time_ms_override, playouts_given;
        int cores;
        long playouts, time_ms;
        int search_threads;
    } rows[] = {
        {"the default level: its budget, no clock", 0, 0, 0, 0, 0, 0, 8, 40000, 0, 1},
        {"level 2", 2, 0, 0, 0, 0, 0, 8, 300, 0, 1},
        {"level 2 with a think time: the clock too", 2, 500, 0, 0, 0, 0, 8, 300, 450, 1},
        {"level 2 on a controller's clock", 2, 0, 0, 0, 2000, 0, 8, 300, 1900, 1},
        {"the top level: the default think time less what stays in hand", 6, 0, 0, 0, 0, 0, 8, 0, 900, 4},
        {"the top level on three cores", 6, 0, 0, 0, 0, 0, 3, 0, 900, 3},
        {"the top level, cores unknown", 6, 0, 0, 0, 0, 0, 0, 0, 900, 1},
        {"the top level with threads given", 6, 5000, 7, 0, 0, 0, 2, 0, 4900, 7},
        {"a match program's budget", 6, 0, 7, 1234, 0, 0, 8, 1234, 0, 1},
        {"a budget of the caller's own beats every other", 6, 800, 7, 1234, 3000, 99, 8, 99, 0, 1},
        {"a think time of 5 ms keeps a tenth in hand", 6, 5, 1, 0, 0, 0, 8, 0, 5, 1},
        {"a think time of 1 ms still searches 1 ms", 6, 1, 1, 0, 0, 0, 8, 0, 1, 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        falcon_settings s{};
        s.level = r.level;
        s.think_ms = r.think_ms;
        s.threads = r.threads;
        s.playouts_override = r.playouts_override;
        s.time_ms_override = r.time_ms_override;
        const search_limits limits = level_limits(&s, r.playouts_given, r.cores);
        EXPECT_EQ(limits.playouts, r.playouts);
        EXPECT_EQ(limits.time_ms, r.time_ms);
        EXPECT_EQ(limits.threads, r.search_threads);
    }
}

TEST_F(FalconTest, GivesUpOnlyOnAFullBoard) {
    solver_position p = position_from_rows({"O X O", "X O X", "X O X"});
    EXPECT_EQ(falcon_cell(p, 1, 1), -1);
}

// --- The search's knowledge and its trees, through falcon_search.h ----------

// The side to move blocks the other side's one winning cell: the root has
// that cell as its only child, so even a search of one playout plays it.
TEST_F(FalconTest, TheOnlyChildIsTheBlockOfTheOthersWinningCell) {
    struct block_case {
        const char *name;
        std::vector<std::string> rows;
        int to_move;
        int block;  // r * 10 + c, 1-based
    };
    const block_case cases[] = {
        {"side 2 blocks row 4", {". . . . . . .", ". . . . . . .", ". . . . . . .", "O O O . O O O",
                                 ". . . . . . .", ". . . . . . .", ". . . . . . ."}, 2, 44},
        {"side 1 blocks column 2", {". X . . . . .", ". X . . . . .", ". X . . . . .", ". . . . . . .",
                                    ". X . . . . .", ". X . . . . .", ". X . . . . ."}, 1, 42},
    };
    for (const block_case &c : cases) {
        SCOPED_TRACE(c.name);
        set_game_board(position_from_rows(c.rows));
        fast_board b;
        fast_copy_game(&b);
        const int block = fast_cell(&b, c.block % 10, c.block / 10);
        for (long budget : {1L, 200L}) {
            search_limits limits{};
            limits.playouts = budget;
            limits.threads = 1;
            limits.seed = 3;
            const search_result r = run_search(&falcon_config.search, &b, c.to_move, -1, limits);
            EXPECT_EQ(r.cell, block) << budget << " playouts";
            const tree_node *root = &search_arena[search_tree_root(0)];
            ASSERT_EQ(root->child_count, 1) << budget << " playouts";
            EXPECT_EQ(search_arena[root->first_child].move, block);
        }
    }
}

// Every node reachable from the root at index root, with the check that it
// lies in [low, high); stops at the first node outside (a tree that runs
// into another's slice may reach nodes another thread rewrote).
bool tree_within(int root, int low, int high, int *nodes) {
    std::vector<int> stack = {root};
    *nodes = 0;
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        if (index < low || index >= high)
            return false;
        ++*nodes;
        const tree_node *node = &search_arena[index];
        for (int i = 0; i < node->child_count && node->first_child >= 0; i++)
            stack.push_back(node->first_child + i);
    }
    return true;
}

// Trees of a small arena fill their slices: each stays inside its own, the
// search says a slice ran full, and the arena used is at most its limit. Repeated with seeds: which tree fills first is the scheduler's.
TEST_F(FalconTest, EveryTreeStaysInItsOwnSliceOfTheArena) {
    falcon_config.search.use_early_stop = 0;  // every search runs until its slices are full
    falcon_config.search.slow_growth = 0;     // which a growth slowing as they fill would put off
    solver_position p;
    p.n = 5;
    p.cells.assign(25, 0);
    set_game_board(p);
    fast_board b;
    fast_copy_game(&b);
    for (int threads : {2, 3}) {
        for (std::uint64_t seed = 1; seed <= 20; seed++) {
            SCOPED_TRACE(std::to_string(threads) + " threads, seed " + std::to_string(seed));
            falcon_config.search.arena_limit = threads * (FAST_CELLS + 1);
            search_limits limits{};
            limits.playouts = 5000;  // a full slice stops growth, not the search
            limits.threads = threads;
            limits.seed = seed;
            const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
            ASSERT_EQ(search_tree_count(), threads);
            EXPECT_TRUE(r.arena_full);
            EXPECT_LE(search_arena_used, falcon_config.search.arena_limit);
            const int slice = falcon_config.search.arena_limit / threads;
            for (int t = 0; t < threads; t++) {
                int nodes = 0;
                EXPECT_EQ(search_tree_root(t), t * slice);
                EXPECT_TRUE(tree_within(search_tree_root(t), t * slice, (t + 1) * slice, &nodes))
                    << "tree " << t << " reaches beyond its slice [" << t * slice << ", " << (t + 1) * slice
                    << ")";
            }
            if (HasFailure())
                return;
        }
    }
}

// The expansion slows as the slice fills: a search many times longer than
// the arena holds at full speed goes on growing its tree, more slowly,
// without filling it; at full speed the same search fills it.
TEST_F(FalconTest, ALongSearchGoesOnGrowingInASmallArena) {
    fast_board b;
    fast_setup(&b, 9);
    falcon_config.search.use_early_stop = 0;
    int used_before = 0;
    for (long playouts : {2000L, 8000L, 32000L}) {
        SCOPED_TRACE(std::to_string(playouts) + " playouts");
        reset_search();
        falcon_config.search.arena_limit = 20000;
        search_limits limits{};
        limits.playouts = playouts;
        limits.threads = 1;
        limits.seed = 5;
        const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
        EXPECT_FALSE(r.arena_full);
        EXPECT_EQ(r.playouts, playouts);
        EXPECT_LE(search_arena_used, 20000);
        EXPECT_GT(search_arena_used, used_before);
        used_before = search_arena_used;
    }
    EXPECT_GT(used_before, 10000) << "the tree should use most of the arena in the end";
    falcon_config.search.slow_growth = 0;
    reset_search();
    falcon_config.search.arena_limit = 20000;
    search_limits limits{};
    limits.playouts = 32000;
    limits.threads = 1;
    limits.seed = 5;
    EXPECT_TRUE(run_search(&falcon_config.search, &b, 1, -1, limits).arena_full);
}

// The root's children as (cell, visits, wins), in the arena's order.
std::vector<std::array<unsigned, 3>> root_children(int tree) {
    std::vector<std::array<unsigned, 3>> children;
    const tree_node *root = &search_arena[search_tree_root(tree)];
    for (int i = 0; i < root->child_count; i++) {
        const tree_node *child = &search_arena[root->first_child + i];
        children.push_back({static_cast<unsigned>(child->move), child->visits, child->wins});
    }
    return children;
}

// A tree is grown by one thread alone from its own random numbers, so it is
// the tree one thread grows with the same numbers and as many playouts. Tree
// 0 of a search is the one-thread search of the same seed; the other trees
// have numbers of their own, so none is that search again.
TEST_F(FalconTest, EachTreeDrawsRandomNumbersOfItsOwn) {
    falcon_config.search.use_early_stop = 0;  // each search runs its whole budget
    solver_position p;
    p.n = 7;
    p.cells.assign(49, 0);
    set_game_board(p);
    fast_board b;
    fast_copy_game(&b);
    const std::uint64_t seed = 11;
    std::vector<std::vector<std::array<unsigned, 3>>> trees;
    for (int attempt = 0; attempt < 100; attempt++) {
        search_limits limits{};
        limits.playouts = 3000;
        limits.threads = 2;
        limits.seed = seed;
        run_search(&falcon_config.search, &b, 1, -1, limits);
        ASSERT_EQ(search_tree_count(), 2);
        if (search_arena[search_tree_root(0)].visits >= 20 && search_arena[search_tree_root(1)].visits >= 20) {
            trees = {root_children(0), root_children(1)};
            break;
        }
    }
    ASSERT_EQ(trees.size(), 2u) << "in 100 searches some tree never got 20 playouts";
    for (int t = 0; t < 2; t++) {
        SCOPED_TRACE("tree " + std::to_string(t));
        unsigned visits = 0;
        for (const auto &child : trees[t])
            visits += child[1];
        search_limits alone{};
        alone.playouts = visits;
        alone.threads = 1;
        alone.seed = seed;
        run_search(&falcon_config.search, &b, 1, -1, alone);
        if (t == 0)
            EXPECT_EQ(root_children(0), trees[0]) << "tree 0 is not the one-thread search of its seed";
        else
            EXPECT_NE(root_children(0), trees[1]) << "tree 1 drew the same numbers as tree 0";
    }
}

// In a playout, the side whose bridge the other side's last stone broke into
// answers in the bridge's other cell: with two empty cells left, that cell is
// always the answering side's, whatever the seed.
TEST_F(FalconTest, PlayoutsAnswerABridgeIntrusionForTheSideIntrudedOn) {
    // O's stone at (2,2) is bridged to the left edge through (1,1) and (2,1);
    // X's last stone took (2,1). Left empty: (1,1) and (4,3).
    set_game_board(position_from_rows({". X O X", "X O X O", "O X O X", "X O . X"}));
    fast_board start;
    fast_copy_game(&start);
    const int intruder = fast_cell(&start, 1, 2);
    const int answer = fast_cell(&start, 1, 1);
    int replies[6];
    ASSERT_EQ(fast_bridge_replies(&start, 1, intruder, replies), 1);
    ASSERT_EQ(replies[0], answer);
    for (std::uint64_t seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fast_board b = start;
        empty_cells e;
        empty_cells_of(&b, &e);
        ASSERT_EQ(e.count, 2);
        std::uint64_t rng = rng_seeded(seed);
        fast_playout(&b, &e, 1, intruder, 1, &rng);
        EXPECT_EQ(b.cell[answer], 1);
    }
    // Without the bridge replies the same cell falls to either side.
    int side_two = 0;
    for (std::uint64_t seed = 1; seed <= 40; seed++) {
        fast_board b = start;
        empty_cells e;
        empty_cells_of(&b, &e);
        std::uint64_t rng = rng_seeded(seed);
        fast_playout(&b, &e, 1, intruder, 0, &rng);
        side_two += b.cell[answer] == 2;
    }
    EXPECT_GT(side_two, 0);
}

// What the root's children hold after a one-thread search of a budget.
struct child_state {
    int move;
    unsigned visits;
    int proof;
    unsigned rave_visits;
    unsigned rave_wins;
};

std::vector<child_state> root_after(const fast_board *b, int to_move, long budget, std::uint64_t seed) {
    reset_search();
    search_limits limits{};
    limits.playouts = budget;
    limits.threads = 1;
    limits.seed = seed;
    run_search(&falcon_config.search, b, to_move, -1, limits);
    std::vector<child_state> children;
    const tree_node *root = &search_arena[search_tree_root(0)];
    for (int i = 0; i < root->child_count; i++) {
        const tree_node *c = &search_arena[root->first_child + i];
        children.push_back({c->move, c->visits, c->proof, c->rave_visits, c->rave_wins});
    }
    return children;
}

// The one root child whose visits grew from one state to the next, -1 when
// none did (a playout that ended at a proven root).
int child_taken(const std::vector<child_state> &before, const std::vector<child_state> &after) {
    int taken = -1;
    for (std::size_t i = 0; i < before.size() && i < after.size(); i++)
        if (after[i].visits != before[i].visits) {
            EXPECT_EQ(taken, -1) << "two children took the same playout";
            EXPECT_EQ(after[i].visits, before[i].visits + 1);
            taken = static_cast<int>(i);
        }
    return taken;
}

// A one-thread search with a seed is repeatable, so the search of budget B
// + 1 is the search of budget B and one playout more: which child of the
// root that playout took shows how the search chose it. It never takes a
// child already proven lost; and a child without visits of its own is
// valued by what the playouts say of its cell (its RAVE rate, an even
// chance before any), so of those the search takes one valued highest.
TEST_F(FalconTest, TheRootsChoiceSkipsLostChildrenAndValuesNewOnesByRave) {
    falcon_config.search.use_early_stop = 0;  // each search runs its whole budget
    falcon_config.search.use_knowledge = 0;   // the bare selection: the analysis would prove most children lost
    falcon_config.search.use_patterns = 0;    // and the priors would rank new children before RAVE does
    int lost_skipped = 0;    // playouts taken while some child was proven lost
    int new_by_rave = 0;     // playouts that took a child without visits, among children with RAVE
    const std::vector<side_position> positions = random_positions(5, 8, 12, 71);
    for (std::size_t k = 0; k < positions.size(); k++) {
        SCOPED_TRACE("position " + std::to_string(k));
        set_game_board(positions[k].p);
        fast_board b;
        fast_copy_game(&b);
        std::vector<child_state> before = root_after(&b, positions[k].to_move, 1, 5);
        for (long budget = 2; budget <= 150; budget++) {
            const std::vector<child_state> after = root_after(&b, positions[k].to_move, budget, 5);
            ASSERT_EQ(after.size(), before.size());
            const int taken = child_taken(before, after);
            if (taken >= 0) {
                bool some_lost = false;
                for (const child_state &c : before)
                    some_lost = some_lost || c.proof < 0;
                lost_skipped += some_lost;
                EXPECT_GE(before[taken].proof, 0) << "budget " << budget << ": took a child proven lost";
                if (before[taken].visits == 0) {
                    auto prior = [](const child_state &c) {
                        return c.rave_visits > 0 ? static_cast<double>(c.rave_wins) / c.rave_visits : 0.5;
                    };
                    bool some_rave = false;
                    for (const child_state &c : before) {
                        if (c.visits != 0 || c.proof < 0)
                            continue;
                        some_rave = some_rave || c.rave_visits > 0;
                        EXPECT_GE(prior(before[taken]), prior(c))
                            << "budget " << budget << ": took cell " << before[taken].move << " before cell "
                            << c.move;
                    }
                    new_by_rave += some_rave;
                }
            }
            if (HasFailure())
                return;
            before = after;
        }
    }
    // The positions hold both kinds of choice, often.
    EXPECT_GT(lost_skipped, 20);
    EXPECT_GT(new_by_rave, 20);
    std::printf("%d choices beside lost children, %d of a new child by RAVE\n", lost_skipped, new_by_rave);
}

// --- The player's settings ---------------------------------------------------

// Each level below the top runs its playout budget, the figures the manual
// page gives, on an open board where nothing is proven early, with the
// early stop (which ends a search whose best move is settled) switched off.
// The time limit is the longest --think takes, so that a busy machine's
// clock cuts no search short.
TEST_F(FalconTest, EachLevelRunsItsPlayoutBudget) {
    const long budgets[] = {30, 300, 2000, 10000, 40000};
    falcon_config.search.use_early_stop = 0;
    solver_position p;
    p.n = 9;
    p.cells.assign(81, 0);
    for (int level = 1; level < MAX_LEVEL; level++) {
        SCOPED_TRACE("level " + std::to_string(level));
        falcon_config.level = level;
        falcon_config.think_ms = 3600 * 1000;
        players_seed_given = 1;
        players_seed = 1;
        reset_falcon();
        set_game_board(p);
        ASSERT_EQ(falcon_move(1, 0, 0), 1);
        EXPECT_EQ(falcon_last_search.playouts, budgets[level - 1]);
    }
}

// --seed chooses the search's random numbers: the same seed plays the same
// first move, and the seeds between them play more than one (level 1's
// thirty playouts leave the first move of an open board to chance). The
// opponent here is no player, so only falcon's own numbers can differ.
TEST_F(FalconTest, TheSeedChoosesTheMoves) {
    solver_position p;
    p.n = 9;
    p.cells.assign(81, 0);
    std::vector<int> first_moves;
    for (unsigned seed = 1; seed <= 12; seed++) {
        const int cell = falcon_cell(p, 1, 1, seed);
        EXPECT_EQ(falcon_cell(p, 1, 1, seed), cell) << "seed " << seed;
        first_moves.push_back(cell);
    }
    std::sort(first_moves.begin(), first_moves.end());
    EXPECT_GT(std::unique(first_moves.begin(), first_moves.end()) - first_moves.begin(), 1)
        << "twelve seeds played the same first move";
}

}  // namespace
