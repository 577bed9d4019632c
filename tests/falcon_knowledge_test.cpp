// falcon's knowledge of Hex judged by the exhaustive solver
// (tests/support/hex_solver.h): every connection H-search claims, every
// must-play region, every fill-in and every verdict of the analysis at a
// tree node, on every position of 3 x 3 and on samples of 4 x 4 and 5 x 5.
// A claim the solver contradicts is a fault that would make the search
// prove a lost position won.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "falcon/board.h"
#include "falcon/inferior.h"
#include "falcon/knowledge.h"
#include "falcon/vc.h"
#include "tests/support/hex_solver.h"

namespace {

vc_state vc;  // large: one for the whole program
knowledge_state knowledge;

fast_board board_of(const solver_position &p) {
    fast_board b;
    fast_setup(&b, p.n);
    for (int i = 0; i < p.n * p.n; i++)
        b.cell[fast_cell(&b, i % p.n + 1, i / p.n + 1)] = static_cast<unsigned char>(p.cells[i]);
    return b;
}

solver_position position_of(const fast_board &b) {
    solver_position p;
    p.n = b.size;
    for (int r = 1; r <= b.size; r++)
        for (int c = 1; c <= b.size; c++)
            p.cells.push_back(b.cell[fast_cell(&b, c, r)]);
    return p;
}

// The solver's index of a board cell, and back.
int index_of(const fast_board &b, int cell) { return (fast_row(&b, cell) - 1) * b.size + fast_col(&b, cell) - 1; }
int cell_at(const fast_board &b, int row, int col) { return fast_cell(&b, col + 1, row + 1); }

// Who wins the position with to_move to play (a finished position included).
// The solver's table is emptied now and then to bound its memory.
int winner(const solver_position &p, int to_move) {
    static long asked = 0;
    if (++asked % 50000 == 0)
        solver_forget();
    return solver_winner(p, to_move);
}

// Every position of 3 x 3, then random positions of 4 x 4 and 5 x 5 (any
// number of stones of either side; the 5 x 5 ones with enough stones to
// solve fast), none of them finished.
std::vector<solver_position> positions_to_check(int samples4, int samples5) {
    std::vector<solver_position> all;
    for (int code = 0; code < 19683; code++) {
        solver_position p;
        p.n = 3;
        for (int i = 0, c = code; i < 9; i++, c /= 3)
            p.cells.push_back(c % 3);
        if (!solver_finished(p))
            all.push_back(p);
    }
    std::mt19937 gen(24);
    for (int n = 4; n <= 5; n++) {
        const int wanted = n == 4 ? samples4 : samples5;
        for (int made = 0; made < wanted;) {
            solver_position p;
            p.n = n;
            p.cells.assign(static_cast<std::size_t>(n * n), 0);
            const int low = n == 4 ? 6 : 15;
            const int stones = low + static_cast<int>(gen() % static_cast<unsigned>(n * n - 2 - low));
            std::vector<int> order(static_cast<std::size_t>(n * n));
            for (int i = 0; i < n * n; i++)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), gen);
            for (int i = 0; i < stones; i++)
                p.cells[order[i]] = 1 + static_cast<int>(gen() % 2);
            if (solver_finished(p))
                continue;
            all.push_back(p);
            made++;
        }
    }
    return all;
}

const std::vector<solver_position> &checked_positions() {
    static const std::vector<solver_position> all = positions_to_check(3000, 100);
    return all;
}

// Random positions of 6 x 6 to 8 x 8, where the solver does not reach:
// between a fifth and three fifths of the cells taken, by either side at
// random, none of them finished.
std::vector<fast_board> larger_positions(int count, unsigned seed) {
    std::vector<fast_board> all;
    std::mt19937 gen(seed);
    while (static_cast<int>(all.size()) < count) {
        const int n = 6 + static_cast<int>(gen() % 3);
        fast_board b;
        fast_setup(&b, n);
        const int cells = n * n;
        const int stones = cells / 5 + static_cast<int>(gen() % static_cast<unsigned>(cells * 2 / 5));
        for (int placed = 0; placed < stones;) {
            const int cell = fast_cell(&b, 1 + static_cast<int>(gen() % static_cast<unsigned>(n)),
                                       1 + static_cast<int>(gen() % static_cast<unsigned>(n)));
            if (b.cell[cell] != FAST_EMPTY)
                continue;
            b.cell[cell] = static_cast<unsigned char>(1 + gen() % 2);
            placed++;
        }
        if (!fast_has_won(&b, 1) && !fast_has_won(&b, 2))
            all.push_back(b);
    }
    return all;
}

const std::vector<fast_board> &larger_checked_positions() {
    static const std::vector<fast_board> all = larger_positions(1000, 37);
    return all;
}

