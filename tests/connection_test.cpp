// Connection detection and the winning path: worked boards with their labels
// and marked cells, every full small board against an independent
// breadth-first search written here, and the labels of the first detection,
// one sweep per distance level, kept in tests/support.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/connection.h"
#include "tests/support/board_rules.h"
#include "tests/support/board_text.h"
#include "tests/support/sweep_detection.h"

namespace {

struct cell {
    int r;
    int c;
};

bool operator==(const cell &a, const cell &b) { return a.r == b.r && a.c == b.c; }

std::string describe(const cell &x) {
    return "(" + std::to_string(x.r) + ", " + std::to_string(x.c) + ")";
}

using grid = int[BOARD_DIM][BOARD_DIM];

// The board as text rows in the picture's rhombus shape, for failure messages.
std::string board_text(int n) {
    std::string text;
    for (int r = 1; r <= n; r++) {
        text += std::string(r, ' ');
        for (int c = 1; c <= n; c++)
            text += board[r][c] == 0 ? '.' : static_cast<char>('0' + board[r][c]);
        text += '\n';
    }
    return text;
}

void copy_grid(const grid &from, grid &to) { std::memcpy(to, from, sizeof(grid)); }

// Every cell where two grids differ, within the whole 28 x 28 grid.
std::vector<cell> differences(const grid &a, const grid &b) {
    std::vector<cell> found;
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            if (a[r][c] != b[r][c])
                found.push_back({r, c});
    return found;
}

// --- The independent answer -------------------------------------------------

// Offsets of the six cells that touch a hexagonal cell on this rhombus.
const int touching[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}, {1, 0}};

bool adjacent(const cell &a, const cell &b) {
    for (const auto &t : touching)
        if (b.r - a.r == t[0] && b.c - a.c == t[1])
            return true;
    return false;
}

// A stone of the side touches its home edge when it lies in column 1 (side 1)
// or row 1 (side 2), and its goal edge in column n or row n.
bool touches_home(int side, const cell &x) { return side == 1 ? x.c == 1 : x.r == 1; }
bool touches_goal(int side, int n, const cell &x) { return side == 1 ? x.c == n : x.r == n; }

// The breadth-first search of tests/support over the playing cells holding
// the side's plain code: the number of stones of the shortest chain from the
// home edge to each stone, -1 for stones that no chain reaches and for every
// other cell.
struct reference {
    int dist[BOARD_DIM][BOARD_DIM];
    int shortest = 0;  // stones in the shortest winning chain; 0 when none
};

reference reference_search(int side, int n) {
    reference ref;
    for (auto &row : ref.dist)
        for (int &d : row)
            d = -1;
    const auto dist = chain_distances(side, n, [side](int r, int c) { return board[r][c] == side; });
    for (int r = 1; r <= n; r++)
        for (int c = 1; c <= n; c++)
            ref.dist[r][c] = dist[r][c];
    for (int i = 1; i <= n; i++) {
        cell x = side == 1 ? cell{i, n} : cell{n, i};
        int d = ref.dist[x.r][x.c];
        if (d > 0 && (ref.shortest == 0 || d < ref.shortest))
            ref.shortest = d;
    }
    return ref;
}

// The goal cell that the rules pick: the frame cell beside the goal-touching
// stone with the smallest distance, the lowest row (side 1) or column (side 2)
// among equal ones.
cell expected_goal(int side, int n, const reference &ref) {
    for (int i = 1; i <= n; i++) {
        cell x = side == 1 ? cell{i, n} : cell{n, i};
        if (ref.shortest > 0 && ref.dist[x.r][x.c] == ref.shortest)
            return side == 1 ? cell{i, n + 1} : cell{n + 1, i};
    }
    return {-1, -1};
}

bool is_start_cell(int side, int n, const cell &x) {
    if (side == 1)
        return x.c == 0 && x.r >= 1 && x.r <= n + 1;
    return x.r == 0 && x.c >= 0 && x.c <= n;
}

