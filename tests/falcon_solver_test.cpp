// falcon's proof-number solver (falcon/solver.h) judged by the exhaustive
// solver (tests/support/hex_solver.h): on every reachable position of 3 x 3
// with either side to move, on many of 4 x 4 and on samples of 5 x 5, the
// winner is the same, every winning move the solver lists truly wins and
// none is missing; with each piece of knowledge switched off too, since a
// wrong claim of one piece can hide behind another. The principal variation
// keeps the winner's win move by move. The published values of 7 x 7
// (tests/data/openings-7x7.json) on a few openings that prove fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "falcon/board.h"
#include "falcon/netsearch.h"
#include "falcon/play.h"
#include "falcon/search.h"
#include "falcon/settings.h"
#include "falcon/solver.h"
#include "tests/support/board_rules.h"
#include "tests/support/hex_solver.h"

namespace {

solver_state state;  // large: one for the whole program
std::vector<solver_entry> table(1 << 18);

fast_board board_of(const solver_position &p) {
    fast_board b;
    fast_setup(&b, p.n);
    for (int i = 0; i < p.n * p.n; i++)
        b.cell[fast_cell(&b, i % p.n + 1, i / p.n + 1)] = static_cast<unsigned char>(p.cells[i]);
    return b;
}

// The exhaustive solver's index of a cell of falcon's board.
int index_of(const fast_board &b, int cell) { return (fast_row(&b, cell) - 1) * b.size + fast_col(&b, cell) - 1; }

struct variant {
    const char *name;
    int vc, must_play, fill, captured, wide, vulnerable, dominated, or_sets, ordering, initial, proof_cut;
};

// Every piece of knowledge on (the defaults: moves by the centre), each one
// off, the resistance ordering, and all off: the bare search.
const variant variants[] = {
    {"all knowledge", 1, 1, 1, 1, 1, 1, 1, 2, 0, 1, 1},
    {"without connections", 0, 1, 1, 1, 1, 1, 1, 2, 0, 1, 1},
    {"without the must-play region", 1, 0, 1, 1, 1, 1, 1, 2, 0, 1, 1},
    {"without the fill-in", 1, 1, 0, 0, 0, 1, 1, 2, 0, 1, 1},
    {"dead cells only", 1, 1, 1, 0, 1, 1, 1, 2, 0, 1, 1},
    {"four-in-a-row dead cells only", 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1},
    {"narrow dead cells with captured pairs", 1, 1, 1, 1, 0, 1, 1, 2, 0, 1, 1},
    {"resistance ordering", 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1},
    {"without proof cuts", 1, 1, 1, 1, 1, 1, 1, 2, 0, 1, 0},
    {"without vulnerable cells", 1, 1, 1, 1, 1, 0, 1, 2, 0, 1, 1},
    {"without dominated cells", 1, 1, 1, 1, 1, 1, 0, 2, 0, 1, 1},
    {"without the OR rule's sets", 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1},
    {"vulnerable and dominated cells alone", 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},
    {"bare search", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

void set_up(const variant &v) {
    solver_settings set;
    set.use_vc = v.vc;
    set.use_must_play = v.must_play;
    set.use_fill = v.fill;
    set.fill_captured = v.captured;
    set.fill_wide_dead = v.wide;
    set.prune_vulnerable = v.vulnerable;
    set.prune_dominated = v.dominated;
    set.vc_or_depth = v.or_sets;
    set.use_ordering = v.ordering;
    set.use_initial = v.initial;
    set.use_proof_cut = v.proof_cut;
    solver_init(&state, table.data(), static_cast<long>(table.size()), &set);
}

// Unfinished positions whose stone counts differ by at most one (either side
// may have begun): all of 3 x 3, then random ones of 4 x 4 and 5 x 5 (the
// latter with enough stones for the exhaustive solver to be quick).
std::vector<solver_position> reachable_positions(int n, int samples, int least_stones) {
    std::vector<solver_position> all;
    if (n == 3) {
        for (int code = 0; code < 19683; code++) {
            solver_position p;
            p.n = 3;
            int count[3] = {0, 0, 0};
            for (int i = 0, c = code; i < 9; i++, c /= 3) {
                p.cells.push_back(c % 3);
                count[c % 3]++;
            }
            if (count[1] - count[2] <= 1 && count[2] - count[1] <= 1 && !solver_finished(p))
                all.push_back(p);
        }
        return all;
    }
    std::mt19937 gen(static_cast<unsigned>(n * 1000 + samples));
    while (static_cast<int>(all.size()) < samples) {
        solver_position p;
        p.n = n;
        p.cells.assign(static_cast<std::size_t>(n * n), 0);
        const int stones = least_stones + static_cast<int>(gen() % static_cast<unsigned>(n * n - least_stones - 1));
        std::vector<int> order(static_cast<std::size_t>(n * n));
        for (int i = 0; i < n * n; i++)
            order[static_cast<std::size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), gen);
        const int first = 1 + static_cast<int>(gen() % 2);
        for (int k = 0; k < stones; k++)
            p.cells[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k % 2 == 0 ? first : 3 - first;
        if (!solver_finished(p))
            all.push_back(p);
    }
    return all;
}

// The solver's winner and winning moves against the exhaustive solver's.
void check_position(const solver_position &p, int to_move, bool moves_too) {
    SCOPED_TRACE(solver_text(p) + " side " + std::to_string(to_move) + " to move");
    const fast_board b = board_of(p);
    const solver_result r = solver_solve(&state, &b, to_move, 0, 0);
    const int expected = solver_winner(p, to_move);
    ASSERT_EQ(r.winner, expected);
    if (r.winner == to_move) {
        ASSERT_GE(r.move, 0);
        ASSERT_EQ(b.cell[r.move], FAST_EMPTY);
        solver_position after = p;
        after.cells[static_cast<std::size_t>(index_of(b, r.move))] = to_move;
        EXPECT_EQ(solver_winner(after, 3 - to_move), to_move) << "the winning move " << index_of(b, r.move);
    }
    if (!moves_too)
        return;
    int moves[FAST_CELLS];
    int count = 0;
    ASSERT_EQ(solver_winning_moves(&state, &b, to_move, 0, 0, moves, &count), 1);
    std::vector<int> listed;
    for (int i = 0; i < count; i++)
        listed.push_back(index_of(b, moves[i]));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, solver_winning_moves(p, to_move));
}

// The tests' own connection check, a flood fill of its own, against the
// breadth-first search of the board's rules, on random boards of every
// fill: the exhaustive solver's every answer rests on it.
TEST(TestSolver, ItsConnectionCheckIsTheBoardRules) {
    std::mt19937 gen(11);
    int connected = 0, connected_large = 0, open_large = 0;  // large: 5 x 5 and up
    for (int trial = 0; trial < 4000; trial++) {
        solver_position p;
        p.n = 1 + trial % 9;
        p.cells.assign(static_cast<std::size_t>(p.n * p.n), 0);
        const unsigned fill = gen() % 100;
        for (int &cell : p.cells) {
            const unsigned r = gen() % 100;
            cell = r < fill / 2 ? 1 : r < fill ? 2 : 0;
        }
        for (int side : {1, 2}) {
            SCOPED_TRACE(solver_text(p) + " side " + std::to_string(side));
            const int n = p.n;
            const bool rules = shortest_chain(side, n, [&](int row, int col) {
                                   return p.cells[static_cast<std::size_t>((row - 1) * n + (col - 1))] == side;
                               }) > 0;
            ASSERT_EQ(solver_connected(p, side), rules);
            connected += rules;
            if (n >= 5)
                (rules ? connected_large : open_large)++;
        }
    }
    EXPECT_GT(connected, 800);
    EXPECT_GT(connected_large, 300);
    EXPECT_GT(open_large, 300);
}

TEST(FalconSolver, EveryReachablePositionOfThreeByThree) {
    const std::vector<solver_position> positions = reachable_positions(3, 0, 0);
    ASSERT_GT(positions.size(), 1000u);
    for (const variant &v : variants) {
        SCOPED_TRACE(v.name);
        set_up(v);
        for (const solver_position &p : positions)
            for (int to_move = 1; to_move <= 2; to_move++)
                ASSERT_NO_FATAL_FAILURE(check_position(p, to_move, true));
    }
}

TEST(FalconSolver, ManyPositionsOfFourByFour) {
    const std::vector<solver_position> positions = reachable_positions(4, 600, 0);
    for (const variant &v : variants) {
        SCOPED_TRACE(v.name);
        set_up(v);
        for (std::size_t i = 0; i < positions.size(); i++)
            for (int to_move = 1; to_move <= 2; to_move++)
                ASSERT_NO_FATAL_FAILURE(check_position(positions[i], to_move, i % 3 == 0));
    }
}

TEST(FalconSolver, SamplesOfFiveByFive) {
    const std::vector<solver_position> positions = reachable_positions(5, 30, 9);
    for (const variant &v : {variants[0], variants[sizeof variants / sizeof variants[0] - 1]}) {  // all and bare
        SCOPED_TRACE(v.name);
        set_up(v);
        for (std::size_t i = 0; i < positions.size(); i++)
            ASSERT_NO_FATAL_FAILURE(check_position(positions[i], i % 2 == 0 ? 1 : 2, i % 4 < 2));
    }
    solver_forget();
}

// A table far smaller than the search still gives right answers:
// entries are replaced, never trusted when their key differs.
TEST(FalconSolver, TinyTableStillRight) {
    solver_settings set;
    set.table_entries = 512;
    solver_init(&state, table.data(), static_cast<long>(table.size()), &set);
    EXPECT_EQ(state.entries, 512);
    const std::vector<solver_position> positions = reachable_positions(4, 60, 2);
    for (const solver_position &p : positions)
        for (int to_move = 1; to_move <= 2; to_move++)
            ASSERT_NO_FATAL_FAILURE(check_position(p, to_move, false));
}

// The principal variation of a proven position: every move of the winner
// in it keeps the win, every move lands on an empty cell. With all the
// knowledge most lines end within two moves (a connection or the fill-in
// decides); with the narrow fill-in and the plain OR rule they run longer.
TEST(FalconSolver, PrincipalVariationKeepsTheWin) {
    const std::vector<solver_position> positions = reachable_positions(5, 12, 8);
    int long_ones = 0;
    for (const variant &v : {variants[0], variants[5]}) {
        SCOPED_TRACE(v.name);
        set_up(v);
        for (const solver_position &start : positions) {
            SCOPED_TRACE(solver_text(start));
            const fast_board b = board_of(start);
            const solver_result r = solver_solve(&state, &b, 1, 0, 0);
            ASSERT_NE(r.winner, 0);
            int line[FAST_CELLS];
            const int length = solver_principal_variation(&state, &b, 1, line, FAST_CELLS);
            ASSERT_GE(length, r.winner == 1 ? 1 : 0);
            long_ones += length >= 3;
            solver_position p = start;
            int side = 1;
            for (int i = 0; i < length; i++) {
                const std::size_t at = static_cast<std::size_t>(index_of(b, line[i]));
                ASSERT_EQ(p.cells[at], 0) << "move " << i;
                if (side == r.winner) {
                    const std::vector<int> good = solver_winning_moves(p, side);
                    EXPECT_NE(std::find(good.begin(), good.end(), static_cast<int>(at)), good.end()) << "move " << i;
                }
                p.cells[at] = side;
                side = 3 - side;
            }
        }
    }
    EXPECT_GT(long_ones, 0);
    solver_forget();
}

// What the table proves of each move after a solve agrees with the
// exhaustive solver: a move it calls lost loses, one it calls won wins.
TEST(FalconSolver, TheTablesWordOnAMoveIsRight) {
    set_up(variants[0]);
    // Many positions, so that some are not decided at once by a connection
    // and the solve goes through their moves.
    const std::vector<solver_position> positions = reachable_positions(4, 300, 0);
    long lost = 0, won = 0;
    for (std::size_t i = 0; i < positions.size(); i++) {
        const solver_position &p = positions[i];
        const int to_move = 1 + static_cast<int>(i % 2);
        SCOPED_TRACE(solver_text(p) + " side " + std::to_string(to_move) + " to move");
        const fast_board b = board_of(p);
        ASSERT_NE(solver_solve(&state, &b, to_move, 0, 0).winner, 0);
        const std::vector<int> winning = solver_winning_moves(p, to_move);
        for (int at = 0; at < p.n * p.n; at++) {
            if (p.cells[static_cast<std::size_t>(at)] != 0)
                continue;
            const int known = solver_move_known(&state, &b, to_move, fast_cell(&b, at % p.n + 1, at / p.n + 1));
            const bool wins = std::find(winning.begin(), winning.end(), at) != winning.end();
            if (known != 0) {
                EXPECT_EQ(known > 0, wins) << "the move " << at;
            }
            lost += known < 0;
            won += known > 0;
        }
    }
    EXPECT_GT(lost, 20);
    EXPECT_GT(won, 5);
    solver_forget();
}

// A node budget too small leaves the answer unknown, and a budget repeats:
// the same table, position and budget give the same nodes and answer.
TEST(FalconSolver, NodeBudgetIsRepeatable) {
    set_up(variants[0]);
    fast_board b;
    fast_setup(&b, 7);
    b.cell[fast_cell(&b, 4, 4)] = 2;
    solver_clear(&state);
    const solver_result first = solver_solve(&state, &b, 1, 300, 0);
    EXPECT_EQ(first.winner, 0);
    EXPECT_EQ(first.nodes, 300);
    solver_clear(&state);
    const solver_result again = solver_solve(&state, &b, 1, 300, 0);
    EXPECT_EQ(again.winner, first.winner);
    EXPECT_EQ(again.nodes, first.nodes);
}

// The published values of 7 x 7: their black (the first player, top to
// bottom) is side 2, their cell (x, y) the game's row y, column 8 - x
// (protocol/cells.cpp); white, side 1, is to move.
TEST(FalconSolver, SevenBySevenOpeningsAsPublished) {
    std::string text;
    if (FILE *f = std::fopen(HEXGAME_OPENINGS_7X7, "r")) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, got);
        std::fclose(f);
    }
    ASSERT_FALSE(text.empty()) << HEXGAME_OPENINGS_7X7;
    // Openings that prove in a few thousand nodes each, two won by black's
    // stone (the centre among them) and two by white (doc/falcon.md has
    // every opening, from the bench command).
    const char *fast_ones[] = {"d4", "f2", "e1", "d1"};
    set_up(variants[0]);
    for (const char *cell : fast_ones) {
        SCOPED_TRACE(cell);
        const std::size_t at = text.find(std::string("\"") + cell + "\": \"");
        ASSERT_NE(at, std::string::npos);
        const int expected = text.compare(at + 6, 7, "\"white\"") == 0 ? 1 : 2;
        fast_board b;
        fast_setup(&b, 7);
        b.cell[fast_cell(&b, 8 - (cell[0] - 'a' + 1), cell[1] - '0')] = 2;
        const solver_result r = solver_solve(&state, &b, 1, 1000000, 0);
        EXPECT_EQ(r.winner, expected);
    }
}

}  // namespace