// A board as rows of '.', 'O' and 'X', for the message of a failed check.
std::string rows_of(const fast_board &b) { return solver_text(position_of(b)); }

// Rows in which '*' marks empty cells: the position with them empty, and
// the marked cells' indices (row * n + column).
solver_position marked_position(std::vector<std::string> rows, std::vector<int> *marked) {
    int index = 0;
    for (std::string &row : rows)
        for (char &c : row) {
            if (c == ' ')
                continue;
            if (c == '*') {
                marked->push_back(index);
                c = '.';
            }
            index++;
        }
    return position_from_rows(rows);
}

struct connection_case {
    const char *what;
    std::vector<std::string> rows;
    int from_row, from_col;  // a stone, or -1 for the side's goal edge
    int to_row, to_col;      // a stone, or -1 for the side's goal edge
    int expected;            // 1 a full, 2 a semi only, 0 neither
};

TEST(FalconVc, BridgesAndEdgeTemplatesComeOutAsConnections) {
    // X is side 2 (top and bottom); the goal edge is the bottom.
    const std::vector<std::string> ziggurat = {"OOOOO", "OOOOO", "X.OOO", "...OO", "....O"};
    const connection_case cases[] = {
        {"bridge", {"OOOO", "OX.O", "O..X", "OOOO"}, 1, 1, 2, 3, 1},
        {"bridge with one cell taken", {"OOOO", "OXOO", "O..X", "OOOO"}, 1, 1, 2, 3, 2},
        {"bridge with both cells taken", {"OOOO", "OXOO", "OOOX", "OOOO"}, 1, 1, 2, 3, 0},
        {"bridge to the edge", {"OOOO", "OOOO", "OXOO", "O..O"}, 2, 1, -1, -1, 1},
        {"bridge to the edge, one cell taken", {"OOOO", "OOOO", "OXOO", "OO.O"}, 2, 1, -1, -1, 2},
        {"bridge to the edge, both taken", {"OOOO", "OOOO", "OXOO", "OOOO"}, 2, 1, -1, -1, 0},
        {"ziggurat", ziggurat, 2, 0, -1, -1, 1},
    };
    for (const connection_case &k : cases) {
        SCOPED_TRACE(k.what);
        const fast_board b = board_of(position_from_rows(k.rows));
        vc_result r;
        vc_compute(&vc, &b, 2, &r);
        auto node = [&](int row, int col) {
            return row < 0 ? vc.edge_node[1] : vc.node_of[cell_at(b, row, col)];
        };
        EXPECT_EQ(k.expected, vc_between(&vc, node(k.from_row, k.from_col), node(k.to_row, k.to_col)));
    }
    // The ziggurat needs each of its eight cells: with any one taken, no full.
    solver_position p = position_from_rows(ziggurat);
    int carrier_cells = 0;
    for (int i = 0; i < 25; i++) {
        if (p.cells[i] != 0)
            continue;
        carrier_cells++;
        p.cells[i] = 1;
        const fast_board b = board_of(p);
        vc_result r;
        vc_compute(&vc, &b, 2, &r);
        EXPECT_NE(1, vc_between(&vc, vc.node_of[cell_at(b, 2, 0)], vc.edge_node[1])) << "cell " << i;
        p.cells[i] = 0;
    }
    EXPECT_EQ(8, carrier_cells);
}

TEST(FalconVc, MustPlayRegionOfAThreatIsTheSemisCarrier) {
    // X needs the centre, then has the bridge to the bottom edge.
    const fast_board b = board_of(position_from_rows({".X.", "O.O", "..."}));
    vc_result r;
    vc_compute(&vc, &b, 2, &r);
    EXPECT_EQ(0, r.full);
    ASSERT_EQ(1, r.semi);
    EXPECT_EQ(cell_at(b, 1, 1), r.key);
    int cells[FAST_CELLS];
    const int count = vc_cells(&b, &r.must_play, cells);
    std::vector<int> got(cells, cells + count);
    std::sort(got.begin(), got.end());
    std::vector<int> want = {cell_at(b, 1, 1), cell_at(b, 2, 1), cell_at(b, 2, 2)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, got);
}

struct winner_case {
    std::vector<std::string> rows;
    int side;
    int expected;  // 1 a full between the side's edges, 2 a semi only
};

