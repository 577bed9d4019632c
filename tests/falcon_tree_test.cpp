// falcon's search across moves and under outside control: the tree kept from
// one move to the next (and dropped when the game is taken back), the arena
// compacted without changing the kept tree, the early stop that never changes
// the move, a search stopped from another thread, threads that cannot start,
// and levels that play the same game by seed on the largest board.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/settings_listener.h"
#include "core/board.h"
#include "core/options.h"
#include "players/falcon.h"
#include "falcon/board.h"
#include "falcon/inferior.h"
#include "falcon/search.h"
#include "falcon/tree.h"
#include "platform/threads.h"

namespace {

class FalconTreeTest : public ::testing::Test {
protected:
    // The settings are put back around every test by the listener.
    void SetUp() override {
        reset_falcon();
        ASSERT_TRUE(search_arena_ready());
    }
    void TearDown() override {
        thread_starts_allowed = -1;
        search_interrupt_clear();
        reset_falcon();
    }
};

// An empty search board of size n with the given stones (cell, side).
fast_board board_with(int n, const std::vector<std::pair<int, int>> &stones) {
    fast_board b;
    fast_setup(&b, n);
    for (const auto &s : stones)
        b.cell[s.first] = static_cast<unsigned char>(s.second);
    return b;
}

// One node of a tree written out in preorder.
struct written_node {
    int move;
    int children;
    unsigned visits;
    unsigned wins;
    int proof;
};

// The tree under an arena node in preorder, so that two trees in different
// places of the arena can be compared node for node.
void write_tree(int node, std::vector<written_node> *out) {
    const tree_node *t = &search_arena[node];
    out->push_back({t->move, t->child_count, t->visits, t->wins, t->proof});
    for (int c = 0; c < t->child_count; c++)
        write_tree(t->first_child + c, out);
}

// Whether after is before with one playout more: the same nodes in the same
// shape, and the visits of one line from the root one higher.
void expect_one_playout_more(const std::vector<written_node> &before, const std::vector<written_node> &after) {
    ASSERT_EQ(after.size(), before.size());
    int raised = 0;
    for (std::size_t i = 0; i < before.size(); i++) {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(after[i].move, before[i].move);
        EXPECT_EQ(after[i].children, before[i].children);
        EXPECT_EQ(after[i].proof, before[i].proof);
        EXPECT_GE(after[i].visits, before[i].visits);
        EXPECT_LE(after[i].visits, before[i].visits + 1);
        EXPECT_LE(after[i].wins, before[i].wins + 1);
        EXPECT_GE(after[i].wins, before[i].wins);
        raised += after[i].visits - before[i].visits;
    }
    EXPECT_EQ(after[0].visits, before[0].visits + 1);
    EXPECT_GE(raised, 2) << "the playout went down at least one child";
}

// The child of node that played cell, -1 for none.
int child_of(int node, int cell) {
    const tree_node *t = &search_arena[node];
    for (int c = 0; c < t->child_count; c++)
        if (search_arena[t->first_child + c].move == cell)
            return t->first_child + c;
    return -1;
}

// The most visited reply under the node mine that has a tree of its own and
// is not proven; -1 for none.
int grown_reply(int mine) {
    int answer = -1;
    unsigned most = 0;
    const tree_node *m = &search_arena[mine];
    for (int c = 0; c < m->child_count; c++) {
        const tree_node *reply = &search_arena[m->first_child + c];
        if (reply->child_count > 0 && reply->proof == 0 && reply->visits > most) {
            most = reply->visits;
            answer = reply->move;
        }
    }
    return answer;
}

search_limits budget(long playouts, std::uint64_t seed, int keep) {
    search_limits limits{};
    limits.playouts = playouts;
    limits.threads = 1;
    limits.seed = seed;
    limits.keep_tree = keep;
    return limits;
}

// After a move and the answer, the next search starts from the subtree the
// two stones lead to: its root is that node, with every visit it had. When
// the slice is more than half used, the kept tree is slid to the slice's
// start, which must leave it node for node the same: the next search's one
// playout, which cannot grow the tree (the expansion is out of reach), adds
// one visit along one line and changes nothing else.
TEST_F(FalconTreeTest, TheNextSearchStartsFromTheSubtreeOfTheTwoMoves) {
    // The analysis at the root would prove or prune children on the next
    // search's first playout: this test watches the tree alone.
    falcon_config.search.use_knowledge = 0;
    for (int arena : {ARENA_NODES, 60000}) {
        SCOPED_TRACE("arena of " + std::to_string(arena) + " nodes");
        reset_search();
        falcon_config.search.arena_limit = arena;
        falcon_config.search.use_early_stop = 0;
        fast_board b = board_with(5, {});
        const search_result first = run_search(&falcon_config.search, &b, 1, -1, budget(30000, 3, 1));
        ASSERT_GE(first.cell, 0);
        EXPECT_EQ(first.kept_visits, 0);
        if (arena < ARENA_NODES) {
            ASSERT_GT(search_arena_used, arena / 2) << "the arena must be over half full for this case";
        }
        const int mine = child_of(search_tree_root(0), first.cell);
        ASSERT_GE(mine, 0);
        // The opponent answers with its most visited reply that has a tree.
        const int answer = grown_reply(mine);
        ASSERT_GE(answer, 0);
        const int kept_node = child_of(mine, answer);
        const unsigned kept_visits = search_arena[kept_node].visits;
        std::vector<written_node> before;
        write_tree(kept_node, &before);
        ASSERT_GT(before.size(), 30u);

        b.cell[first.cell] = 1;
        b.cell[answer] = 2;
        const int base = falcon_config.search.expansion_base;
        falcon_config.search.expansion_base = 1 << 30;
        const search_result next = run_search(&falcon_config.search, &b, 1, answer, budget(1, 4, 1));
        falcon_config.search.expansion_base = base;
        EXPECT_EQ(next.kept_visits, static_cast<long>(kept_visits));
        EXPECT_EQ(next.playouts, 1);
        const int root = search_tree_root(0);
        if (arena == ARENA_NODES) {
            EXPECT_EQ(root, kept_node) << "a slice less than half full is left as it is";
        } else {
            EXPECT_EQ(root, 0) << "a slice over half full is compacted";
            EXPECT_EQ(search_arena_used, static_cast<int>(before.size()));
        }
        std::vector<written_node> after;
        write_tree(root, &after);
        expect_one_playout_more(before, after);
    }
}

// 9 x 9 where side 2 (top to bottom) needs one cell to win, the middle of
// column 5, and side 1 has as many stones spread along the first column.
fast_board one_cell_from_winning() {
    fast_board b = board_with(9, {});
    for (int row = 1; row <= 9; row++)
        if (row != 5)
            b.cell[fast_cell(&b, 5, row)] = 2;
    for (int row = 1; row <= 8; row++)
        b.cell[fast_cell(&b, 1, row)] = 1;
    return b;
}

// The early stop is the clock's: a search with a budget alone runs it whole
// (the solver may yet prove the most visited move lost, and a level's game
// must repeat), while a search on the clock whose one move is forced (the
// block of the other side's winning cell) answers at once instead of
// thinking its ten minutes.
TEST_F(FalconTreeTest, OnlyASearchOnTheClockStopsEarly) {
    for (int seed = 1; seed <= 8; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int n = 4 + seed % 4;
        fast_board b = board_with(n, {});
        b.cell[fast_cell(&b, 1 + seed % n, 1 + (seed * 7) % n)] = 2;
        const search_result r = run_search(&falcon_config.search, &b, 1, -1, budget(3000, static_cast<std::uint64_t>(seed), 0));
        EXPECT_EQ(r.stopped_early, 0);
        if (r.proven == 0) {
            EXPECT_EQ(r.playouts, 3000);
        }
    }
    // On 9 x 9 side 2 (top to bottom) needs one cell to win, the middle of
    // column 5; side 1 has as many stones spread along the first column.
    // (The analysis of virtual connections proves this lost at once, so it
    // is left out: the search alone must see the one move.)
    falcon_config.search.use_knowledge = 0;
    fast_board b = one_cell_from_winning();
    search_limits limits{};
    limits.time_ms = 600000;
    limits.threads = 2;
    limits.seed = 3;
    const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
    EXPECT_EQ(r.cell, fast_cell(&b, 5, 5));
    EXPECT_EQ(r.proven, 0);
    EXPECT_EQ(r.stopped_early, 1);
}

// The early stop among many candidates: on 9 x 9 side 2 needs one cell to
// win, and without the immediate blocks, the solver and the analysis every
// empty cell stays a candidate, while the playouts soon favour the block.
// The search stops once the runner-up could not catch up in the playouts
// still to come: on the clock alone those the rate so far gives the time
// left, so the stop comes before the time is out; with a budget too, no
// more than the budget leaves, so the lead at the stop exceeds what it left.
TEST_F(FalconTreeTest, TheEarlyStopWeighsThePlayoutsStillToCome) {
    falcon_config.search.use_knowledge = 0;
    falcon_config.search.use_wins = 0;
    falcon_config.search.use_solver = 0;
    fast_board b = one_cell_from_winning();
    const int block = fast_cell(&b, 5, 5);
    for (long budget : {0L, 20000L}) {
        SCOPED_TRACE(budget ? "a budget of " + std::to_string(budget) + " playouts too" : "on the clock alone");
        reset_search();
        search_limits limits{};
        limits.time_ms = budget ? 600000 : 2000;
        limits.playouts = budget;
        limits.threads = 1;
        limits.seed = 7;
        const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
        EXPECT_EQ(r.cell, block);
        EXPECT_EQ(r.proven, 0);
        EXPECT_EQ(r.stopped_early, 1);
        int roots[1] = {search_tree_root(0)};
        ASSERT_EQ(search_tree_count(), 1);
        const root_summary summary = sum_roots(roots, 1);
        EXPECT_GT(summary.candidates, 2) << "every move is still open";
        EXPECT_EQ(summary.cell, block);
        if (budget > 0) {
            EXPECT_LT(r.playouts, budget);
            EXPECT_GT(summary.best_visits - summary.second_visits, budget - r.playouts)
                << "stopped while the runner-up could still catch up within the budget";
        }
    }
}

// The threshold of a leaf's expansion, divided by the square of the share
// of its tree's slice still free: at a slice half full it is four times the
// threshold of an empty one, at a quarter free sixteen times; a full slice
// grows no more. Without slow_growth it stays as it is.
TEST_F(FalconTreeTest, TheGrowthSlowsByTheSquareOfTheFreeShare) {
    const search_settings saved = active_settings;
    active_settings = falcon_config.search;
    active_settings.expansion_base = 2;
    active_settings.expansion_step = 48;
    const int empties = 480;  // 2 + 480 / 48: a threshold of 12 visits
    search_tree t{};
    t.base = 1000;
    t.limit = 11000;
    struct growth_case {
        int used;           // nodes of the slice taken
        unsigned expected;  // the threshold, within its rounding
    };
    const growth_case cases[] = {
        {1000, 12}, {1001, 12}, {6000, 48}, {8500, 192}, {9000, 300}, {10000, 1200}, {10900, 120000},
        {11000, 1000000000u},
    };
    for (int slow = 0; slow <= 1; slow++) {
        active_settings.slow_growth = slow;
        for (const growth_case &k : cases) {
            SCOPED_TRACE("used " + std::to_string(k.used - t.base) + " of 10000" + (slow ? "" : ", at full speed"));
            t.used = k.used;
            const unsigned want = slow ? k.expected : 12;
            EXPECT_NEAR(want, expansion_threshold(&t, empties), 1 + want / 10000.0);
        }
    }
    active_settings = saved;
}

// Undo, a new board and reset drop the kept tree; a position that does not
// follow from the kept one by the side to move's stone and an answer starts
// afresh.
TEST_F(FalconTreeTest, OnlyAPositionThatFollowsFromTheKeptOneReusesIt) {
    falcon_config.search.use_early_stop = 0;
    const int n = 5;
    fast_board b = board_with(n, {});
    const search_result first = run_search(&falcon_config.search, &b, 1, -1, budget(4000, 5, 1));
    ASSERT_GE(first.cell, 0);
    // The answer: the most visited one below the move, which has a tree of
    // its own (a cell the search never tried would have none to reuse).
    const int mine = child_of(search_tree_root(0), first.cell);
    ASSERT_GE(mine, 0);
    const tree_node *move = &search_arena[mine];
    int other = -1;
    unsigned most = 0;
    for (int g = 0; g < move->child_count; g++) {
        const tree_node *answer = &search_arena[move->first_child + g];
        if (answer->child_count > 0 && answer->visits > most) {
            most = answer->visits;
            other = answer->move;
        }
    }
    ASSERT_GE(other, 0) << "no answer below the move grew a tree";
    struct follow_case {
        const char *what;
        std::vector<std::pair<int, int>> stones;
        int to_move;
        bool forget_first;
        bool reused;
    };
    const int a = first.cell;
    const std::vector<follow_case> cases = {
        {"the same position, the same side", {}, 1, false, true},
        {"the move alone, the other side to move", {{a, 1}}, 2, false, true},
        {"the move and an answer", {{a, 1}, {other, 2}}, 1, false, true},
        {"a stone of the side that was not to move", {{a, 2}}, 1, false, false},
        {"a stone of the side to move, the same side to move", {{a, 1}}, 1, false, false},
        {"two stones of one side", {{a, 1}, {other, 1}}, 1, false, false},
        {"the same position, the other side", {}, 2, false, false},
        {"the move and an answer after a forget", {{a, 1}, {other, 2}}, 1, true, false},
    };
    for (const follow_case &c : cases) {
        SCOPED_TRACE(c.what);
        fast_board start = board_with(n, {});
        run_search(&falcon_config.search, &start, 1, -1, budget(4000, 5, 1));
        if (c.forget_first)
            search_forget();
        fast_board next = board_with(n, c.stones);
        const search_result r = run_search(&falcon_config.search, &next, c.to_move, -1, budget(10, 6, 1));
        if (c.reused)
            EXPECT_GT(r.kept_visits, 0);
        else
            EXPECT_EQ(r.kept_visits, 0);
    }
    // A search that does not keep its tree leaves nothing for the next.
    fast_board start = board_with(n, {});
    run_search(&falcon_config.search, &start, 1, -1, budget(4000, 5, 0));
    EXPECT_EQ(run_search(&falcon_config.search, &start, 1, -1, budget(10, 6, 1)).kept_visits, 0);
}

// A reply searched only as a loss to two threats has no tree of its own and
// carries its proof: kept as a root it would never be searched (a proven
// root ends the search) and the search would have no move. On 3 x 3, side 1
// with a stone at the left of the middle row has moves that make two winning
// cells; side 2 blocks one, and side 1 must still find the other.
TEST_F(FalconTreeTest, AKeptReplyWithoutATreeStillGetsAMove) {
    // The case needs a reply born lost with no tree; the analysis prunes
    // the root before such a reply is made.
    falcon_config.search.use_knowledge = 0;
    falcon_config.search.use_early_stop = 0;
    fast_board b = board_with(3, {});
    b.cell[fast_cell(&b, 1, 2)] = 1;
    b.cell[fast_cell(&b, 3, 1)] = 2;
    run_search(&falcon_config.search, &b, 1, -1, budget(3000, 2, 1));
    // A move of side 1 and a reply born lost, with no tree of its own.
    int move = -1;
    int reply = -1;
    const tree_node *root = &search_arena[search_tree_root(0)];
    for (int c = 0; c < root->child_count && reply < 0; c++) {
        const tree_node *m = &search_arena[root->first_child + c];
        for (int r = 0; r < m->child_count; r++) {
            const tree_node *answer = &search_arena[m->first_child + r];
            if (answer->child_count == 0 && answer->proof < 0) {
                move = m->move;
                reply = answer->move;
                break;
            }
        }
    }
    ASSERT_GE(reply, 0) << "no reply of the kind was searched";
    b.cell[move] = 1;
    b.cell[reply] = 2;
    int wins[FAST_CELLS];
    ASSERT_GT(fast_winning_cells(&b, 1, wins), 0);
    const search_result next = run_search(&falcon_config.search, &b, 1, reply, budget(100, 3, 1));
    ASSERT_GE(next.cell, 0);
    b.cell[next.cell] = 1;
    EXPECT_TRUE(fast_has_won(&b, 1));
    EXPECT_EQ(next.proven, 1);
}

// With the analysis on, the root is filled in and the kept tree holds only
// the cells left empty then: when the two moves since make the fill-in give
// away more cells, the next search starts afresh (on the kept tree it would
// play on them); without the analysis the same tree is kept.
TEST_F(FalconTreeTest, AFillInThatChangedStartsAFreshTree) {
    falcon_config.search.use_early_stop = 0;
    const int n = 7;
    fast_board b = board_with(n, {});
    // O around (row 3, column 3, from 0) at up-left, up and right: an O
    // stone down-right of it leaves it dead.
    b.cell[fast_cell(&b, 3, 3)] = 1;
    b.cell[fast_cell(&b, 4, 3)] = 1;
    b.cell[fast_cell(&b, 5, 4)] = 1;
    b.cell[fast_cell(&b, 4, 5)] = 2;
    b.cell[fast_cell(&b, 3, 4)] = 2;
    b.cell[fast_cell(&b, 5, 2)] = 2;
    fast_board root = b;
    inferior_fill(&root, falcon_config.search.fill_captured);
    for (int knowledge = 1; knowledge >= 0; knowledge--) {
        SCOPED_TRACE(knowledge ? "with the analysis" : "without it");
        falcon_config.search.use_knowledge = knowledge;
        reset_search();
        fast_board s = b;
        const search_result first = run_search(&falcon_config.search, &s, 2, -1, budget(20000, 4, 1));
        ASSERT_EQ(0, first.proven) << "the case needs a position not proven at once";
        // A move and an answer in the tree after which the fill-in gives
        // away a cell it left empty before.
        int move = -1;
        int answer = -1;
        const tree_node *r = &search_arena[search_tree_root(0)];
        for (int c = 0; c < r->child_count && answer < 0; c++) {
            const tree_node *m = &search_arena[r->first_child + c];
            for (int k = 0; k < m->child_count && answer < 0; k++) {
                const tree_node *a = &search_arena[m->first_child + k];
                if (a->child_count == 0 || a->proof != 0)
                    continue;
                fast_board after = b;
                after.cell[m->move] = 2;
                after.cell[a->move] = 1;
                inferior_fill(&after, falcon_config.search.fill_captured);
                for (int cell = 0; cell < FAST_CELLS; cell++)
                    if (cell != m->move && cell != a->move && root.cell[cell] == FAST_EMPTY &&
                        after.cell[cell] != FAST_EMPTY) {
                        move = m->move;
                        answer = a->move;
                    }
            }
        }
        ASSERT_GE(answer, 0) << "no such answer was searched";
        s.cell[move] = 2;
        s.cell[answer] = 1;
        const search_result next = run_search(&falcon_config.search, &s, 2, answer, budget(2000, 5, 1));
        ASSERT_GE(next.cell, 0);
        EXPECT_EQ(FAST_EMPTY, s.cell[next.cell]);
        if (knowledge) {
            EXPECT_EQ(0, next.kept_visits);
        } else {
            EXPECT_GT(next.kept_visits, 0);
        }
    }
}

// The player keeps its tree from move to move of a game, and reset drops it.
TEST_F(FalconTreeTest, ThePlayerCarriesItsVisitsIntoTheNextMove) {
    falcon_config.level = 4;
    players_seed_given = 1;
    players_seed = 3;
    reset_falcon();
    board_size = 6;
    setup_board(6, board);
    ASSERT_EQ(falcon_move(1, 0, 0), 1);
    EXPECT_EQ(falcon_last_search.kept_visits, 0);
    // The opponent answers with the reply falcon searched most (a reply the
    // priors never let in has no tree to carry over).
    fast_board b;
    fast_setup(&b, 6);
    const int mine = child_of(search_tree_root(0), fast_cell(&b, last_col, last_row));
    ASSERT_GE(mine, 0);
    const int answer = grown_reply(mine);
    ASSERT_GE(answer, 0);
    ASSERT_EQ(put_stone(2, fast_col(&b, answer), fast_row(&b, answer)), 1);
    ASSERT_EQ(falcon_move(1, last_col, last_row), 1);
    EXPECT_GT(falcon_last_search.kept_visits, 0) << "the answer was searched before: its visits carry over";
    reset_falcon();
    EXPECT_EQ(falcon_last_search.kept_visits, 0);
}

// A search on the clock stopped from another thread answers at once with a
// legal move: the time limit here is ten minutes, so a search that missed the
// request would run into the test's time limit.
TEST_F(FalconTreeTest, AnInterruptFromAnotherThreadEndsTheSearch) {
    for (int threads : {1, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        fast_board b = board_with(9, {});
        std::atomic<int> searching{0};
        static std::atomic<int> *seen = nullptr;
        seen = &searching;
        search_limits limits{};
        limits.time_ms = 600000;
        limits.threads = threads;
        limits.seed = 1;
        limits.progress = [](long, int, const fast_board *) { seen->store(1); };
        search_interrupt_clear();
        std::thread stopper([&searching] {
            while (searching.load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            search_interrupt();
        });
        const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
        stopper.join();
        search_interrupt_clear();
        ASSERT_GE(r.cell, 0);
        EXPECT_EQ(b.cell[r.cell], FAST_EMPTY);
        EXPECT_GT(r.playouts, 0);
    }
}

// Worker threads that cannot be started are not waited for: the search goes
// on with those it has, down to the calling thread alone, search after
// search.
TEST_F(FalconTreeTest, ThreadsThatCannotStartAreNotWaitedFor) {
    fast_board b = board_with(7, {});
    for (int allowed : {0, 1}) {
        SCOPED_TRACE(std::to_string(allowed) + " starts allowed");
        // Threads once started stay: count from those already running.
        const int before = search_threads_started();
        thread_starts_allowed = allowed;
        for (int move = 0; move < 3; move++) {
            search_limits limits{};
            limits.playouts = 2000;
            limits.threads = before + 4;
            limits.seed = static_cast<std::uint64_t>(move + 1);
            const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
            ASSERT_GE(r.cell, 0);
            EXPECT_EQ(r.playouts, 2000);
            EXPECT_EQ(search_threads_started(), before + allowed);
            EXPECT_EQ(search_tree_count(), before + allowed + 1);
        }
        thread_starts_allowed = -1;
    }
}

// Levels with a budget play the same game by seed on the largest board, even
// while another thread keeps a core busy (the clock never cuts them): the
// first moves of two seeded games at level 5 on 26 x 26, move by move.
TEST_F(FalconTreeTest, ALevelPlaysTheSameGameBySeedOnTheLargestBoard) {
    auto play = [](bool busy) {
        std::atomic<int> stop{0};
        std::thread load([&stop, busy] {
            volatile unsigned long spin = 0;
            while (busy && stop.load() == 0)
                spin = spin + 1;
        });
        reset_settings();
        falcon_config.level = 5;
        players_seed_given = 1;
        players_seed = 26;
        reset_falcon();
        board_size = 26;
        setup_board(26, board);
        std::vector<int> moves;
        int reply = 0;
        for (int turn = 0; turn < 2; turn++) {
            if (falcon_move(2, last_col, last_row) != 1)
                break;
            moves.push_back(last_row * 100 + last_col);
            // A fixed answer of the opponent: the first free cell of a scan.
            for (int i = reply; i < 26 * 26; i++, reply++)
                if (board[i / 26 + 1][i % 26 + 1] == 0) {
                    put_stone(1, i % 26 + 1, i / 26 + 1);
                    moves.push_back(last_row * 100 + last_col);
                    break;
                }
        }
        stop.store(1);
        load.join();
        return moves;
    };
    const std::vector<int> quiet = play(false);
    const std::vector<int> busy = play(true);
    ASSERT_EQ(quiet.size(), 4u);
    EXPECT_EQ(quiet, busy);
}

// The time of a move from a controller's clock.
TEST_F(FalconTreeTest, TheClockGivesEachMoveItsShare) {
    struct clock_case {
        const char *what;
        long left_ms;
        int stones;
        long byo_ms;
        int byo_stones;
        int empties;
        long expected;
    };
    const clock_case cases[] = {
        {"main time over a third of the empty cells", 90000, 0, 0, 0, 120, 90000 / 40},
        {"at least ten moves are kept for", 10000, 0, 0, 0, 12, 1000},
        {"byo-yomi stones share their period", 30000, 5, 30000, 5, 50, 6000},
        {"main time with a byo-yomi after it", 20000, 0, 30000, 10, 60, 20000 / 20 + 3000},
        {"a byo-yomi of no stones counts as one", 20000, 0, 3000, 0, 60, 1000 + 3000},
        {"never more than half of the main time left", 300, 0, 0, 0, 2, 30},
        {"no time left: the least there is", 0, 0, 0, 0, 40, 1},
        {"a clock gone negative", -500, 3, 0, 0, 40, 1},
    };
    for (const clock_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(falcon_clock_budget_ms(c.left_ms, c.stones, c.byo_ms, c.byo_stones, c.empties), c.expected);
    }
}

}  // namespace