// The memo of connections is a pure function of the board and the side: a
// position solved with the memo full of other positions' connections (of
// another size too) takes the same nodes to the same answer as with an
// empty one.
TEST(FalconSolver, TheMemoOfConnectionsChangesNoAnswer) {
    const solver_settings settings;
    // Openings: one stone of side 2 on 5 x 5 and 6 x 6, side 1 to move.
    std::vector<solver_position> positions;
    for (const int n : {5, 6, 5})
        for (const int at : {0, n + 1, 2 * n + 2, n - 1}) {
            solver_position p;
            p.n = n;
            p.cells.assign(static_cast<std::size_t>(n * n), 0);
            p.cells[static_cast<std::size_t>(at)] = 2;
            positions.push_back(p);
        }
    std::vector<solver_result> fresh;
    for (const solver_position &p : positions) {
        solver_init(&state, table.data(), static_cast<long>(table.size()), &settings);
        const fast_board b = board_of(p);
        fresh.push_back(solver_solve(&state, &b, 1, 0, 0));
    }
    solver_init(&state, table.data(), static_cast<long>(table.size()), &settings);
    for (int round = 0; round < 2; round++)
        for (std::size_t i = 0; i < positions.size(); i++) {
            SCOPED_TRACE(solver_text(positions[i]) + " round " + std::to_string(round));
            std::memset(state.table, 0, sizeof(solver_entry) * static_cast<std::size_t>(state.entries));
            const fast_board b = board_of(positions[i]);
            const solver_result r = solver_solve(&state, &b, 1, 0, 0);
            ASSERT_NE(fresh[i].winner, 0);
            EXPECT_EQ(r.winner, fresh[i].winner);
            EXPECT_EQ(r.move, fresh[i].move);
            EXPECT_EQ(r.nodes, fresh[i].nodes);
        }
}