TEST(FalconVc, KnownWinnersAreFound) {
    const winner_case cases[] = {
        {{"...", ".X.", "..."}, 2, 1},                         // the centre of 3 x 3
        {{"...", ".O.", "..."}, 1, 1},
        {{"....", "..X.", "....", "...X"}, 2, 1},              // two bridges
        {{"....", "..X.", "....", "...."}, 2, 2},              // one more stone wins
        {{".....", ".....", "..X..", ".....", "....."}, 2, 1}, // two ziggurats
        {{".....", ".....", "..O..", ".....", "....."}, 1, 1},
    };
    for (const winner_case &k : cases) {
        const solver_position p = position_from_rows(k.rows);
        SCOPED_TRACE(solver_text(p));
        const fast_board b = board_of(p);
        vc_result r;
        vc_compute(&vc, &b, k.side, &r);
        EXPECT_EQ(k.expected == 1, r.full == 1);
        EXPECT_EQ(k.expected == 2, r.semi == 1);
        // The solver's word (on boards it solves at once): a full wins with
        // the other side to move, a semi with the side itself to move.
        if (p.n <= 4) {
            EXPECT_EQ(k.side, winner(p, k.expected == 1 ? 3 - k.side : k.side));
        }
    }
}

// The strong test: whatever H-search claims on a position, the solver
// agrees; with connections between two group-less ends (none, the local ones
// and all of them), the stronger ways claiming more; and the local ones
// with the OR rule's sets of two and of three semis.
TEST(FalconVc, EveryClaimAgreesWithTheSolver) {
    struct way {
        int empty_pairs, or_depth;
    };
    const way ways[] = {{0, 0}, {2, 0}, {1, 0}, {2, 2}, {2, 3}};
    long claims_by_way[5] = {0, 0, 0, 0, 0};
    for (int w = 0; w < 5; w++) {
        const int mode = ways[w].empty_pairs;
        SCOPED_TRACE("empty pairs " + std::to_string(mode) + ", OR sets of " + std::to_string(ways[w].or_depth));
        vc.empty_pairs = mode;
        vc.or_depth = ways[w].or_depth;
        long fulls = 0, semis = 0, regions = 0;
        for (const solver_position &p : checked_positions()) {
            const fast_board b = board_of(p);
            for (int side = 1; side <= 2; side++) {
                SCOPED_TRACE(solver_text(p) + " side " + std::to_string(side));
                vc_result r;
                vc_compute(&vc, &b, side, &r);
                if (r.full) {
                    fulls++;
                    ASSERT_EQ(side, winner(p, 3 - side));
                    continue;
                }
                if (!r.semi)
                    continue;
                semis++;
                ASSERT_EQ(side, winner(p, side));
                solver_position after = p;
                after.cells[index_of(b, r.key)] = side;
                ASSERT_EQ(side, winner(after, 3 - side)) << "the key";
                // Every winning move of the other side lies in the region; an
                // empty region leaves it none.
                const std::vector<int> saves = solver_winning_moves(p, 3 - side);
                bool region_empty = true;
                for (int i = 0; i < p.n * p.n; i++)
                    if (p.cells[i] == 0 && vc_has(&r.must_play, i))
                        region_empty = false;
                if (region_empty) {
                    ASSERT_TRUE(saves.empty());
                }
                for (int cell : saves)
                    ASSERT_TRUE(vc_has(&r.must_play, cell)) << "winning move " << cell << " outside";
                regions++;
            }
        }
        // The check has claims of each kind to judge.
        EXPECT_GT(fulls, 1000);
        EXPECT_GT(semis, 1000);
        EXPECT_GT(regions, 1000);
        claims_by_way[w] = fulls + semis;
    }
    vc.empty_pairs = 0;
    vc.or_depth = 0;
    std::printf("claims: %ld without empty pairs, %ld with the local ones, %ld with all; local with OR sets of two "
                "%ld, of three %ld\n",
                claims_by_way[0], claims_by_way[1], claims_by_way[2], claims_by_way[3], claims_by_way[4]);
    EXPECT_GT(claims_by_way[1], claims_by_way[0]);
    EXPECT_GE(claims_by_way[2], claims_by_way[1]);
    EXPECT_GT(claims_by_way[3], claims_by_way[1]);
    EXPECT_GE(claims_by_way[4], claims_by_way[3]);
}

