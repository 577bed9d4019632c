// The board model: the edge frame that setup_board writes, the block filler,
// and the operations through which the seats read cells and place stones.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/board.h"
#include "tests/support/board_rules.h"
#include "tests/support/board_text.h"

namespace {

// board_size before anything in this process could change it. The globals are
// shared by every test of the binary, so the start value is taken during
// static initialisation, before any test runs.
const int size_before_any_test = get_size();

void fill_all(grid_row *grid, int value) {
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            grid[r][c] = value;
}

// What the grid holds before each set-up here: a value no step of the set-up
// writes, so that a cell it should have left alone shows.
constexpr int untouched = 77;

std::vector<int> snapshot() {
    return std::vector<int>(&board[0][0], &board[0][0] + BOARD_DIM * BOARD_DIM);
}

}  // namespace

// Every size's block holds the frame of tests/support/board_rules.h and the
// rest of the grid keeps what it held; the smallest and the largest board are
// also written out here, independently of frame_code.
TEST(BoardFrame, EverySizeFramesItsBlockAndLeavesTheRestAlone) {
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        SCOPED_TRACE("size " + std::to_string(n));
        fresh_board(n, untouched);
        int wrong = 0;
        for (int r = 0; r < BOARD_DIM && wrong <= 5; r++)
            for (int c = 0; c < BOARD_DIM && wrong <= 5; c++) {
                bool in_block = r <= n + 1 && c <= n + 1;
                int want = in_block ? frame_code(n, r, c) : untouched;
                if (board[r][c] != want) {
                    ADD_FAILURE() << "row " << r << ", column " << c << " holds " << board[r][c]
                                  << ", expected " << want;
                    wrong++;
                }
            }
    }

    {
        SCOPED_TRACE("size 3 as a table");
        fresh_board(3, untouched);
        const int expected[5][5] = {
            {2, 2, 2, 2, 3},
            {1, 0, 0, 0, 3},
            {1, 0, 0, 0, 3},
            {1, 0, 0, 0, 3},
            {1, 4, 4, 4, 4},
        };
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 5; c++)
                EXPECT_EQ(board[r][c], expected[r][c]) << "row " << r << ", column " << c;
        // The pinwheel's corners, each edge owning one (implied by the table;
        // kept as the statement of the rule).
        EXPECT_EQ(board[0][0], 2);
        EXPECT_EQ(board[0][4], 3);
        EXPECT_EQ(board[4][0], 1);
        EXPECT_EQ(board[4][4], 4);
    }

    {
        // The largest board's block is the whole grid (its every cell checked
        // against frame_code above): row 27 is the bottom edge and column 27
        // the right edge.
        SCOPED_TRACE("size 26 fills the whole grid");
        fresh_board(26, untouched);
        for (int c = 1; c <= 27; c++)
            EXPECT_EQ(board[27][c], 4) << "bottom edge, column " << c;
        EXPECT_EQ(board[27][0], 1);
        for (int r = 0; r <= 26; r++)
            EXPECT_EQ(board[r][27], 3) << "right edge, row " << r;
        EXPECT_EQ(board[0][0], 2);
        EXPECT_EQ(board[0][27], 3);
        EXPECT_EQ(board[27][0], 1);
        EXPECT_EQ(board[27][27], 4);
    }
}

TEST(BoardFrame, SetUpEmptiesStonesOfAnEarlierBoard) {
    fresh_board(5, untouched);
    board[2][3] = 1;
    board[4][4] = 4;
    board[5][1] = 3;
    setup_board(5, board);
    for (int r = 0; r <= 6; r++)
        for (int c = 0; c <= 6; c++)
            EXPECT_EQ(board[r][c], frame_code(5, r, c)) << "row " << r << ", column " << c;
}

TEST(BoardFrame, SetUpDoesNotTouchTheSize) {
    board_size = 10;
    setup_board(4, board);
    EXPECT_EQ(board_size, 10);
    EXPECT_EQ(get_size(), 10);
}

TEST(BoardSize, IsTenBeforeTheSizeIsSettled) {
    EXPECT_EQ(size_before_any_test, 10);
}

TEST(BoardSize, ReportsTheSettledSize) {
    for (int n : {3, 17, 26}) {
        board_size = n;
        EXPECT_EQ(get_size(), n);
    }
}