// Checks the labels that detection left against the reference, and the
// result. Returns "" when all agree, else the first disagreement.
std::string check_detection(int side, int n, int result, const reference &ref) {
    std::ostringstream why;
    if (result != (ref.shortest > 0 ? 1 : 0)) {
        why << "side " << side << ": result " << result << ", the search finds "
            << (ref.shortest > 0 ? "a chain" : "no chain");
        return why.str();
    }
    cell goal = expected_goal(side, n, ref);
    for (int r = 0; r <= n + 1; r++)
        for (int c = 0; c <= n + 1; c++) {
            bool playing = r >= 1 && r <= n && c >= 1 && c <= n;
            int want = -1;
            if (playing)
                want = ref.dist[r][c];
            else if (is_start_cell(side, n, {r, c}))
                want = 0;
            else if (goal == cell{r, c})
                want = ref.shortest + 1;
            if (distance_map[r][c] != want) {
                why << "side " << side << ": label of " << describe({r, c}) << " is "
                    << distance_map[r][c] << ", expected " << want;
                return why.str();
            }
        }
    return "";
}

// Checks what marking changed on the board, given the board before it:
// the marked playing cells are the side's stones with distances 1..shortest,
// each touching the one before it, from the home edge to the goal edge; the
// one start cell beside the first of them is marked; nothing else changes.
std::string check_marking(int side, int n, const grid &before, const reference &ref) {
    std::ostringstream why;
    const int marked = side + 2;
    std::vector<cell> chain(ref.shortest + 1, cell{-1, -1});  // indexed by distance
    std::vector<cell> frame_changes;
    for (const cell &x : differences(before, board)) {
        bool playing = x.r >= 1 && x.r <= n && x.c >= 1 && x.c <= n;
        if (before[x.r][x.c] != side || board[x.r][x.c] != marked) {
            why << describe(x) << " went from " << before[x.r][x.c] << " to " << board[x.r][x.c];
            return why.str();
        }
        if (!playing) {
            frame_changes.push_back(x);
            continue;
        }
        int d = ref.dist[x.r][x.c];
        if (d < 1 || d > ref.shortest || chain[d].r != -1) {
            why << "marked stone " << describe(x) << " has distance " << d << " in a chain of "
                << ref.shortest;
            return why.str();
        }
        chain[d] = x;
    }
    for (int d = 1; d <= ref.shortest; d++) {
        if (chain[d].r == -1) {
            why << "no marked stone at distance " << d << " of " << ref.shortest;
            return why.str();
        }
        if (d > 1 && !adjacent(chain[d - 1], chain[d])) {
            why << "marked stones " << describe(chain[d - 1]) << " and " << describe(chain[d])
                << " do not touch";
            return why.str();
        }
    }
    if (!touches_home(side, chain[1]) || !touches_goal(side, n, chain[ref.shortest])) {
        why << "the marked chain " << describe(chain[1]) << ".." << describe(chain[ref.shortest])
            << " does not join the edges";
        return why.str();
    }
    // The start cell that the trace ends on: up-left of the first stone when
    // that is a left-edge cell, else the one beside it; straight above for side 2.
    cell first = chain[1];
    cell start = side == 1 ? cell{first.r >= 2 ? first.r - 1 : 1, 0} : cell{0, first.c};
    if (frame_changes.size() != 1 || !(frame_changes[0] == start)) {
        why << frame_changes.size() << " frame cells changed; expected only the start cell "
            << describe(start);
        return why.str();
    }
    cell goal = expected_goal(side, n, ref);
    if (board[goal.r][goal.c] != marked) {
        why << "goal cell " << describe(goal) << " holds " << board[goal.r][goal.c];
        return why.str();
    }
    return "";
}

// Detects for both sides on the loaded board, checks labels and results
// against the reference, then marks the winner's path and checks it.
std::string check_full_board(int n) {
    grid before;
    copy_grid(board, before);
    reference ref1 = reference_search(1, n);
    reference ref2 = reference_search(2, n);
    if ((ref1.shortest > 0) == (ref2.shortest > 0))
        return "the reference search gives both sides or neither a chain";

    int result1 = detect_connection(1, n);
    std::string why = check_detection(1, n, result1, ref1);
    if (!why.empty())
        return why;
    int result2 = detect_connection(2, n);
    why = check_detection(2, n, result2, ref2);
    if (!why.empty())
        return why;
    if (result1 + result2 != 1)
        return "detection answers 1 for " + std::to_string(result1 + result2) + " sides";
    if (!differences(before, board).empty())
        return "detection changed the board";

    int winner = result1 == 1 ? 1 : 2;
    const reference &ref = winner == 1 ? ref1 : ref2;
    detect_connection(winner, n);
    grid labels;
    copy_grid(distance_map, labels);
    mark_winning_path(winner, n);
    if (!differences(labels, distance_map).empty())
        return "marking changed the labels";
    return check_marking(winner, n, before, ref);
}