// A connection between an empty cell and another node never holds the
// cell itself: the AND rule joins two fulls only when neither carrier holds
// the far end of the other, or the cell the connection is built for would
// be one the other side may take from it. Checked on every connection kept
// of random positions of 6 x 6 to 8 x 8, where the solver does not reach,
// with each way of the computation the engine uses.
TEST(FalconVc, NoCarrierHoldsAnEndsOwnCell) {
    struct way {
        int empty_pairs, or_depth;
    };
    // The tree's analysis (the OR rule's sets of two), the solver's (the
    // local pairs too) and every pair of empty cells.
    const way ways[] = {{0, 2}, {2, 2}, {1, 0}};
    long empty_ends = 0;
    for (const way &w : ways) {
        SCOPED_TRACE("empty pairs " + std::to_string(w.empty_pairs) + ", OR sets of " + std::to_string(w.or_depth));
        vc.empty_pairs = w.empty_pairs;
        vc.or_depth = w.or_depth;
        // Half of the positions: a carrier that holds an end's cell, once
        // the rule lets it, comes on every tenth position or more.
        const std::vector<fast_board> &positions = larger_checked_positions();
        for (std::size_t k = 0; k < positions.size() / 2; k++)
            for (int side = 1; side <= 2; side++) {
                const fast_board &b = positions[k];
                vc_result r;
                vc_compute(&vc, &b, side, &r);
                for (int i = 0; i < vc.connection_count; i++) {
                    const vc_connection &c = vc.connections[i];
                    for (int end : {c.a, c.b}) {
                        const int bit = vc.node_cell[end];
                        if (bit < 0)
                            continue;
                        empty_ends++;
                        ASSERT_FALSE(vc_has(&c.carrier, bit))
                            << rows_of(b) << " side " << side << ": the connection of nodes " << c.a << " and "
                            << c.b << (c.key < 0 ? " (full)" : " (semi)") << " holds its end's cell " << bit;
                    }
                }
            }
    }
    vc.empty_pairs = 0;
    vc.or_depth = 0;
    std::printf("ends of connections that are empty cells: %ld\n", empty_ends);
    EXPECT_GT(empty_ends, 100000);
}

// The must-play region is the intersection of every edge semi's carrier: a
// move outside any one of them leaves that threat whole. With several
// semis of different carriers the region is smaller than their union: on
// these boards it is exactly the other side's winning moves (the solver's
// word), marked '*'.
TEST(FalconVc, MustPlayRegionOfSeveralThreatsIsTheirCommonCells) {
    struct region_case {
        std::vector<std::string> rows;
        int side;  // the side with the semis; the other side is to move
    };
    const region_case cases[] = {
        {{"XO.", "...", ".*."}, 2},
        {{".X.", ".*O", ".*."}, 2},
        {{".X.", "**O", "..."}, 1},
        {{"..O", ".*O", "O.."}, 1},
    };
    for (const region_case &k : cases) {
        std::vector<int> marked;
        const solver_position p = marked_position(k.rows, &marked);
        SCOPED_TRACE(solver_text(p) + " side " + std::to_string(k.side));
        const fast_board b = board_of(p);
        vc_result r;
        vc_compute(&vc, &b, k.side, &r);
        ASSERT_EQ(0, r.full);
        ASSERT_EQ(1, r.semi);
        EXPECT_GE(r.semi_count, 2);
        std::vector<int> region;
        bool smaller = false;
        for (int i = 0; i < p.n * p.n; i++) {
            if (p.cells[i] == 0 && vc_has(&r.must_play, i))
                region.push_back(i);
            smaller = smaller || (vc_has(&r.semi_union, i) && !vc_has(&r.must_play, i));
        }
        EXPECT_EQ(marked, region);
        EXPECT_TRUE(smaller) << "the union of the carriers is larger";
        EXPECT_EQ(marked, solver_winning_moves(p, 3 - k.side));
    }
    // On the larger positions: the region lies within every edge semi kept
    // (each one's carrier, its key included), and is often smaller than
    // their union.
    long narrower = 0;
    for (const fast_board &b : larger_checked_positions())
        for (int side = 1; side <= 2; side++) {
            vc_result r;
            vc_compute(&vc, &b, side, &r);
            if (!r.semi)
                continue;
            int semis = 0;
            for (int i = 0; i < vc.connection_count; i++) {
                const vc_connection &c = vc.connections[i];
                if (c.key < 0 || c.a != vc.edge_node[0] || c.b != vc.edge_node[1])
                    continue;
                semis++;
                for (int bit = 0; bit < b.size * b.size; bit++)
                    ASSERT_TRUE(!vc_has(&r.must_play, bit) || vc_has(&c.carrier, bit))
                        << rows_of(b) << " side " << side << ": cell " << bit << " outside a semi keyed at "
                        << c.key;
            }
            ASSERT_EQ(semis, r.semi_count) << rows_of(b);
            for (int w = 0; w < VC_WORDS; w++)
                if (r.must_play.bit[w] != r.semi_union.bit[w]) {
                    narrower++;
                    break;
                }
        }
    std::printf("regions smaller than the union of their semis: %ld\n", narrower);
    EXPECT_GT(narrower, 100);
}

