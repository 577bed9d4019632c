#include <gtest/gtest.h>

#include "core/board.h"

TEST(Board, PlaceholderUntilTheRealTestsLand) {
    setup_board(3, board);
    EXPECT_EQ(board[0][4], 3);
}