// --- The worked example -----------------------------------------------------

TEST(ConnectionWorkedExample, LabelsResultAndMarkedPathOnSizeFour) {
    ASSERT_NO_FATAL_FAILURE(lay_board({
        "..11",
        " 111.",
        "  1211",
        "   .2.1",
    }));
    const int labels[6][6] = {
        {-1, -1, -1, -1, -1, -1},
        {0, -1, -1, 4, 5, -1},
        {0, 1, 2, 3, -1, -1},
        {0, 1, -1, 3, 4, 5},
        {0, -1, -1, -1, 4, -1},
        {0, -1, -1, -1, -1, -1},
    };
    const int marked_board[6][6] = {
        {2, 2, 2, 2, 2, 3},
        {3, 0, 0, 1, 1, 3},
        {1, 3, 3, 3, 0, 3},
        {1, 1, 2, 1, 3, 3},
        {1, 0, 2, 0, 1, 3},
        {1, 4, 4, 4, 4, 4},
    };

    EXPECT_EQ(detect_connection(1, 4), 1);
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 6; c++)
            EXPECT_EQ(distance_map[r][c], labels[r][c]) << "label of " << describe({r, c});

    mark_winning_path(1, 4);
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 6; c++)
            EXPECT_EQ(board[r][c], marked_board[r][c]) << "board at " << describe({r, c});
    // Marking reads the labels and leaves them as they were.
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 6; c++)
            EXPECT_EQ(distance_map[r][c], labels[r][c]) << "label after marking of " << describe({r, c});
}

TEST(ConnectionWorkedExample, SizeThreeStraightChainsOfBothSides) {
    struct example {
        const char *name;
        std::vector<std::string> rows;
        int side;
        cell stones[3];  // labelled 1, 2, 3
        cell goal;       // labelled 4
        cell start;      // the start cell marked at the end of the path
    };
    const example examples[] = {
        {"side 1 across row 2", {"...", " 111", "  ..."}, 1, {{2, 1}, {2, 2}, {2, 3}}, {2, 4}, {1, 0}},
        {"side 2 down column 2", {".2.", " .2.", "  .2."}, 2, {{1, 2}, {2, 2}, {3, 2}}, {4, 2}, {0, 2}},
    };
    for (const example &e : examples) {
        SCOPED_TRACE(e.name);
        ASSERT_NO_FATAL_FAILURE(lay_board(e.rows));
        grid before;
        copy_grid(board, before);

        ASSERT_EQ(detect_connection(e.side, 3), 1);
        // Every label of the block: the three stones, the goal, the start
        // cells, and -1 everywhere else.
        for (int r = 0; r <= 4; r++)
            for (int c = 0; c <= 4; c++) {
                int want = is_start_cell(e.side, 3, {r, c}) ? 0 : -1;
                for (int k = 0; k < 3; k++)
                    if (e.stones[k] == cell{r, c})
                        want = k + 1;
                if (e.goal == cell{r, c})
                    want = 4;
                EXPECT_EQ(distance_map[r][c], want) << "label of " << describe({r, c});
            }

        mark_winning_path(e.side, 3);
        grid expected;
        copy_grid(before, expected);
        for (const cell &x : e.stones)
            expected[x.r][x.c] = e.side + 2;
        expected[e.goal.r][e.goal.c] = e.side + 2;
        expected[e.start.r][e.start.c] = e.side + 2;
        for (const cell &x : differences(expected, board))
            ADD_FAILURE() << "board at " << describe(x) << " is " << board[x.r][x.c] << ", expected "
                          << expected[x.r][x.c];
    }
}

// --- Goal choice and trace order ------------------------------------------