TEST(FalconVc, LargestBoardFinishesWithinItsBounds) {
    // A crowded 26 x 26 position: the work stays bounded (no time is asserted).
    std::mt19937 gen(5);
    fast_board b;
    fast_setup(&b, MAX_SIZE);
    for (int i = 0; i < 200; i++) {
        const int cell = fast_cell(&b, 1 + static_cast<int>(gen() % MAX_SIZE), 1 + static_cast<int>(gen() % MAX_SIZE));
        if (b.cell[cell] == FAST_EMPTY)
            b.cell[cell] = static_cast<unsigned char>(1 + i % 2);
    }
    for (int side = 1; side <= 2; side++) {
        vc_result r;
        vc_compute(&vc, &b, side, &r);
        EXPECT_LE(vc.connection_count, VC_MAX_CONNECTIONS);
        EXPECT_LE(vc.work, VC_MAX_WORK + 64L * VC_MAX_SEMIS * VC_WORDS);
    }
}

TEST(FalconInferior, DeadCellPatterns) {
    struct dead_case {
        std::vector<std::string> rows;
        int row, col;
        int owner;
    };
    const dead_case cases[] = {
        {{"...", ".O.", "..."}, 1, 1, 0},   // no stones around
        {{"OO.", "O..", ".O."}, 1, 1, 1},   // down, left, up-left, up
        {{"OO.", "...", "..."}, 1, 1, 0},   // two
        {{"XX.", "X..", "..."}, 1, 1, 0},   // three
        {{"XX.", "...", ".XX"}, 1, 1, 0},   // four, not in a row
        {{"XX.", "X..", ".X."}, 1, 1, 2},   // four in a row through the left
        {{"X..", "X.X", "..."}, 1, 1, 0},   // three in a row and one apart
        {{".O.", "..O", "..."}, 0, 2, 1},   // the top right corner: right edge and O around
        {{"...", "..O", "..."}, 0, 2, 0},
        {{".X.", "...", "..."}, 0, 0, 0},   // a corner cell: two edges of different sides
        {{"X..", "X..", "..."}, 0, 1, 0},
    };
    for (const dead_case &k : cases) {
        const solver_position p = position_from_rows(k.rows);
        SCOPED_TRACE(solver_text(p));
        fast_board b = board_of(p);
        EXPECT_EQ(k.owner, inferior_dead_owner(&b, cell_at(b, k.row, k.col)));
    }
}

// The wider rule: every cell the four-in-a-row rule finds, and those whose
// neighbours each side may hold are joined without it.
TEST(FalconInferior, WideDeadCellPatterns) {
    struct dead_case {
        std::vector<std::string> rows;
        int row, col;
        int dead;
    };
    // The centre (1, 1)'s neighbours: up (0, 1), up-left (0, 0), left
    // (1, 0), right (1, 2), down-right (2, 2), down (2, 1).
    const dead_case cases[] = {
        {{"...", ".O.", "..."}, 1, 1, 0},
        {{"XX.", "X..", ".X."}, 1, 1, 1},   // four in a row
        {{"OX.", "O.X", ".OX"}, 1, 1, 1},   // X up, right, down-right; O down, left, up-left
        {{"OX.", "O.X", "..X"}, 1, 1, 1},   // the same with the down cell empty, at the end of both runs
        {{"O..", "O.X", ".OX"}, 1, 1, 1},   // the up cell empty, at the end of both runs
        {{"XX.", "O.X", "..O"}, 1, 1, 0},   // O's down-right and left with the empty down cell inside
        {{"OX.", "..X", ".OX"}, 1, 1, 0},   // O's down and up-left with the empty left cell inside
        {{"O..", "O..", ".OX"}, 1, 1, 0},   // X's run up, right, down-right with the right cell empty
        {{"X..", "X.X", "..."}, 1, 1, 0},   // O's cells in two runs: the centre joins them
        {{"X.O", "..O", "..."}, 0, 1, 1},   // on the top edge: X left, the edge up; O right and down-right
        {{"..O", "..O", "..."}, 0, 1, 0},   // the same with the left cell empty: it joins X's left to the edge
        {{".X.", "...", "..."}, 0, 0, 0},   // a corner cell: two edges of different sides
    };
    for (const dead_case &k : cases) {
        const solver_position p = position_from_rows(k.rows);
        SCOPED_TRACE(solver_text(p));
        fast_board b = board_of(p);
        EXPECT_EQ(k.dead, inferior_dead_wide(&b, cell_at(b, k.row, k.col)) != 0);
    }
    // Every four-in-a-row dead cell of the checked positions is dead by the
    // wider rule too.
    long narrow = 0, wide_only = 0;
    for (const solver_position &p : checked_positions()) {
        const fast_board b = board_of(p);
        for (int i = 0; i < p.n * p.n; i++) {
            const int cell = cell_at(b, i / p.n, i % p.n);
            if (b.cell[cell] != FAST_EMPTY)
                continue;
            const bool four = inferior_dead_owner(&b, cell) != 0;
            const bool wide = inferior_dead_wide(&b, cell) != 0;
            ASSERT_TRUE(!four || wide) << solver_text(p) << " cell " << i;
            narrow += four;
            wide_only += wide && !four;
        }
    }
    EXPECT_GT(narrow, 1000);
    EXPECT_GT(wide_only, 100);
}

