// falcon's opening book (falcon/book.h): the lookup finds exactly the
// positions it holds, either way round by Hex's symmetry; the book built
// into the program answers, on 7 x 7, the side that holds the win for its
// first three moves, as the published values of the first stones say, and
// a sample of its moves proves winning; a book position on the clock plays
// the book's move.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "falcon/book.h"
#include "falcon/play.h"
#include "falcon/settings.h"
#include "falcon/solver.h"
#include "tests/support/run_program.h"

namespace {

fast_board board_of(int n, const std::vector<std::pair<int, int>> &stones) {
    fast_board b;
    fast_setup(&b, n);
    for (const auto &stone : stones)
        b.cell[fast_cell(&b, stone.first % n + 1, stone.first / n + 1)] = static_cast<unsigned char>(stone.second);
    return b;
}

int number_of(const fast_board &b, int cell) { return (fast_row(&b, cell) - 1) * b.size + fast_col(&b, cell) - 1; }

TEST(FalconBook, LooksUpExactPositionsEitherWayRound) {
    // A book of three positions of 5 x 5 (cells numbered row by row from 0).
    const fast_board one = board_of(5, {{12, 1}});           // side 1 in the centre, side 2 to move
    const fast_board two = board_of(5, {{0, 1}, {6, 2}});    // side 1 to move
    const fast_board five = board_of(5, {{0, 1}, {6, 2}, {8, 1}, {9, 2}, {14, 1}});  // the most stones
    std::vector<book_entry> book = {{book_key(&one, 2), 7}, {book_key(&two, 1), 4}, {book_key(&five, 2), 3}};
    std::sort(book.begin(), book.end(), [](const book_entry &a, const book_entry &b) { return a.key < b.key; });
    const int count = static_cast<int>(book.size());
    struct lookup_case {
        const char *what;
        fast_board board;
        int to_move;
        int expected;  // a cell number, -1 for none
    };
    const lookup_case cases[] = {
        {"the first position", one, 2, 7},
        {"the second", two, 1, 4},
        // Transposed with the colours and the side to move exchanged: cell
        // (row r, column c) is (row c, column r); 7 is row 1, column 2.
        {"the first turned", board_of(5, {{12, 2}}), 1, 11},
        {"the second turned", board_of(5, {{0, 2}, {6, 1}}), 2, 20},
        {"five stones", five, 2, 3},
        {"five stones turned", board_of(5, {{0, 2}, {6, 1}, {16, 2}, {21, 1}, {22, 2}}), 1, 15},
        {"the same stones, the other side to move", one, 1, -1},
        {"one stone more", board_of(5, {{12, 1}, {3, 2}}), 1, -1},
        {"the stones of another colour", board_of(5, {{12, 2}}), 2, -1},
        {"another size", board_of(6, {{12, 1}}), 2, -1},
        {"six stones, more than the book holds", board_of(5, {{0, 1}, {6, 2}, {8, 1}, {9, 2}, {14, 1}, {20, 2}}), 1,
         -1},
    };
    for (const lookup_case &c : cases) {
        SCOPED_TRACE(c.what);
        const int cell = book_move_in(book.data(), count, &c.board, c.to_move);
        EXPECT_EQ(cell < 0 ? -1 : number_of(c.board, cell), c.expected);
    }
    EXPECT_EQ(book_key(&cases[10].board, 1), 0u);
    // An entry whose move is on a stone is not taken.
    const fast_board occupied = board_of(5, {{0, 1}, {6, 2}, {4, 1}});
    const std::vector<book_entry> wrong = {{book_key(&occupied, 2), 4}};
    EXPECT_EQ(book_move_in(wrong.data(), 1, &occupied, 2), -1);
}

// Two positions share a key only when they are the same: random positions
// of up to the most stones, of several sizes and either side to move.
TEST(FalconBook, KeysAreExact) {
    std::mt19937 random(7);
    std::map<std::uint64_t, std::string> seen;
    int positions = 0;
    for (const int n : {3, 7, 13, 26})
        for (int i = 0; i < 20000; i++) {
            fast_board b;
            fast_setup(&b, n);
            const int stones = static_cast<int>(random() % (BOOK_MOST_STONES + 1));
            for (int k = 0; k < stones; k++)
                b.cell[fast_cell(&b, static_cast<int>(random() % n) + 1, static_cast<int>(random() % n) + 1)] =
                    static_cast<unsigned char>(1 + random() % 2);
            const int to_move = static_cast<int>(1 + random() % 2);
            std::string text = std::to_string(n) + "/" + std::to_string(to_move) + ":";
            for (int row = 1; row <= n; row++)
                for (int col = 1; col <= n; col++)
                    text += static_cast<char>('0' + b.cell[fast_cell(&b, col, row)]);
            const std::uint64_t key = book_key(&b, to_move);
            ASSERT_NE(key, 0u) << text;
            const auto found = seen.emplace(key, text);
            EXPECT_EQ(found.first->second, text) << "one key for two positions";
            positions++;
        }
    EXPECT_GT(seen.size(), 40000u);  // 3 x 3 repeats itself
    EXPECT_EQ(positions, 80000);
}

// The published values of 7 x 7: their black (the first player, top to
// bottom) is side 2, their cell (x, y) the game's row y, column 8 - x;
// white, side 1, is to move.
std::string published_values() { return read_file_bytes(HEXGAME_OPENINGS_7X7); }

// Whether the book answers winner on b for its next moves (counted down in
// moves) whatever the other side plays: every position of the winner's on
// the way holds a move of the book. Adds the positions looked up to *seen
// and returns how many lacked a move.
int gaps(fast_board *b, int winner, int to_move, int moves, long *seen) {
    if (to_move == winner) {
        ++*seen;
        const int move = book_move(b, winner);
        if (move < 0)
            return 1;
        if (moves == 1)
            return 0;
        b->cell[move] = static_cast<unsigned char>(winner);
        const int missing = gaps(b, winner, 3 - winner, moves - 1, seen);
        b->cell[move] = FAST_EMPTY;
        return missing;
    }
    int missing = 0;
    for (int row = 1; row <= b->size; row++)
        for (int col = 1; col <= b->size; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            b->cell[cell] = static_cast<unsigned char>(to_move);
            missing += gaps(b, winner, winner, moves, seen);
            b->cell[cell] = FAST_EMPTY;
        }
    return missing;
}

TEST(FalconBook, SevenBySevenAnswersTheSideThatHoldsTheWin) {
    const std::string text = published_values();
    ASSERT_FALSE(text.empty()) << HEXGAME_OPENINGS_7X7;
    const int n = 7;
    int white_wins = 0;
    long seen = 0;
    for (int x = 1; x <= n; x++)
        for (int y = 1; y <= n; y++) {
            const std::string name = std::string(1, static_cast<char>('a' + x - 1)) + std::to_string(y);
            SCOPED_TRACE(name);
            const std::size_t at = text.find("\"" + name + "\": \"");
            ASSERT_NE(at, std::string::npos);
            const bool white_wins_it = text.compare(at + name.size() + 5, 5, "white") == 0;
            fast_board b;
            fast_setup(&b, n);
            b.cell[fast_cell(&b, n + 1 - x, y)] = 2;
            // A winning answer exactly where white wins; the side that
            // wins finds the book's move for its first three moves (black's
            // first is the stone given).
            EXPECT_EQ(book_move(&b, 1) >= 0, white_wins_it);
            EXPECT_EQ(gaps(&b, white_wins_it ? 1 : 2, 1, white_wins_it ? 3 : 2, &seen), 0);
            white_wins += white_wins_it;
        }
    EXPECT_EQ(white_wins, 22);  // the published values: 27 first stones win, 22 lose
    EXPECT_GT(seen, 100000);
}

// A sample of the book's moves, each proven by the solver: after the move
// the other side, to move, loses. Openings of the edge, whose proofs are
// quick.
TEST(FalconBook, ItsMovesWin) {
    static solver_state state;
    static std::vector<solver_entry> table(1 << 18);
    const solver_settings settings;
    solver_init(&state, table.data(), static_cast<long>(table.size()), &settings);
    int tried = 0;
    for (const int column : {1, 7})
        for (const int row : {1, 2, 6, 7}) {
            fast_board b;
            fast_setup(&b, 7);
            b.cell[fast_cell(&b, column, row)] = 2;
            const int reply = book_move(&b, 1);
            if (reply < 0)
                continue;
            SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
            b.cell[reply] = 1;
            const solver_result r = solver_solve(&state, &b, 2, 2000000, 0);
            EXPECT_EQ(r.winner, 1);
            tried++;
        }
    EXPECT_GT(tried, 0);
}

TEST(FalconPlay, ABookPositionPlaysTheBookMoveAtOnce) {
    falcon_settings settings;
    fast_board b;
    fast_setup(&b, 7);
    b.cell[fast_cell(&b, 7, 2)] = 2;  // the published a2 (row 2, column 8 - 1): black's stone loses
    const int booked = book_move(&b, 1);
    ASSERT_GE(booked, 0);
    search_limits clock{};
    clock.time_ms = 50;
    clock.threads = 1;
    const search_result r = play_search(&settings, &b, 1, -1, clock);
    EXPECT_EQ(r.cell, booked);
    EXPECT_EQ(r.proven, 1);
    // Off, the search plays on its own.
    settings.solver.use_book = 0;
    const search_result searched = play_search(&settings, &b, 1, -1, clock);
    ASSERT_GE(searched.cell, 0);
    EXPECT_EQ(b.cell[searched.cell], FAST_EMPTY);
}

}  // namespace