struct marking_case {
    const char *name;
    int side;
    std::vector<std::string> rows;
    cell goal;                // the goal cell detection labels
    int goal_label;           // stones of the shortest chain, plus one
    std::vector<cell> path;   // every cell marking writes: goal, stones, start cell
};

const marking_case marking_cases[] = {
    // Rows 2 and 3 reach column 4 with label 4 each: the lower row number wins.
    {"side 1, equal labels in column N: lowest row",
     1,
     {"....", " 1111", "  1111", "   ...."},
     {2, 5},
     5,
     {{2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 1}, {1, 0}}},
    // Columns 2 and 3 reach row 4 with label 4 each: the lower column wins.
    {"side 2, equal labels in row N: lowest column",
     2,
     {".22.", " .22.", "  .22.", "   .22."},
     {5, 2},
     5,
     {{5, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 2}}},
    // Row 1 reaches column 5 with label 7 through a detour, row 5 with 5.
    {"side 1, a later row with a smaller label beats an earlier one",
     1,
     {"22111", " 221..", "  111..", "   22222", "    11111"},
     {5, 6},
     6,
     {{5, 6}, {5, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1}, {4, 0}}},
    // The bottom-right corner belongs to the bottom edge: the goal is (N, N+1).
    {"side 1 along the last row",
     1,
     {"....", " ....", "  ....", "   1111"},
     {4, 5},
     5,
     {{4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {3, 0}}},
    // Touches the right edge all along but wins only through row N.
    {"side 2 down the last column",
     2,
     {"...2", " ...2", "  ...2", "   ...2"},
     {5, 4},
     5,
     {{5, 4}, {4, 4}, {3, 4}, {2, 4}, {1, 4}, {0, 4}}},
    // At (2, 3) both up-left (1, 2) and left (2, 2) carry 2: up-left first.
    {"trace takes up-left before left",
     1,
     {"11.", " 111", "  ..."},
     {2, 4},
     4,
     {{2, 4}, {2, 3}, {1, 2}, {1, 1}, {1, 0}}},
    // At (3, 3) both up (2, 3) and left (3, 2) carry 3: up first; at (2, 3)
    // only right (2, 4) carries 2.
    {"trace takes up before left, and right when it is the only one",
     2,
     {"2..2", " 2.22", "  .22.", "   ...2"},
     {5, 4},
     6,
     {{5, 4}, {4, 4}, {3, 3}, {2, 3}, {2, 4}, {1, 4}, {0, 4}}},
};

TEST(ConnectionMarking, GoalChoiceAndTraceOrder) {
    for (const marking_case &m : marking_cases) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(lay_board(m.rows));
        const int n = static_cast<int>(m.rows.size());
        grid before;
        copy_grid(board, before);

        ASSERT_EQ(detect_connection(m.side, n), 1) << board_text(n);
        EXPECT_EQ(distance_map[m.goal.r][m.goal.c], m.goal_label);
        // The goal cell is the only frame cell with a label above 0.
        for (int r = 0; r <= n + 1; r++)
            for (int c = 0; c <= n + 1; c++) {
                bool frame = r == 0 || c == 0 || r == n + 1 || c == n + 1;
                if (frame && !(cell{r, c} == m.goal)) {
                    EXPECT_LE(distance_map[r][c], 0) << "frame label at " << describe({r, c});
                }
            }

        mark_winning_path(m.side, n);
        grid expected;
        copy_grid(before, expected);
        for (const cell &x : m.path)
            expected[x.r][x.c] = m.side + 2;
        for (const cell &x : differences(expected, board))
            ADD_FAILURE() << "board at " << describe(x) << " is " << board[x.r][x.c] << ", expected "
                          << expected[x.r][x.c];
    }
}

// --- No connection ----------------------------------------------------------

struct no_connection_case {
    const char *name;
    int side;
    std::vector<std::string> rows;
};