// Fill-in never changes who wins, with either side to move: of dead cells
// alone, with captured pairs, by the wider rule, and both.
TEST(FalconInferior, FillInKeepsEveryValue) {
    long applied[4] = {0, 0, 0, 0};
    long filled_cells[4] = {0, 0, 0, 0};
    for (const solver_position &p : checked_positions())
        for (int flags = 0; flags <= (INFERIOR_CAPTURED | INFERIOR_WIDE_DEAD); flags++) {
            fast_board b = board_of(p);
            const int filled = inferior_fill(&b, flags);
            if (filled == 0)
                continue;
            applied[flags]++;
            filled_cells[flags] += filled;
            const solver_position after = position_of(b);
            SCOPED_TRACE(solver_text(p) + " filled " + solver_text(after) + " flags " + std::to_string(flags));
            ASSERT_EQ(winner(p, 1), winner(after, 1));
            ASSERT_EQ(winner(p, 2), winner(after, 2));
        }
    EXPECT_GT(applied[0], 1000);
    EXPECT_GT(filled_cells[0], applied[0]);
    // The pairs fill more positions, and more cells, than dead cells alone;
    // the wider rule more than the narrow one, with pairs or without.
    EXPECT_GT(applied[1], applied[0]);
    EXPECT_GT(filled_cells[1], filled_cells[0]);
    EXPECT_GT(applied[2], applied[0]);
    EXPECT_GT(filled_cells[3], filled_cells[1]);
}

// A fill-in that decides the game: one dead cell, then captured pairs and
// the dead cells they leave, until X's stones join top and bottom on a full
// board. X wins with either side to move before it as after it; judged as
// a bare search of the full board, "nobody can move" would look like a
// changed winner, which once got the captured pairs wrongly taken out.
TEST(FalconInferior, AFillInMayEndTheGame) {
    const solver_position p = position_from_rows({"X.OO", "....", "XX.X", "O..."});
    fast_board b = board_of(p);
    EXPECT_EQ(9, inferior_fill(&b, 1));
    const solver_position after = position_of(b);
    SCOPED_TRACE(solver_text(after));
    EXPECT_EQ(0, static_cast<int>(std::count(after.cells.begin(), after.cells.end(), 0)));
    EXPECT_TRUE(solver_connected(after, 2));
    for (int to_move = 1; to_move <= 2; to_move++) {
        EXPECT_EQ(2, winner(p, to_move));
        EXPECT_EQ(2, winner(after, to_move));
    }
}

// The captured pair on its own, where it applies before any dead cell does.
TEST(FalconInferior, CapturedPairsKeepEveryValue) {
    long applied = 0;
    for (const solver_position &p : checked_positions()) {
        fast_board b = board_of(p);
        for (int i = 0; i < p.n * p.n; i++) {
            const int cell = cell_at(b, i / p.n, i % p.n);
            if (b.cell[cell] != FAST_EMPTY || inferior_dead_owner(&b, cell) != 0)
                continue;
            for (int d = 0; d < 6; d++) {
                const int other = cell + b.ring[d];
                if (b.cell[other] != FAST_EMPTY || inferior_dead_owner(&b, other) != 0)
                    continue;
                const int owner = inferior_captured_owner(&b, cell, other);
                if (owner == 0)
                    continue;
                applied++;
                solver_position after = p;
                after.cells[index_of(b, cell)] = owner;
                after.cells[index_of(b, other)] = owner;
                SCOPED_TRACE(solver_text(p) + " captured " + solver_text(after));
                ASSERT_EQ(winner(p, 1), winner(after, 1));
                ASSERT_EQ(winner(p, 2), winner(after, 2));
            }
        }
    }
    EXPECT_GT(applied, 100);
}

