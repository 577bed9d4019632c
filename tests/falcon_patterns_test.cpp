// falcon's pattern knowledge: the twelve cells read around a cell (its
// neighbours, its bridge cells, the edges and what lies beyond them), the
// symmetries under which a code keeps its class, the learned table, and the
// priors the tree gives new children from it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "falcon/board.h"
#include "falcon/patterns.h"
#include "falcon/search.h"
#include "tests/support/board_text.h"

namespace {

// The search's board of rows ('.', 'O' side 1, 'X' side 2).
fast_board board_of_rows(const std::vector<std::string> &rows) {
    std::vector<int> cells;
    std::string error;
    fast_board b;
    fast_setup(&b, static_cast<int>(rows.size()));
    EXPECT_TRUE(read_board_rows(rows, &cells, &error)) << error;
    const int n = b.size;
    for (int i = 0; i < n * n && i < static_cast<int>(cells.size()); i++)
        b.cell[fast_cell(&b, i % n + 1, i / n + 1)] = static_cast<unsigned char>(cells[static_cast<std::size_t>(i)]);
    return b;
}

// A code from its twelve digits, cell 0 first.
int code_of_digits(const char *digits) {
    int code = 0;
    int weight = 1;
    for (int k = 0; k < PATTERN_CELLS; k++, weight *= 3)
        code += (digits[k] - '0') * weight;
    return code;
}

TEST(FalconPatterns, CodeReadsNeighboursBridgeCellsEdgesAndBeyond) {
    struct code_case {
        const char *what;
        std::vector<std::string> rows;
        int row, col, side;
        const char *digits;  // neighbours 0..5 clockwise from up-left, then bridge cells 0..5
    };
    const std::vector<code_case> cases = {
        {"stones around the centre, side 1",
         {". O . . .", ". O . . .", ". . . X .", ". X . . .", ". . . . ."}, 3, 3, 1, "102000100020"},
        {"the same seen by side 2",
         {". O . . .", ". O . . .", ". . . X .", ". X . . .", ". . . . ."}, 3, 3, 2, "201000200010"},
        {"top-left corner: the frame's corner and what lies beyond both edges count as empty",
         {". . .", ". . .", ". . ."}, 1, 1, 1, "020001020010"},
        {"bottom-right corner for side 2: its own bottom edge, the other side's right edge",
         {". . .", ". . .", ". . ."}, 3, 3, 2, "002010020010"},
        {"beyond the left edge lies side 1's edge",
         {". . .", ". . .", ". . ."}, 2, 1, 2, "200002000122"},
    };
    for (const code_case &k : cases) {
        SCOPED_TRACE(k.what);
        const fast_board b = board_of_rows(k.rows);
        EXPECT_EQ(pattern_code(&b, fast_cell(&b, k.col, k.row), k.side), code_of_digits(k.digits));
    }
}

// The half turn, and the reflection in the long diagonal with the colours
// and the side to move swapped, keep the game; the code of a cell's image
// must be the code's image under the same symmetry. Random positions of
// several sizes, every empty cell, both sides.
TEST(FalconPatterns, SymmetricPositionsGiveTheTransformedCode) {
    std::mt19937 gen(17);
    int checked = 0;
    for (int n = 3; n <= 9; n++)
        for (int round = 0; round < 20; round++) {
            fast_board b, turned, mirrored;
            fast_setup(&b, n);
            fast_setup(&turned, n);
            fast_setup(&mirrored, n);
            for (int r = 1; r <= n; r++)
                for (int c = 1; c <= n; c++) {
                    const unsigned char v = static_cast<unsigned char>(gen() % 3);
                    b.cell[fast_cell(&b, c, r)] = v;
                    turned.cell[fast_cell(&turned, n + 1 - c, n + 1 - r)] = v;
                    mirrored.cell[fast_cell(&mirrored, r, c)] = static_cast<unsigned char>(v == 0 ? 0 : 3 - v);
                }
            for (int r = 1; r <= n; r++)
                for (int c = 1; c <= n; c++) {
                    const int cell = fast_cell(&b, c, r);
                    if (b.cell[cell] != FAST_EMPTY)
                        continue;
                    for (int side = 1; side <= 2; side++) {
                        SCOPED_TRACE("size " + std::to_string(n) + " row " + std::to_string(r) + " column " +
                                     std::to_string(c) + " side " + std::to_string(side));
                        const int code = pattern_code(&b, cell, side);
                        EXPECT_EQ(pattern_code(&turned, fast_cell(&turned, n + 1 - c, n + 1 - r), side),
                                  pattern_transform(code, 1));
                        EXPECT_EQ(pattern_code(&mirrored, fast_cell(&mirrored, r, c), 3 - side),
                                  pattern_transform(code, 2));
                        EXPECT_EQ(pattern_class(code), pattern_class(pattern_transform(code, 3)));
                        checked++;
                    }
                }
        }
    EXPECT_GT(checked, 1000);
}

TEST(FalconPatterns, SymmetriesFormTheirGroupAndAClassIsItsSmallestCode) {
    std::mt19937 gen(5);
    for (int i = 0; i < 2000; i++) {
        const int code = static_cast<int>(gen() % PATTERN_CODES);
        for (int s = 0; s < 4; s++)
            EXPECT_EQ(pattern_transform(pattern_transform(code, s), s), code) << code << " symmetry " << s;
        EXPECT_EQ(pattern_transform(pattern_transform(code, 1), 2), pattern_transform(code, 3)) << code;
        const int cls = pattern_class(code);
        EXPECT_LE(cls, code);
        EXPECT_EQ(pattern_class(cls), cls);
        for (int s = 0; s < 4; s++)
            EXPECT_EQ(pattern_class(pattern_transform(code, s)), cls) << code;
    }
}

TEST(FalconPatterns, WhereACellLiesFromTheLastStone) {
    fast_board b;
    fast_setup(&b, 7);
    const int stone = fast_cell(&b, 4, 4);
    struct near_case {
        int row, col, kind;
    };
    const std::vector<near_case> cases = {
        {3, 3, PATTERN_NEAR_TOUCH},  {3, 4, PATTERN_NEAR_TOUCH},  {4, 5, PATTERN_NEAR_TOUCH},
        {5, 5, PATTERN_NEAR_TOUCH},  {5, 4, PATTERN_NEAR_TOUCH},  {4, 3, PATTERN_NEAR_TOUCH},
        {2, 3, PATTERN_NEAR_BRIDGE}, {3, 5, PATTERN_NEAR_BRIDGE}, {5, 6, PATTERN_NEAR_BRIDGE},
        {6, 5, PATTERN_NEAR_BRIDGE}, {5, 3, PATTERN_NEAR_BRIDGE}, {3, 2, PATTERN_NEAR_BRIDGE},
        {5, 2, PATTERN_NEAR_NONE},   {2, 4, PATTERN_NEAR_NONE},   {4, 6, PATTERN_NEAR_NONE},
        {6, 6, PATTERN_NEAR_NONE},   {2, 2, PATTERN_NEAR_NONE},
    };
    for (const near_case &k : cases)
        EXPECT_EQ(pattern_near(&b, fast_cell(&b, k.col, k.row), stone), k.kind) << k.row << "," << k.col;
    EXPECT_EQ(pattern_near(&b, fast_cell(&b, 3, 3), -1), PATTERN_NEAR_NONE);
}

// The nearer line of each pair of edges, the side's own pair first: side 1
// owns the left and right edges, side 2 the top and bottom ones.
TEST(FalconPatterns, HowFarACellLiesFromTheEdges) {
    struct edge_case {
        int size, row, col, side, own, other;
    };
    const std::vector<edge_case> cases = {
        {11, 1, 1, 1, 1, 1},   {11, 1, 1, 2, 1, 1},  {11, 2, 6, 1, 5, 2},  {11, 2, 6, 2, 2, 5},
        {11, 6, 11, 1, 1, 5},  {11, 11, 3, 2, 1, 3}, {11, 6, 6, 1, 5, 5},  {3, 2, 2, 1, 2, 2},
        {26, 13, 14, 2, 5, 5}, {26, 4, 23, 1, 4, 4}, {26, 4, 22, 2, 4, 5},
    };
    for (const edge_case &k : cases) {
        fast_board b;
        fast_setup(&b, k.size);
        EXPECT_EQ(pattern_edge(&b, fast_cell(&b, k.col, k.row), k.side), (k.own - 1) * 5 + k.other - 1)
            << "size " << k.size << " row " << k.row << " column " << k.col << " side " << k.side;
    }
}

// The generated table lists classes only (a code that is not its class
// would never be looked up as itself), each once, with usable weights.
TEST(FalconPatterns, TheLearnedTableListsEachClassOnceWithAPositiveWeight) {
    ASSERT_GT(pattern_weight_count, 0);
    int previous = -1;
    for (int i = 0; i < pattern_weight_count; i++) {
        const pattern_weight_entry &e = pattern_weight_table[i];
        EXPECT_EQ(pattern_class(e.code), e.code) << "entry " << i;
        EXPECT_GT(e.code, previous) << "entry " << i;
        EXPECT_TRUE(std::isfinite(e.weight) && e.weight > 0) << "entry " << i;
        previous = e.code;
    }
    for (int k = 0; k < PATTERN_NEAR_KINDS; k++) {
        EXPECT_TRUE(std::isfinite(pattern_near_weight[k]) && pattern_near_weight[k] > 0) << k;
        EXPECT_TRUE(std::isfinite(pattern_own_near_weight[k]) && pattern_own_near_weight[k] > 0) << k;
    }
    for (int k = 0; k < PATTERN_EDGE_KINDS; k++)
        EXPECT_TRUE(std::isfinite(pattern_edge_weight[k]) && pattern_edge_weight[k] > 0) << k;
}

// Every class of the table gives its weight to each of its codes, and a
// cell's weight is its code's times the weights of where it lies from the
// last stones and from the edges.
TEST(FalconPatterns, EveryCodeOfAListedClassWeighsTheClassWeight) {
    ASSERT_GT(pattern_weight_count, 0);
    fast_board b;
    fast_setup(&b, 5);
    const int cell = fast_cell(&b, 3, 3);
    std::mt19937 gen(3);
    // Positions whose centre cell has a listed class, found by drawing.
    int found = 0;
    for (int round = 0; round < 20000 && found < 50; round++) {
        for (int r = 1; r <= 5; r++)
            for (int c = 1; c <= 5; c++)
                b.cell[fast_cell(&b, c, r)] = static_cast<unsigned char>(gen() % 3);
        b.cell[cell] = FAST_EMPTY;
        const int side = 1 + static_cast<int>(gen() % 2);
        const int cls = pattern_class(pattern_code(&b, cell, side));
        int at = -1;
        for (int i = 0; i < pattern_weight_count; i++)
            if (pattern_weight_table[i].code == cls)
                at = i;
        if (at < 0)
            continue;
        found++;
        const double expected = pattern_weight_table[at].weight * pattern_near_weight[PATTERN_NEAR_TOUCH] *
                                pattern_own_near_weight[PATTERN_NEAR_BRIDGE] *
                                pattern_edge_weight[pattern_edge(&b, cell, side)];
        EXPECT_NEAR(pattern_weight(&b, cell, side, fast_cell(&b, 3, 2), fast_cell(&b, 5, 4)), expected,
                    1e-6 * expected);
    }
    EXPECT_GT(found, 0);
}

// Whether the children of node carry their shares of the weights of side's
// moves on b after the other side's last and the side's own_last stones.
void expect_shares(const tree_node *node, const fast_board &b, int side, int last, int own_last, bool use) {
    double total = 0;
    for (int c = 0; c < node->child_count; c++)
        total += pattern_weight(&b, search_arena[node->first_child + c].move, side, last, own_last);
    long sum = 0;
    for (int c = 0; c < node->child_count; c++) {
        const tree_node *child = &search_arena[node->first_child + c];
        const double share = pattern_weight(&b, child->move, side, last, own_last) / total * 65535.0;
        if (use) {
            EXPECT_NEAR(child->prior, share, 1.0) << "child " << c;
        } else {
            EXPECT_EQ(child->prior, 0) << "child " << c;
        }
        sum += child->prior;
    }
    if (use) {
        EXPECT_NEAR(sum, 65535, node->child_count);
    }
}

// The tree's new children carry their shares of the weights of the position
// they were born in: the side to move's view, the last stone of the other
// side, below the root's children the side's own last stone too, summing to
// the whole.
TEST(FalconPatterns, NewChildrenCarryTheirSharesOfTheWeights) {
    const fast_board b = board_of_rows({
        ". . . . . . .",
        ". . . . X . .",
        ". . O . . . .",
        ". . . X . . .",
        ". . . . O . .",
        ". . X . . . .",
        ". . . . . . .",
    });
    const int last = fast_cell(&b, 4, 4);  // side 2's stone, side 1 to move
    search_limits limits{};
    limits.playouts = 400;
    limits.threads = 1;
    limits.seed = 9;
    falcon_config.search.use_knowledge = 0;  // the root as given, not filled in
    for (int use = 0; use <= 1; use++) {
        SCOPED_TRACE(use ? "with the patterns" : "without them");
        falcon_config.search.use_patterns = use;
        reset_search();
        run_search(&falcon_config.search, &b, 1, last, limits);
        const tree_node *root = &search_arena[search_tree_root(0)];
        ASSERT_GT(root->child_count, 1);
        {
            SCOPED_TRACE("the root's children");
            expect_shares(root, b, 1, last, -1, use != 0);
        }
        // A grandchild that grew children of its own: side 1 to move again
        // after its own stone and side 2's answer.
        int grown = 0;
        for (int c = 0; c < root->child_count && grown < 5; c++) {
            const tree_node *child = &search_arena[root->first_child + c];
            for (int g = 0; g < child->child_count && grown < 5; g++) {
                const tree_node *grandchild = &search_arena[child->first_child + g];
                if (grandchild->child_count < 2)
                    continue;
                SCOPED_TRACE("a grandchild's children");
                fast_board after = b;
                after.cell[child->move] = 1;
                after.cell[grandchild->move] = 2;
                expect_shares(grandchild, after, 1, grandchild->move, child->move, use != 0);
                grown++;
            }
        }
        EXPECT_GT(grown, 0);
    }
    reset_search();
}

// Progressive widening: a child of the root with share p is selected only
// once the root's visits N satisfy p * (N + 1) >= falcon_config.search.widening, so over a
// budget of B playouts the children with p * B below it get no visit, while
// the search still spreads over the children above it.
TEST(FalconPatterns, WideningKeepsChildrenWithSmallPriorsOutUntilTheirTurn) {
    fast_board b;
    fast_setup(&b, 9);
    b.cell[fast_cell(&b, 5, 5)] = 2;
    b.cell[fast_cell(&b, 4, 6)] = 1;
    const int last = fast_cell(&b, 5, 5);
    search_limits limits{};
    limits.playouts = 600;
    limits.threads = 1;
    limits.seed = 4;
    falcon_config.search.use_knowledge = 0;  // no child left out by the analysis
    falcon_config.search.widening = 8;
    reset_search();
    run_search(&falcon_config.search, &b, 1, last, limits);
    const tree_node *root = &search_arena[search_tree_root(0)];
    ASSERT_GT(root->child_count, 10);
    int kept_out = 0;
    int visited = 0;
    for (int c = 0; c < root->child_count; c++) {
        const tree_node *child = &search_arena[root->first_child + c];
        const double share = child->prior / 65535.0;
        if (share * (root->visits + 1.0) < falcon_config.search.widening) {
            kept_out++;
            EXPECT_EQ(child->visits, 0u) << "child " << c << " with share " << share;
        } else {
            visited += child->visits > 0;
        }
    }
    EXPECT_GT(kept_out, 0);
    EXPECT_GT(visited, 3);
    reset_search();
}

}  // namespace