const no_connection_case no_connection_cases[] = {
    {"side 1 without stones", 1, {"...", " ...", "  ..."}},
    {"side 2 without stones", 2, {"....", " ....", "  ....", "   ...."}},
    {"one side-1 stone in column N, unlinked", 1, {"....", " ...1", "  ....", "   ...."}},
    {"side-1 stones filling column N, unlinked", 1, {"...1", " ...1", "  ...1", "   ...1"}},
    {"side-2 stones filling row N, unlinked", 2, {"....", " ....", "  ....", "   2222"}},
    {"side 1 beside the opponent's winning chain", 1, {".2.", " .2.", "  .2."}},
    {"side 2 beside the opponent's winning chain", 2, {"...", " 111", "  ..."}},
    {"side 1 cut by a side-2 stone", 1, {"....", " 1121", "  ....", "   ...."}},
    {"a marked side-1 stone blocks like an empty cell", 1, {"....", " 1131", "  ....", "   ...."}},
    {"a marked side-2 stone blocks like an empty cell", 2, {".2..", " .4..", "  .2..", "   .2.."}},
};

TEST(ConnectionDetection, AnswersNoWhenNoChainJoinsTheEdges) {
    for (const no_connection_case &t : no_connection_cases) {
        SCOPED_TRACE(t.name);
        ASSERT_NO_FATAL_FAILURE(lay_board(t.rows));
        const int n = static_cast<int>(t.rows.size());
        grid before;
        copy_grid(board, before);

        EXPECT_EQ(detect_connection(t.side, n), 0) << board_text(n);
        // No goal label is written, and the labels are the reference's.
        reference ref = reference_search(t.side, n);
        EXPECT_EQ(ref.shortest, 0) << "the case itself holds a chain";
        EXPECT_EQ(check_detection(t.side, n, 0, ref), "");
        EXPECT_TRUE(differences(before, board).empty()) << "detection changed the board";
    }
}

TEST(ConnectionDetection, WithoutStonesOnlyTheStartCellsAreLabelled) {
    for (int side = 1; side <= 2; side++) {
        for (int n : {3, 4, 26}) {
            SCOPED_TRACE("side " + std::to_string(side) + ", size " + std::to_string(n));
            setup_board(n, board);
            EXPECT_EQ(detect_connection(side, n), 0);
            for (int r = 0; r <= n + 1; r++)
                for (int c = 0; c <= n + 1; c++) {
                    // Side 1 starts on the left edge, rows 1..N+1; side 2 on
                    // the top edge, columns 0..N.
                    bool start = side == 1 ? (c == 0 && r >= 1) : (r == 0 && c <= n);
                    EXPECT_EQ(distance_map[r][c], start ? 0 : -1) << describe({r, c});
                }
        }
    }
}

TEST(ConnectionDetection, TheSameBoardWithAndWithoutTheBlockingCell) {
    // A chain answers 1 with its stones plain; turning one of them into the
    // marked code, the other side's stone or an empty cell breaks it.
    struct variant {
        int side;
        int code;
        int expected;
    };
    const variant variants[] = {
        {1, 1, 1}, {1, 3, 0}, {1, 2, 0}, {1, 0, 0}, {2, 2, 1}, {2, 4, 0}, {2, 1, 0}, {2, 0, 0},
    };
    for (const variant &v : variants) {
        SCOPED_TRACE("side " + std::to_string(v.side) + " with code " + std::to_string(v.code) +
                     " in the chain");
        setup_board(5, board);
        for (int i = 1; i <= 5; i++) {
            if (v.side == 1)
                board[3][i] = 1;  // across row 3
            else
                board[i][3] = 2;  // down column 3
        }
        board[3][3] = v.code;
        EXPECT_EQ(detect_connection(v.side, 5), v.expected) << board_text(5);
    }
}

TEST(ConnectionDetection, TheOpponentsChainNeverCounts) {
    // Each board holds one full chain of one side; only that side wins, and
    // detecting twice leaves the same labels.
    const std::vector<std::string> boards[] = {
        {"2...", " 2...", "  2...", "   2..."},
        {"....", " ....", "  1111", "   ...."},
        {"1111", " 2222", "  ....", "   ...."},
    };
    const int winners[] = {2, 1, 1};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE("board " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(lay_board(boards[i]));
        const int winner = winners[i];
        EXPECT_EQ(detect_connection(3 - winner, 4), 0) << board_text(4);
        EXPECT_EQ(detect_connection(winner, 4), 1) << board_text(4);
        grid first;
        copy_grid(distance_map, first);
        EXPECT_EQ(detect_connection(winner, 4), 1);
        EXPECT_TRUE(differences(first, distance_map).empty()) << "a second detection changed the labels";
    }
}