// In play on the clock, the solver's share of the time proves a won 5 x 5
// position and its move is played (a winning one, without the tree); a lost
// one says so, and its move is still a move. A search with a budget is the
// tree's alone: the same move as the tree's own search with the same seed.
TEST(FalconPlay, TheSolverDecidesOnTheClockOnly) {
    falcon_settings settings;
    settings.solver.play_share = 0.5;
    const std::vector<solver_position> positions = reachable_positions(5, 16, 9);
    int won = 0, lost = 0;
    for (std::size_t i = 0; i < positions.size(); i++) {
        const solver_position &p = positions[i];
        const int to_move = 1 + static_cast<int>(i % 2);
        SCOPED_TRACE(solver_text(p) + " side " + std::to_string(to_move) + " to move");
        const fast_board b = board_of(p);
        search_limits clock{};
        clock.time_ms = 2000;
        clock.threads = 1;
        clock.seed = 3;
        const search_result r = play_search(&settings, &b, to_move, -1, clock);
        ASSERT_GE(r.cell, 0);
        ASSERT_EQ(b.cell[r.cell], FAST_EMPTY);
        solver_position after = p;
        after.cells[static_cast<std::size_t>(index_of(b, r.cell))] = to_move;
        if (solver_winner(p, to_move) == to_move) {
            won++;
            EXPECT_EQ(r.proven, 1);
            EXPECT_EQ(r.playouts, 0);  // the tree never ran
            EXPECT_EQ(solver_winner(after, 3 - to_move), to_move) << "the move " << index_of(b, r.cell);
        } else {
            lost++;
            EXPECT_EQ(r.proven, -1);
        }
        search_limits budget{};
        budget.playouts = 300;
        budget.threads = 1;
        budget.seed = 3;
        const search_result by_budget = play_search(&settings, &b, to_move, -1, budget);
        const search_result tree = run_search(&settings.search, &b, to_move, -1, budget);
        EXPECT_EQ(by_budget.cell, tree.cell);
        EXPECT_EQ(by_budget.playouts, tree.playouts);
    }
    EXPECT_GT(won, 2);
    EXPECT_GT(lost, 2);
    // No share, or more empty cells than the solver is given: the tree's.
    for (const int off : {0, 1}) {
        falcon_settings without = settings;
        if (off == 0)
            without.solver.play_share = 0;
        else
            without.solver.play_empties = 3;
        const fast_board b = board_of(positions[0]);
        search_limits clock{};
        clock.time_ms = 100;
        clock.threads = 1;
        const search_result r = play_search(&without, &b, 1, -1, clock);
        EXPECT_GT(r.playouts, 0);
    }
    search_forget();
    solver_forget();
}