// A captured pair is found whichever way its two cells lie: the partner to
// the right, down-right or down (and so to the left, up-left or up, seen from
// the other cell). On each board the pair is the only thing to fill in.
TEST(FalconInferior, CapturedPairsOfEveryOrientationAreFilled) {
    struct pair_case {
        const char *what;
        std::vector<std::string> rows, filled;
    };
    const pair_case cases[] = {
        {"right", {"O..", "X..", "..."}, {"O..", "X..", "XX."}},
        {"down-right", {".X.", "X..", "OX."}, {"XX.", "XX.", "OX."}},
        {"down", {"XO.", "...", "..."}, {"XOO", "..O", "..."}},
    };
    for (const pair_case &k : cases) {
        SCOPED_TRACE(k.what);
        const solver_position p = position_from_rows(k.rows);
        fast_board b = board_of(p);
        fast_board dead_only = b;
        EXPECT_EQ(0, inferior_fill(&dead_only, 0)) << "no dead cell before the pair";
        EXPECT_EQ(2, inferior_fill(&b, INFERIOR_CAPTURED));
        EXPECT_EQ(solver_text(position_from_rows(k.filled)), solver_text(position_of(b)));
        for (int to_move = 1; to_move <= 2; to_move++)
            EXPECT_EQ(winner(p, to_move), winner(position_of(b), to_move));
    }
}

// The fill-in goes on until nothing changes: a cell the scan passed may die
// once a later one is filled. Here the bottom row's middle cell is dead
// (X's two stones above it, X's stone to its right, the bottom edge), and
// once it is X's, the first cell of that row is dead too.
TEST(FalconInferior, TheFillInGoesOnToAFixedPoint) {
    fast_board b = board_of(position_from_rows({"..O", "XX.", "..X"}));
    EXPECT_EQ(2, inferior_fill(&b, 0));
    EXPECT_EQ(solver_text(position_from_rows({"..O", "XX.", "XXX"})), solver_text(position_of(b)));
}

// On random positions of 6 x 6 to 8 x 8, with each set of flags: the
// fill-in leaves no dead cell (by the rule it was asked for) and, with
// captured pairs, no captured pair of any orientation; so a second fill-in
// fills nothing.
TEST(FalconInferior, TheFillInLeavesNothingToFill) {
    long filled_cells[4] = {0, 0, 0, 0};
    for (const fast_board &position : larger_checked_positions())
        for (int flags = 0; flags <= (INFERIOR_CAPTURED | INFERIOR_WIDE_DEAD); flags++) {
            const int wide = (flags & INFERIOR_WIDE_DEAD) != 0;
            fast_board b = position;
            filled_cells[flags] += inferior_fill(&b, flags);
            SCOPED_TRACE(rows_of(position) + " filled " + rows_of(b) + " flags " + std::to_string(flags));
            for (int row = 1; row <= b.size; row++)
                for (int col = 1; col <= b.size; col++) {
                    const int cell = fast_cell(&b, col, row);
                    if (b.cell[cell] != FAST_EMPTY)
                        continue;
                    ASSERT_EQ(0, inferior_dead_owner(&b, cell)) << "dead at column " << col << " row " << row;
                    if (wide) {
                        ASSERT_EQ(0, inferior_dead_wide(&b, cell)) << "dead at column " << col << " row " << row;
                    }
                    if (!(flags & INFERIOR_CAPTURED))
                        continue;
                    for (int d = 0; d < 6; d++) {
                        const int other = cell + b.ring[d];
                        if (b.cell[other] != FAST_EMPTY)
                            continue;
                        ASSERT_EQ(0, inferior_captured_owner(&b, cell, other, wide))
                            << "captured at column " << col << " row " << row << ", direction " << d;
                    }
                }
            fast_board again = b;
            ASSERT_EQ(0, inferior_fill(&again, flags));
        }
    std::printf("cells filled: %ld dead, %ld with pairs, %ld wide, %ld wide with pairs\n", filled_cells[0],
                filled_cells[1], filled_cells[2], filled_cells[3]);
    // Each rule has cells to fill on these positions.
    EXPECT_GT(filled_cells[0], 1000);
    EXPECT_GT(filled_cells[1], filled_cells[0]);
    EXPECT_GT(filled_cells[2], filled_cells[0]);
    EXPECT_GT(filled_cells[3], filled_cells[1]);
}