// --- Known truth on every full small board --------------------------------

// Every board whose playing cells all hold plain stones: detection answers 1
// for exactly one side, its labels are the breadth-first distances, and the
// marked cells are a shortest chain of the winner.
TEST(ConnectionKnownTruth, EveryFullBoardOfSizesThreeAndFour) {
    for (int n : {3, 4}) {
        const int cells = n * n;
        int wins[3] = {0, 0, 0};
        for (std::uint32_t pattern = 0; pattern < (1u << cells); pattern++) {
            setup_board(n, board);
            for (int i = 0; i < cells; i++)
                board[1 + i / n][1 + i % n] = (pattern >> i) & 1u ? 2 : 1;
            std::string before_text = board_text(n);
            std::string why = check_full_board(n);
            if (!why.empty()) {
                ADD_FAILURE() << "size " << n << ": " << why << "\n" << before_text;
                break;
            }
            wins[board_text(n).find('3') != std::string::npos ? 1 : 2]++;
        }
        // Exchanging the sides and mirroring rows with columns maps the boards
        // one to one, so each side wins on exactly half of them.
        EXPECT_EQ(wins[1], wins[2]) << "size " << n;
        EXPECT_EQ(wins[1] + wins[2], 1 << cells) << "size " << n;
    }
}

// Random boards of every size, with empty cells, against the same reference;
// for N = 26 the block is the whole grid.
TEST(ConnectionKnownTruth, RandomBoardsOfEverySize) {
    std::mt19937 generator(20240611u);
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        for (int round = 0; round < 40; round++) {
            setup_board(n, board);
            // Denser boards give long winding chains; sparse ones, few wins.
            int empty_per_mille = static_cast<int>(generator() % 400);
            for (int r = 1; r <= n; r++)
                for (int c = 1; c <= n; c++) {
                    int draw = static_cast<int>(generator() % 1000);
                    board[r][c] = draw < empty_per_mille ? 0 : 1 + static_cast<int>(generator() % 2);
                }
            std::string before_text = board_text(n);
            for (int side = 1; side <= 2; side++) {
                reference ref = reference_search(side, n);
                grid before;
                copy_grid(board, before);
                int result = detect_connection(side, n);
                std::string why = check_detection(side, n, result, ref);
                if (why.empty() && result == 1) {
                    mark_winning_path(side, n);
                    why = check_marking(side, n, before, ref);
                    copy_grid(before, board);
                }
                if (!why.empty()) {
                    ADD_FAILURE() << "size " << n << ": " << why << "\n" << before_text;
                    return;
                }
            }
        }
    }
}

// --- The same labels as the sweep -------------------------------------------

// Detects for the side on the loaded board with both the game's detection and
// the sweep, each starting from the same stale labels (the game's leftovers,
// 0 and the side's code outside the block, to catch a read of them), and
// compares the answers, the whole 28 x 28 label grids and the board.
std::string compare_with_sweep(int side, int n) {
    grid stale;
    copy_grid(distance_map, stale);
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            if (r > n + 1 || c > n + 1)
                stale[r][c] = (r + c) % 2 == 0 ? 0 : side;
    grid before;
    copy_grid(board, before);

    grid swept;
    copy_grid(stale, swept);
    const int want = sweep_detect_connection(side, n, swept);
    copy_grid(stale, distance_map);
    const int got = detect_connection(side, n);

    std::ostringstream why;
    if (got != want)
        why << "side " << side << ": answer " << got << ", the sweep's " << want;
    else if (!differences(before, board).empty())
        why << "side " << side << ": detection changed the board";
    else {
        const std::vector<cell> diff = differences(swept, distance_map);
        if (!diff.empty()) {
            const cell &x = diff[0];
            why << "side " << side << ": label of " << describe(x) << " is " << distance_map[x.r][x.c]
                << ", the sweep's " << swept[x.r][x.c] << " (" << diff.size() << " labels differ)";
        }
    }
    return why.str();
}