TEST(BoardSides, OpponentOfEachSide) {
    EXPECT_EQ(opponent_of(1), 2);
    EXPECT_EQ(opponent_of(2), 1);
}

TEST(BoardCells, NothingOutsideThePlayingAreaCanBeRead) {
    const int n = 5;
    fresh_board(n, untouched);
    struct probe {
        int col, row;
        const char *what;
    };
    const probe probes[] = {
        {0, 3, "left edge"},
        {n + 1, 3, "right edge"},
        {3, 0, "top edge"},
        {3, n + 1, "bottom edge"},
        {0, 0, "top-left corner"},
        {n + 1, n + 1, "bottom-right corner"},
        {0, n + 1, "bottom-left corner"},
        {n + 1, 0, "top-right corner"},
        {n + 2, 3, "beyond the frame, right"},
        {3, n + 2, "beyond the frame, below"},
        {27, 27, "last cell of the grid"},
        {-1, 3, "negative column"},
        {3, -1, "negative row"},
        {-1, -1, "both negative"},
        {INT_MIN, 1, "most negative column"},
        {1, INT_MIN, "most negative row"},
        {INT_MAX, 1, "largest column"},
        {1, INT_MAX, "largest row"},
    };
    for (const probe &p : probes) {
        for (int side : {1, 2, 0, 3, -7}) {
            SCOPED_TRACE(std::string(p.what) + ", side " + std::to_string(side));
            EXPECT_EQ(get_cell(side, p.col, p.row), -1);
        }
    }
    // The frame cells still hold their codes; only reading them is closed.
    EXPECT_EQ(board[3][0], 1);
    EXPECT_EQ(board[3][n + 1], 3);
    EXPECT_EQ(board[0][3], 2);
    EXPECT_EQ(board[n + 1][3], 4);
}

TEST(BoardCells, ReadsFollowTheSettledSizeNotTheGrid) {
    // With size 3 the grid's cells of a larger board are outside the area,
    // even when they hold stones.
    fresh_board(3, untouched);
    board[4][2] = 1;  // bottom edge of size 3, column 2
    board[2][4] = 2;  // right edge of size 3, row 2
    EXPECT_EQ(get_cell(1, 2, 4), -1);
    EXPECT_EQ(get_cell(1, 4, 2), -1);
    EXPECT_EQ(get_cell(1, 3, 3), 0);
    EXPECT_EQ(get_cell(1, 1, 1), 0);
}

TEST(BoardCells, MarkedStonesReadAsPlainAndTheSideNeverMatters) {
    fresh_board(5, untouched);
    struct stone {
        int col, row, code, reads;
    };
    const stone stones[] = {
        {1, 1, 0, 0},  // empty
        {2, 1, 1, 1},  // side 1
        {3, 2, 2, 2},  // side 2
        {4, 3, 3, 1},  // marked side 1 reads as 1
        {5, 5, 4, 2},  // marked side 2 reads as 2
    };
    for (const stone &s : stones)
        board[s.row][s.col] = s.code;
    for (const stone &s : stones)
        for (int side : {1, 2, 0, 3, 4, 99, -1}) {
            SCOPED_TRACE("code " + std::to_string(s.code) + ", side " + std::to_string(side));
            EXPECT_EQ(get_cell(side, s.col, s.row), s.reads);
        }
}

TEST(BoardCells, CornersOfThePlayingAreaAreReadable) {
    const int n = 26;
    fresh_board(n, untouched);
    board[1][1] = 1;
    board[1][n] = 2;
    board[n][1] = 3;
    board[n][n] = 4;
    EXPECT_EQ(get_cell(2, 1, 1), 1);
    EXPECT_EQ(get_cell(2, n, 1), 2);
    EXPECT_EQ(get_cell(2, 1, n), 1);
    EXPECT_EQ(get_cell(2, n, n), 2);
}