// The analysis a tree node gets: a proof agrees with the solver, and the
// moves it leaves keep a win whenever the position has one; with the fill-in
// of dead cells alone and with captured pairs.
TEST(FalconKnowledge, VerdictsAndMoveListsAgreeWithTheSolver) {
    long won = 0, lost = 0, pruned = 0;
    for (const solver_position &p : checked_positions()) {
        const fast_board b = board_of(p);
        for (int step = 0; step < 4; step++) {
            const int side = 1 + step % 2;
            knowledge.fill_captured = step / 2;
            SCOPED_TRACE(solver_text(p) + " to move " + std::to_string(side) +
                         (knowledge.fill_captured ? " with captured pairs" : ""));
            int cells[FAST_CELLS];
            int count = 0;
            const int verdict = knowledge_moves(&knowledge, &b, side, cells, &count);
            const int truth = winner(p, side);
            if (verdict > 0) {
                won++;
                ASSERT_EQ(side, truth);
                ASSERT_EQ(1, count);
                ASSERT_EQ(FAST_EMPTY, b.cell[cells[0]]);
                solver_position after = p;
                after.cells[index_of(b, cells[0])] = side;
                ASSERT_EQ(side, winner(after, 3 - side)) << "the move " << cells[0];
                continue;
            }
            if (verdict < 0) {
                lost++;
                ASSERT_EQ(3 - side, truth);
                continue;
            }
            int empties = 0;
            for (int v : p.cells)
                empties += v == 0;
            ASSERT_GT(count, 0);
            pruned += empties - count;
            if (truth != side)
                continue;
            bool keeps = false;
            for (int i = 0; i < count && !keeps; i++) {
                ASSERT_EQ(FAST_EMPTY, b.cell[cells[i]]);
                solver_position after = p;
                after.cells[index_of(b, cells[i])] = side;
                keeps = winner(after, 3 - side) == side;
            }
            ASSERT_TRUE(keeps) << "no winning move left among " << count;
        }
    }
    EXPECT_GT(won, 1000);
    EXPECT_GT(lost, 1000);
    EXPECT_GT(pruned, 500);
}

// The other side's full connection between its edges loses the position for
// the side to move, though the fill-in decides nothing: the analysis says so
// (and leaves no move), as the solver does.
TEST(FalconKnowledge, TheOtherSidesFullConnectionLoses) {
    struct lost_case {
        std::vector<std::string> rows;
        int to_move;
    };
    const lost_case cases[] = {
        {{"X..", ".XO", "..."}, 1},
        {{".X.", "...", ".XX"}, 1},
        {{"..O", "X..", "OO."}, 2},
        {{".X.O", ".O..", "O.O.", ".O.."}, 2},
    };
    for (const lost_case &k : cases) {
        const solver_position p = position_from_rows(k.rows);
        for (int captured = 0; captured <= 1; captured++) {
            SCOPED_TRACE(solver_text(p) + " to move " + std::to_string(k.to_move) +
                         (captured ? " with captured pairs" : ""));
            knowledge.fill_captured = captured;
            const fast_board b = board_of(p);
            int cells[FAST_CELLS];
            int count = -1;
            EXPECT_EQ(-1, knowledge_moves(&knowledge, &b, k.to_move, cells, &count));
            EXPECT_EQ(0, count);
            EXPECT_FALSE(fast_has_won(&knowledge.filled, 3 - k.to_move)) << "the fill-in alone decides";
            EXPECT_EQ(1, knowledge.theirs.full);
            EXPECT_EQ(3 - k.to_move, winner(p, k.to_move));
        }
    }
    knowledge.fill_captured = 0;
}

// In a position the fill-in wins for the side to move, the move given is a
// cell the fill-in gave to that side: the stones of the filled-in win are
// then the side's own one by one. Here the fill-in gives O the third row and
// the bottom row, and the first empty cell, at the top left, is not O's.
// Then on every checked position where the fill-in wins.
TEST(FalconKnowledge, AFilledInWinIsPlayedOnACellTheFillInGave) {
    knowledge.fill_captured = 1;
    {
        const solver_position p = position_from_rows({"....", "...X", ".O..", "..OO"});
        const fast_board b = board_of(p);
        int cells[FAST_CELLS];
        int count = 0;
        ASSERT_EQ(1, knowledge_moves(&knowledge, &b, 1, cells, &count));
        ASSERT_EQ(1, count);
        ASSERT_TRUE(fast_has_won(&knowledge.filled, 1));
        EXPECT_EQ(FAST_EMPTY, b.cell[cells[0]]);
        EXPECT_EQ(1, knowledge.filled.cell[cells[0]]);
        EXPECT_NE(1, knowledge.filled.cell[fast_cell(&b, 1, 1)]);
    }
    long filled_wins = 0;
    for (const solver_position &p : checked_positions()) {
        const fast_board b = board_of(p);
        for (int step = 0; step < 4; step++) {
            const int side = 1 + step % 2;
            knowledge.fill_captured = step / 2;
            int cells[FAST_CELLS];
            int count = 0;
            if (knowledge_moves(&knowledge, &b, side, cells, &count) <= 0 ||
                !fast_has_won(&knowledge.filled, side))
                continue;
            filled_wins++;
            SCOPED_TRACE(solver_text(p) + " to move " + std::to_string(side) + " filled " +
                         rows_of(knowledge.filled));
            ASSERT_EQ(FAST_EMPTY, b.cell[cells[0]]);
            ASSERT_EQ(side, knowledge.filled.cell[cells[0]]);
        }
    }
    knowledge.fill_captured = 0;
    std::printf("positions the fill-in wins: %ld\n", filled_wins);
    EXPECT_GT(filled_wins, 100);
}

}  // namespace