// The network's search at a budget of visits proves a lost root and stops
// there, knowing no move better than another; the tree's search, which at
// its root does not take the loss, then plays the move (the one it judges
// to resist longest) on the same budget. A position not proven lost keeps
// the network's move.
TEST(FalconPlay, TheNetworkHandsALostPositionToTheTree) {
    falcon_settings settings;
    settings.network.use = 1;
    settings.network.visits = 300;
    const std::vector<solver_position> positions = reachable_positions(4, 12, 5);
    int lost = 0, handed = 0;
    for (std::size_t i = 0; i < positions.size(); i++) {
        const solver_position &p = positions[i];
        const int to_move = 1 + static_cast<int>(i % 2);
        SCOPED_TRACE(solver_text(p) + " side " + std::to_string(to_move) + " to move");
        const fast_board b = board_of(p);
        search_limits budget{};
        budget.threads = 1;
        budget.seed = 5;
        search_forget();
        net_search_forget();
        const search_result r = play_search(&settings, &b, to_move, -1, budget);
        ASSERT_GE(r.cell, 0);
        ASSERT_EQ(b.cell[r.cell], FAST_EMPTY);
        net_search_forget();
        search_limits visits = budget;
        visits.playouts = settings.network.visits;
        const search_result net = net_search(&settings.network, &b, to_move, visits);
        if (solver_winner(p, to_move) == to_move) {
            EXPECT_GE(r.proven, 0);
            EXPECT_EQ(r.cell, net.cell);
            continue;
        }
        lost++;
        if (net.proven >= 0) {
            EXPECT_EQ(r.cell, net.cell);
            continue;
        }
        handed++;
        search_forget();
        const search_result tree = run_search(&settings.search, &b, to_move, -1, visits);
        EXPECT_EQ(r.proven, -1);
        EXPECT_EQ(r.cell, tree.cell);
        EXPECT_EQ(r.playouts, tree.playouts);
    }
    EXPECT_GT(lost, 2);
    EXPECT_GT(handed, 2);
    search_forget();
    net_search_forget();
}