TEST(BoardPlacement, RefusalsLeaveTheBoardAndStillRecordTheCell) {
    const int n = 5;
    struct attempt {
        int side, col, row;
        const char *what;
    };
    const attempt attempts[] = {
        {1, 2, 2, "a stone of side 1"},
        {2, 2, 2, "a stone of side 1, by side 2"},
        {1, 3, 3, "a stone of side 2"},
        {2, 4, 4, "a marked stone of side 1"},
        {1, 5, 5, "a marked stone of side 2"},
        {2, 5, 5, "a marked stone of side 2, by side 2"},
        {1, 0, 0, "the top-left corner"},
        {2, n + 1, 5, "the right edge"},
        {1, 0, 3, "the left edge"},
        {2, 3, 0, "the top edge"},
        {1, 3, n + 1, "the bottom edge"},
        {1, n + 2, 1, "beyond the frame"},
        {1, -1, 1, "a negative column"},
        {2, 1, -4, "a negative row"},
        {1, INT_MIN, INT_MAX, "the extreme numbers"},
    };
    for (const attempt &a : attempts) {
        SCOPED_TRACE(a.what);
        fresh_board(n, untouched);
        board[2][2] = 1;
        board[3][3] = 2;
        board[4][4] = 3;
        board[5][5] = 4;
        const std::vector<int> before = snapshot();
        last_col = 123;
        last_row = 456;
        EXPECT_EQ(put_stone(a.side, a.col, a.row), 0);
        EXPECT_EQ(last_col, a.col);
        EXPECT_EQ(last_row, a.row);
        EXPECT_TRUE(snapshot() == before) << "the board changed";
    }
}

TEST(BoardPlacement, CornerAndEdgeRefusalsRecordTheirCoordinates) {
    const int n = 5;
    fresh_board(n, untouched);
    last_col = 9;
    last_row = 9;
    EXPECT_EQ(put_stone(1, 0, 0), 0);
    EXPECT_EQ(last_col, 0);
    EXPECT_EQ(last_row, 0);
    EXPECT_EQ(put_stone(2, n + 1, 5), 0);
    EXPECT_EQ(last_col, n + 1);
    EXPECT_EQ(last_row, 5);
}

TEST(BoardPlacement, AnEmptyCellTakesThePlainStone) {
    fresh_board(5, untouched);
    const std::vector<int> before = snapshot();
    last_col = 0;
    last_row = 0;
    EXPECT_EQ(put_stone(2, 3, 4), 1);
    EXPECT_EQ(board[4][3], 2);
    EXPECT_EQ(get_cell(1, 3, 4), 2);
    EXPECT_EQ(last_col, 3);
    EXPECT_EQ(last_row, 4);
    // Only that cell changed (the column comes first in the call, the row
    // indexes the grid first).
    std::vector<int> after = snapshot();
    after[4 * BOARD_DIM + 3] = before[4 * BOARD_DIM + 3];
    EXPECT_TRUE(after == before);

    EXPECT_EQ(put_stone(1, 5, 5), 1);
    EXPECT_EQ(board[5][5], 1);
    EXPECT_EQ(get_cell(2, 5, 5), 1);
    EXPECT_EQ(last_col, 5);
    EXPECT_EQ(last_row, 5);

    // The cell is taken from now on, for either side.
    EXPECT_EQ(put_stone(1, 3, 4), 0);
    EXPECT_EQ(board[4][3], 2);
}

TEST(BoardFill, WritesExactlyTheTopLeftBlock) {
    static int grid[BOARD_DIM][BOARD_DIM];
    fresh_board(4, untouched);
    const std::vector<int> board_before = snapshot();
    fill_all(grid, 7);
    fill_grid(-1, 5, grid);
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++) {
            SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(c));
            EXPECT_EQ(grid[r][c], r <= 4 && c <= 4 ? -1 : 7);
        }
    EXPECT_TRUE(snapshot() == board_before) << "fill_grid wrote into board";
}

TEST(BoardFill, CountsOfZeroOrBelowWriteNothingAndTheFullCountWritesAll) {
    static int grid[BOARD_DIM][BOARD_DIM];
    for (int count : {0, -1, INT_MIN}) {
        SCOPED_TRACE("count " + std::to_string(count));
        fill_all(grid, 7);
        fill_grid(5, count, grid);
        for (int r = 0; r < BOARD_DIM; r++)
            for (int c = 0; c < BOARD_DIM; c++)
                ASSERT_EQ(grid[r][c], 7) << "row " << r << ", column " << c;
    }
    fill_all(grid, 7);
    fill_grid(3, BOARD_DIM, grid);
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            ASSERT_EQ(grid[r][c], 3) << "row " << r << ", column " << c;
}