// Both sides on the loaded board; then, for each side that wins, the board
// after marking its path (marked stones and one marked start cell), both
// sides again. Leaves the board as it found it.
std::string compare_with_sweep_before_and_after_marking(int n) {
    grid before;
    copy_grid(board, before);
    for (int side = 1; side <= 2; side++) {
        std::string why = compare_with_sweep(side, n);
        if (!why.empty())
            return why;
    }
    for (int winner = 1; winner <= 2; winner++) {
        if (detect_connection(winner, n) != 1)
            continue;
        mark_winning_path(winner, n);
        for (int side = 1; side <= 2; side++) {
            std::string why = compare_with_sweep(side, n);
            if (!why.empty()) {
                copy_grid(before, board);
                return "after marking side " + std::to_string(winner) + "'s path, " + why;
            }
        }
        copy_grid(before, board);
    }
    return "";
}

TEST(ConnectionAgainstSweep, EveryFullBoardOfSizesThreeAndFour) {
    for (int n : {3, 4}) {
        const int cells = n * n;
        for (std::uint32_t pattern = 0; pattern < (1u << cells); pattern++) {
            setup_board(n, board);
            for (int i = 0; i < cells; i++)
                board[1 + i / n][1 + i % n] = (pattern >> i) & 1u ? 2 : 1;
            std::string why = compare_with_sweep_before_and_after_marking(n);
            if (!why.empty()) {
                ADD_FAILURE() << "size " << n << ": " << why << "\n" << board_text(n);
                break;
            }
        }
    }
}

// Random boards of every size at fill levels from empty to full, with plain
// stones of both sides and, on some boards, marked stones of both.
TEST(ConnectionAgainstSweep, RandomBoardsOfEverySizeAndFill) {
    std::mt19937 generator(20250101u);
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        for (int filled_tenths = 0; filled_tenths <= 10; filled_tenths++) {
            for (int marked_per_mille : {0, 50, 300}) {
                for (int round = 0; round < 8; round++) {
                    setup_board(n, board);
                    for (int r = 1; r <= n; r++)
                        for (int c = 1; c <= n; c++) {
                            if (static_cast<int>(generator() % 10) >= filled_tenths)
                                continue;
                            const int side = 1 + static_cast<int>(generator() % 2);
                            const bool marked = static_cast<int>(generator() % 1000) < marked_per_mille;
                            board[r][c] = marked ? marked_code(side) : side;
                        }
                    std::string why = compare_with_sweep_before_and_after_marking(n);
                    if (!why.empty()) {
                        ADD_FAILURE() << "size " << n << ", " << filled_tenths << "/10 filled, "
                                      << marked_per_mille << "/1000 marked: " << why << "\n"
                                      << board_text(n);
                        return;
                    }
                }
            }
        }
    }
}

// The longest chains: a side snakes through every other line between the
// other side's walls, turning through one opening per wall line, at the far
// end and the near end by turns, so that its labels climb to about N * N / 2.
// It joins its goal edge when its last line runs towards it; on the other
// boards the labels are compared all the same.
void load_serpentine(int side, int n) {
    setup_board(n, board);
    // Laid out for side 1 in (row, column); side 2 takes the same picture
    // mirrored, rows and columns exchanged.
    int code[BOARD_DIM][BOARD_DIM] = {};
    for (int line = 1; line <= n; line++)
        for (int pos = 1; pos <= n; pos++)
            code[line][pos] = 2;
    for (const auto &[line, pos] : serpentine_cells(n))
        code[line][pos] = 1;
    for (int line = 1; line <= n; line++)
        for (int pos = 1; pos <= n; pos++) {
            const int x = code[line][pos];
            if (side == 1)
                board[line][pos] = x;
            else
                board[pos][line] = 3 - x;
        }
}

TEST(ConnectionAgainstSweep, SerpentinesOfEverySize) {
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++)
        for (int side = 1; side <= 2; side++) {
            load_serpentine(side, n);
            std::string why = compare_with_sweep_before_and_after_marking(n);
            if (!why.empty())
                ADD_FAILURE() << "size " << n << ", side " << side << "'s serpentine: " << why << "\n"
                              << board_text(n);
        }
}