// On the clock, with the network leading: a root the solver's share proves
// lost is searched by the tree, which resists (the network's search would
// play any move there; kestrel beat it so on 4 x 4 and 5 x 5). The tree's
// search is the last one run, as the analysis reads it.
TEST(FalconPlay, OnTheClockALostRootGoesToTheTree) {
    falcon_settings settings;
    settings.network.use = 1;
    const std::vector<solver_position> positions = reachable_positions(4, 40, 1);
    int lost = 0;
    for (std::size_t i = 0; i < positions.size(); i++) {
        const solver_position &p = positions[i];
        const int to_move = 1 + static_cast<int>(i % 2);
        if (solver_winner(p, to_move) == to_move)
            continue;
        SCOPED_TRACE(solver_text(p) + " side " + std::to_string(to_move) + " to move");
        const fast_board b = board_of(p);
        if (fast_has_won(&b, 1) || fast_has_won(&b, 2))
            continue;
        search_limits clock{};
        clock.threads = 1;
        clock.time_ms = 40;
        clock.seed = 3;
        net_search_last = 1;
        const search_result r = play_search(&settings, &b, to_move, -1, clock);
        ASSERT_GE(r.cell, 0);
        EXPECT_EQ(b.cell[r.cell], FAST_EMPTY);
        EXPECT_EQ(r.proven, -1);
        EXPECT_EQ(net_search_last, 0) << "the network's search played the lost root";
        lost++;
    }
    EXPECT_GT(lost, 2);
    search_forget();
    net_search_forget();
}

// The run's solver keeps its table for one board size: a size of its own
// empties it, and so does a new session.
TEST(FalconPlay, TheTableIsEmptiedForAnotherSize) {
    const solver_settings set;
    const auto used = [](const solver_state *s) {
        long count = 0;
        for (long i = 0; i < s->entries; i++)
            count += s->table[i].key != 0;
        return count;
    };
    fast_board b;
    fast_setup(&b, 5);
    b.cell[fast_cell(&b, 3, 3)] = 2;
    solver_state *s = play_solver(&set, 5);
    ASSERT_EQ(solver_solve(s, &b, 1, 0, 0).winner, 2);
    const long after_solve = used(s);
    EXPECT_GT(after_solve, 0);
    EXPECT_EQ(used(play_solver(&set, 5)), after_solve);
    EXPECT_EQ(used(play_solver(&set, 6)), 0);
    ASSERT_EQ(solver_solve(play_solver(&set, 6), &b, 1, 0, 0).winner, 2);  // a 5 x 5 board all the same
    EXPECT_GT(used(play_solver(&set, 6)), 0);
    play_solver_forget();
    EXPECT_EQ(used(play_solver(&set, 6)), 0);
}
