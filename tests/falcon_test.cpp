// The tree search player "falcon", piece by piece: its board and the
// knowledge on it against the game's own detection, its playouts, its search
// against an exhaustive solver of small boards (tests/support/hex_solver.h),
// and the player as a whole: repeatable with a seed, bounded by its arena,
// and put back by its reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/connection.h"
#include "core/options.h"
#include "players/falcon.h"
#include "players/falcon_board.h"
#include "players/falcon_search.h"
#include "players/random_player.h"
#include "players/roster.h"
#include "tests/support/hex_solver.h"

namespace {

// The game's board set to a solver position (row r, column c of the position
// is board[r + 1][c + 1]).
void set_game_board(const solver_position &p) {
    board_size = p.n;
    setup_board(p.n, board);
    for (int i = 0; i < p.n * p.n; i++)
        board[i / p.n + 1][i % p.n + 1] = p.cells[i];
}

// Falcon's move on position p for to_move, at a level, seeded, with one
// thread unless said: the cell (row * n + column, 0-based) where it placed,
// -1 when it gave up.
int falcon_cell(const solver_position &p, int to_move, int level, unsigned seed = 7, int threads = 1) {
    set_game_board(p);
    option_level = level;
    option_threads = threads;
    option_seed_given = 1;
    option_seed = seed;
    reset_falcon();
    if (!falcon_move(to_move, 0, 0))
        return -1;
    return (last_row - 1) * p.n + (last_col - 1);
}

class FalconTest : public ::testing::Test {
protected:
    void SetUp() override { reset_options(); }
    void TearDown() override {
        reset_options();
        reset_falcon();
    }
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

// Checks falcon's move in every position the side to move can win: the move
// keeps the win. Returns the positions checked.
int check_keeps_win(const std::vector<side_position> &positions, int level, int threads = 1) {
    int checked = 0;
    for (const side_position &sp : positions) {
        if (!solver_side_wins(sp.p, sp.to_move))
            continue;
        checked++;
        const std::vector<int> good = solver_winning_moves(sp.p, sp.to_move);
        const int cell = falcon_cell(sp.p, sp.to_move, level, 7, threads);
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

// The top level on the clock with three trees, one per thread: a move proven
// lost in any tree is never chosen, and a proof in any tree is played.
TEST_F(FalconTest, KeepsTheWinWithATreePerThread) {
    option_think_ms = 300;
    const int checked = check_keeps_win(random_positions(4, 2, 30, 43), MAX_LEVEL, 3);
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
    option_level = level;
    option_threads = 1;
    option_seed_given = 1;
    option_seed = seed;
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
    option_level = 4;
    option_threads = 1;
    reset_falcon();
    search_arena_limit = 500;
    search_use_early_stop = 0;
    ASSERT_EQ(falcon_move(1, 5, 5), 1);
    search_use_early_stop = 1;
    EXPECT_TRUE(falcon_last_search.arena_full);
    EXPECT_LE(search_arena_used, 500);
    EXPECT_EQ(falcon_last_search.playouts, falcon_level_playouts(4));
    EXPECT_NE(last_row * 10 + last_col, 55);
    EXPECT_EQ(board[last_row][last_col], 1);
}

// A budget shared by trees, one per thread, each in its own slice of the
// arena: every playout is counted once, in one tree.
TEST_F(FalconTest, SearchesWithSeveralThreadsCountEveryPlayout) {
    solver_position p;
    p.n = 8;
    p.cells.assign(64, 0);
    set_game_board(p);
    fast_board b;
    fast_copy_game(&b);
    for (int threads : {2, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        search_limits limits{};
        limits.playouts = 3000;
        limits.threads = threads;
        limits.seed = 5;
        const search_result r = run_search(&b, 2, -1, limits);
        EXPECT_EQ(r.playouts, 3000);
        EXPECT_GE(r.cell, 0);
        EXPECT_EQ(b.cell[r.cell], FAST_EMPTY);
        EXPECT_GE(search_threads_started(), threads - 1);
        ASSERT_EQ(search_tree_count(), threads);
        unsigned roots = 0;
        for (int t = 0; t < threads; t++) {
            const int root = search_tree_root(t);
            EXPECT_EQ(root, t * (ARENA_NODES / threads));
            const tree_node *node = &search_arena[root];
            roots += node->visits;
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
            EXPECT_GT(node->visits, 0u);
            EXPECT_EQ(children, node->visits);
        }
        EXPECT_EQ(roots, 3000u);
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
    option_threads = 2;
    option_think_ms = 100;
    for (int level = 1; level <= MAX_LEVEL; level++) {
        SCOPED_TRACE("level " + std::to_string(level));
        option_level = level;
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
    search_arena_limit = 2000;
    search_use_early_stop = 0;
    search_limits limits{};
    limits.playouts = 20000;
    limits.threads = 2;
    limits.seed = 9;
    const search_result r = run_search(&b, 1, -1, limits);
    search_use_early_stop = 1;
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
    search_arena_limit = 10;  // reset puts the arena's limit back too
    reset_falcon();
    EXPECT_EQ(search_arena_limit, ARENA_NODES);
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
        EXPECT_GT(falcon_level_playouts(level), falcon_level_playouts(level - 1));
    EXPECT_EQ(falcon_level_playouts(MAX_LEVEL), 0);
    EXPECT_EQ(falcon_level(), FALCON_DEFAULT_LEVEL);
    option_level = 2;
    EXPECT_EQ(falcon_level(), 2);
    EXPECT_EQ(falcon_think_ms(), FALCON_DEFAULT_THINK_MS);
    option_think_ms = 250;
    EXPECT_EQ(falcon_think_ms(), 250);
    option_threads = 3;
    EXPECT_EQ(falcon_threads(), 3);
}

TEST_F(FalconTest, GivesUpOnlyOnAFullBoard) {
    solver_position p = position_from_rows({"O X O", "X O X", "X O X"});
    EXPECT_EQ(falcon_cell(p, 1, 1), -1);
}

}  // namespace
