// falcon's network (falcon/network.h): the program's inference with its
// built-in weights against PyTorch's outputs on the same weights
// (tests/data/network_reference.txt, written by train/export.py with the
// weights), and Hex's symmetry: side 2 to move is side 1 to move on the
// transposed board with the colours exchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "falcon/network.h"

namespace {

struct reference_position {
    int size = 0;
    int to_move = 0;
    std::vector<std::string> rows;
    double value = 0;
    std::vector<double> policy;  // row-major, N x N
};

std::vector<reference_position> read_reference() {
    std::vector<reference_position> out;
    std::ifstream in(HEXGAME_NETWORK_REFERENCE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream head(line);
        std::string word;
        reference_position p;
        head >> word >> p.size >> p.to_move;
        if (word != "position")
            break;  // a malformed file: the count check below fails
        for (int r = 0; r < p.size && std::getline(in, line); r++)
            p.rows.push_back(line);
        std::getline(in, line);
        std::istringstream value(line);
        value >> word >> p.value;
        std::getline(in, line);  // "policy"
        for (int r = 0; r < p.size; r++)
            for (int c = 0; c < p.size; c++) {
                double x = -1;
                in >> x;
                p.policy.push_back(x);
            }
        std::getline(in, line);  // the rest of the last row
        out.push_back(p);
    }
    return out;
}

void set_board(fast_board *b, const reference_position &p) {
    fast_setup(b, p.size);
    for (int r = 0; r < p.size; r++)
        for (int c = 0; c < p.size; c++) {
            const char x = p.rows[r][c];
            b->cell[fast_cell(b, c + 1, r + 1)] = x == '1' ? 1 : x == '2' ? 2 : FAST_EMPTY;
        }
}

network_scratch scratch;
network_output first;
network_output second;

TEST(FalconNetwork, MatchesPyTorchOnTheReferencePositions) {
    const std::vector<reference_position> positions = read_reference();
    // Every position the exporter writes was read, with its sizes and sides.
    ASSERT_EQ(positions.size(), 26u);
    std::set<std::pair<int, int>> seen;
    for (const reference_position &p : positions) {
        SCOPED_TRACE("size " + std::to_string(p.size) + ", side " + std::to_string(p.to_move) + " to move");
        ASSERT_EQ(p.rows.size(), static_cast<size_t>(p.size));
        seen.insert({p.size, p.to_move});
        fast_board b;
        set_board(&b, p);
        network_evaluate(falcon_network_weights, &b, p.to_move, &scratch, &first);
        EXPECT_NEAR(first.value, p.value, 1e-4);
        double worst = 0;
        for (int r = 0; r < p.size; r++)
            for (int c = 0; c < p.size; c++) {
                const double got = first.policy[fast_cell(&b, c + 1, r + 1)];
                const double want = p.policy[r * p.size + c];
                const double gap = got > want ? got - want : want - got;
                worst = gap > worst ? gap : worst;
            }
        EXPECT_LT(worst, 1e-4);
        // Nothing outside the board's cells.
        for (int cell = 0; cell < FAST_CELLS; cell++) {
            const int row = cell / b.stride;
            const int col = cell % b.stride;
            if (row < 1 || row > p.size || col < 1 || col > p.size) {
                ASSERT_EQ(first.policy[cell], 0.0f) << "cell " << cell;
            }
        }
    }
    for (int size : {3, 26})
        for (int side : {1, 2})
            EXPECT_TRUE(seen.count({size, side})) << size << " x " << size << ", side " << side;
}

// A fresh scratch and a used one give the same answer: what a larger board
// left behind in the scratch does not leak into a smaller one.
TEST(FalconNetwork, AnEvaluationDoesNotDependOnTheLastOne) {
    const std::vector<reference_position> positions = read_reference();
    ASSERT_FALSE(positions.empty());
    static network_scratch fresh;
    for (const reference_position &p : positions) {
        SCOPED_TRACE("size " + std::to_string(p.size) + ", side " + std::to_string(p.to_move) + " to move");
        fast_board b;
        set_board(&b, p);
        std::memset(&fresh, 0, sizeof fresh);
        network_evaluate(falcon_network_weights, &b, p.to_move, &fresh, &first);
        // scratch last held a 26 x 26 evaluation.
        fast_board large;
        fast_setup(&large, MAX_SIZE);
        large.cell[fast_cell(&large, 5, 7)] = 1;
        network_evaluate(falcon_network_weights, &large, 2, &scratch, &second);
        network_evaluate(falcon_network_weights, &b, p.to_move, &scratch, &second);
        EXPECT_EQ(first.value, second.value);
        for (int cell = 0; cell < FAST_CELLS; cell++)
            ASSERT_EQ(first.policy[cell], second.policy[cell]) << "cell " << cell;
    }
}

// Side 2 to move on a board is, exactly, side 1 to move on the board
// transposed with the colours exchanged: the same value and the same prior
// on the transposed cell. Boards of every size with stones drawn from a seed.
TEST(FalconNetwork, SideTwoIsTheTransposedSideOne) {
    std::uint64_t rng = rng_seeded(7);
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        SCOPED_TRACE("size " + std::to_string(n));
        fast_board b;
        fast_board t;
        fast_setup(&b, n);
        fast_setup(&t, n);
        const int stones = static_cast<int>(rng_below(&rng, static_cast<unsigned>(n * n / 2 + 1)));
        for (int k = 0; k < stones; k++) {
            const int col = 1 + static_cast<int>(rng_below(&rng, n));
            const int row = 1 + static_cast<int>(rng_below(&rng, n));
            const int cell = fast_cell(&b, col, row);
            if (b.cell[cell] != FAST_EMPTY)
                continue;
            const unsigned char side = static_cast<unsigned char>(1 + k % 2);
            b.cell[cell] = side;
            t.cell[fast_cell(&t, row, col)] = static_cast<unsigned char>(3 - side);
        }
        network_evaluate(falcon_network_weights, &b, 2, &scratch, &first);
        network_evaluate(falcon_network_weights, &t, 1, &scratch, &second);
        EXPECT_EQ(first.value, second.value);
        float total = 0;
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                ASSERT_EQ(first.policy[fast_cell(&b, col, row)], second.policy[fast_cell(&t, row, col)])
                    << "column " << col << ", row " << row;
                total += first.policy[fast_cell(&b, col, row)];
            }
        EXPECT_NEAR(total, 1.0f, 1e-4);
    }
}

}  // namespace