// The serpentine really is one long chain: on the largest board it wins with
// 314 stones, the bench's figure; each of the twelve turns cuts one corner.
TEST(ConnectionAgainstSweep, TheLargestSerpentineWinsWith314Stones) {
    for (int side = 1; side <= 2; side++) {
        SCOPED_TRACE("side " + std::to_string(side));
        load_serpentine(side, MAX_SIZE);
        ASSERT_EQ(detect_connection(side, MAX_SIZE), 1);
        const cell goal = side == 1 ? cell{MAX_SIZE - 1, MAX_SIZE + 1} : cell{MAX_SIZE + 1, MAX_SIZE - 1};
        EXPECT_EQ(distance_map[goal.r][goal.c], 315);
        mark_winning_path(side, MAX_SIZE);
        int marked = 0;
        int plain = 0;
        for (int r = 1; r <= MAX_SIZE; r++)
            for (int c = 1; c <= MAX_SIZE; c++) {
                marked += board[r][c] == marked_code(side);
                plain += board[r][c] == side;
            }
        EXPECT_EQ(marked, 314);
        EXPECT_EQ(plain, 12);
    }
}

// Cells beyond row and column N+1 are set up to mislead: board cells holding
// the side's code, labels of 0. Detection and marking must neither read nor
// write them.
TEST(ConnectionDetection, StaysInsideItsBlock) {
    for (int n : {3, 10, 25}) {
        for (int side = 1; side <= 2; side++) {
            SCOPED_TRACE("size " + std::to_string(n) + ", side " + std::to_string(side));
            for (auto &row : board)
                for (int &code : row)
                    code = side;
            for (auto &row : distance_map)
                for (int &label : row)
                    label = 0;
            setup_board(n, board);
            // A chain that ends one cell short of the goal edge.
            for (int i = 1; i < n; i++) {
                if (side == 1)
                    board[n][i] = 1;
                else
                    board[i][n] = 2;
            }
            grid board_before;
            copy_grid(board, board_before);
            EXPECT_EQ(detect_connection(side, n), 0);
            // Completing the chain makes it win, and marking follows it back.
            if (side == 1)
                board[n][n] = 1;
            else
                board[n][n] = 2;
            ASSERT_EQ(detect_connection(side, n), 1);
            mark_winning_path(side, n);
            for (int r = 0; r < BOARD_DIM; r++)
                for (int c = 0; c < BOARD_DIM; c++) {
                    if (r <= n + 1 && c <= n + 1)
                        continue;
                    EXPECT_EQ(board[r][c], side) << "board outside the block at " << describe({r, c});
                    EXPECT_EQ(distance_map[r][c], 0) << "label outside the block at " << describe({r, c});
                }
        }
    }
}

// N = 26 fills the grid: the chains along the last row and down the last
// column run through the grid's last row and column.
TEST(ConnectionDetection, LargestBoardChainsAlongTheGridsEdges) {
    const int n = MAX_SIZE;
    for (int side = 1; side <= 2; side++) {
        SCOPED_TRACE("side " + std::to_string(side));
        setup_board(n, board);
        for (int i = 1; i <= n; i++) {
            if (side == 1)
                board[n][i] = 1;
            else
                board[i][n] = 2;
        }
        grid before;
        copy_grid(board, before);
        ASSERT_EQ(detect_connection(side, n), 1);
        cell goal = side == 1 ? cell{n, n + 1} : cell{n + 1, n};
        EXPECT_EQ(distance_map[goal.r][goal.c], n + 1);
        EXPECT_EQ(distance_map[n + 1][n + 1], -1) << "the bottom-right corner is never a goal";
        mark_winning_path(side, n);
        grid expected;
        copy_grid(before, expected);
        for (int i = 1; i <= n; i++) {
            if (side == 1)
                expected[n][i] = 3;
            else
                expected[i][n] = 4;
        }
        if (side == 1)
            expected[n - 1][0] = 3;  // up-left of (N, 1)
        else
            expected[0][n] = 4;      // above (1, N)
        for (const cell &x : differences(expected, board))
            ADD_FAILURE() << "board at " << describe(x) << " is " << board[x.r][x.c] << ", expected "
                          << expected[x.r][x.c];
    }
}

}  // namespace
