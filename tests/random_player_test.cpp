// The random strategy: where it places, how it uses the standard generator,
// what it does on a full board, and whole games with it seated.
//
// Expected cells are never written down as numbers: the generator's sequence
// belongs to the standard library, so each test replays rand() from the same
// seed and works out the cell by the strategy's rule (column from the first
// value, row from the second, each mod N plus 1; a taken candidate is dropped
// whole and the next one takes two fresh values).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/startup.h"
#include "core/turn_loop.h"
#include "players/lane_walk.h"
#include "players/random_player.h"
#include "tests/support/board_rules.h"
#include "tests/support/board_text.h"
#include "tests/support/output_capture.h"
#include "tests/support/run_program.h"

namespace {

using Grid = std::array<std::array<int, BOARD_DIM>, BOARD_DIM>;

Grid snapshot() {
    Grid copy{};
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            copy[r][c] = board[r][c];
    return copy;
}

// Every playing cell of size n taken by a stone, the four codes in turn.
void lay_full_board(int n) {
    board_size = n;
    setup_board(n, board);
    for (int r = 1; r <= n; r++)
        for (int c = 1; c <= n; c++)
            board[r][c] = 1 + (r * 7 + c * 3) % 4;
}

// Playing cells of a board of size n holding the code.
int count_code(int n, int code) {
    int count = 0;
    for (int r = 1; r <= n; r++)
        for (int c = 1; c <= n; c++)
            if (board[r][c] == code)
                count++;
    return count;
}

int empty_cells(int n) { return count_code(n, EMPTY); }

// The sequence of candidates from a seed: pairs of the generator's values,
// column from the first and row from the second, each mod N plus 1. Free or
// not; nothing here knows which cells are taken.
std::vector<std::pair<int, int>> candidates_from(unsigned seed, int n, int count) {
    std::srand(seed);
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < count; i++) {
        int col = std::rand() % n + 1;
        int row = std::rand() % n + 1;
        cells.emplace_back(col, row);
    }
    return cells;
}

// The generator's value after `draws` values from the seed.
int value_after(unsigned seed, int draws) {
    std::srand(seed);
    for (int i = 0; i < draws; i++)
        std::rand();
    return std::rand();
}

// What the strategy must do on the cells of `cells` (0 is free): take the
// first free cell of the sequence of candidates, having drawn exactly two
// values for it and for every candidate before it.
struct Choice {
    int col = 0;
    int row = 0;
    int candidates = 0;  // how many candidates were drawn, the chosen one included
    int next_value = 0;  // the generator's value right after the choice
};

Choice first_free_candidate(unsigned seed, int n, const Grid &cells) {
    Choice choice;
    for (int count = 1024; count <= (1 << 22) && choice.candidates == 0; count *= 4) {
        const auto sequence = candidates_from(seed, n, count);
        const auto free_cell = std::find_if(sequence.begin(), sequence.end(), [&](const std::pair<int, int> &x) {
            return cells[x.second][x.first] == EMPTY;
        });
        if (free_cell == sequence.end())
            continue;
        choice.col = free_cell->first;
        choice.row = free_cell->second;
        choice.candidates = static_cast<int>(free_cell - sequence.begin()) + 1;
    }
    if (choice.candidates == 0)
        ADD_FAILURE() << "no free candidate in the sequence";
    choice.next_value = value_after(seed, 2 * choice.candidates);
    return choice;
}

// The whole grid equals `before` except (row, col), which went from empty to
// the side's plain code.
void expect_one_stone_added(const Grid &before, int col, int row, int side) {
    EXPECT_EQ(before[row][col], EMPTY) << "placed on a taken cell " << col << "," << row;
    EXPECT_EQ(board[row][col], side) << "the new stone must carry the plain code";
    int changed = 0;
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            if (board[r][c] != before[r][c] && !(r == row && c == col)) {
                changed++;
                ADD_FAILURE() << "cell row " << r << " col " << c << " changed from "
                              << before[r][c] << " to " << board[r][c];
            }
    EXPECT_EQ(changed, 0);
}

void expect_board_unchanged(const Grid &before) {
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            EXPECT_EQ(board[r][c], before[r][c]) << "row " << r << " col " << c;
}

// Makes sure the first call, the one that seeds from the clock, is behind us,
// so that a test's own srand() is the one in force.
void make_first_call_happen() {
    if (random_fresh != 1)
        return;
    int saved_size = board_size;
    board_size = 3;
    setup_board(3, board);
    EXPECT_EQ(random_move(1, 0, 0), 1);
    board_size = saved_size;
    EXPECT_EQ(random_fresh, 0);
}

// Seeds with seed, makes one call and checks it against the sequence: the
// cell, the result, the recorded coordinates, the rest of the board, and that
// the call drew exactly two values per candidate and did not seed again.
void expect_call_follows_sequence(unsigned seed, int side, int previous_col, int previous_row) {
    const int n = board_size;
    const Grid before = snapshot();
    const Choice want = first_free_candidate(seed, n, before);
    std::srand(seed);
    int result = random_move(side, previous_col, previous_row);
    int after_value = std::rand();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(last_col, want.col);
    EXPECT_EQ(last_row, want.row);
    expect_one_stone_added(before, want.col, want.row, side);
    EXPECT_EQ(after_value, want.next_value)
        << "the call should take exactly " << 2 * want.candidates << " values from the generator";
}

// Whether `call` returns within a few seconds, made in a child process.
bool call_ends_in_child(const std::function<void()> &call) {
    const program_run run = run_in_child(
        [&]() {
            call();
            return std::string("returned");
        },
        "", 3);
    EXPECT_FALSE(run.timed_out) << "the call never returned";
    return run.exit_status == 0 && run.report == "returned";
}

// One call on the current board, which has no free playing cell, must give
// up (0) and leave the board as it was. The call runs in a child process with
// a time limit, so that drawing forever fails the test instead of hanging it.
void expect_gives_up(int side, int fresh) {
    const program_run run = run_in_child(
        [&]() {
            const Grid before = snapshot();
            random_fresh = fresh;
            if (random_move(side, 0, 0) != 0)
                return std::string("it should give up (0)");
            return std::string(snapshot() == before ? "gave up" : "it changed the board");
        },
        "", 3);
    ASSERT_FALSE(run.timed_out) << "random_move kept drawing on a board without a free cell";
    ASSERT_EQ(run.exit_status, 0) << "the child died, signal " << run.signal;
    EXPECT_EQ(run.report, "gave up");
}

// A strategy that cannot reach a free cell draws forever. The watchdog ends
// the test program with a message instead of letting the suite hang.
extern "C" void watchdog_fired(int) {
    static const char message[] = "\nrandom_player_test: a test did not finish in time (a move kept drawing?)\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(1);
}

void start_watchdog(unsigned seconds) {
    signal(SIGALRM, watchdog_fired);
    alarm(seconds);
}

void stop_watchdog() {
    alarm(0);
    signal(SIGALRM, SIG_DFL);
}

class RandomMove : public ::testing::Test {
protected:
    void SetUp() override {
        start_watchdog(60);
        saved_size_ = board_size;
        make_first_call_happen();
    }
    void TearDown() override {
        board_size = saved_size_;
        stop_watchdog();
    }

private:
    int saved_size_ = 10;
};

// ---------------------------------------------------------------------------
// The cell it chooses

// Boards as the picture shows them, each row half a cell further left.
const std::vector<std::string> empty_3 = {
    ". . .",
    " . . .",
    "  . . .",
};
// Stones of both sides, plain and highlighted, among empty cells.
const std::vector<std::string> mixed_5 = {
    "1 . 2 . .",
    " . 3 . 4 .",
    "  2 . . 1 .",
    "   . 4 . 3 .",
    "    . . 2 . .",
};
// Two free cells; columns 1, 3 and 4 and rows 1 and 3 are full.
const std::vector<std::string> two_free_4 = {
    "1 2 3 4",
    " 4 . 2 1",
    "  3 4 1 2",
    "   2 1 . 3",
};
// The first row and the first column taken.
const std::vector<std::string> edge_lines_taken_6 = {
    "1 2 1 2 1 2",
    " 2 . . . . .",
    "  1 . . . . .",
    "   4 . . . . .",
    "    3 . . . . .",
    "     1 . . . . .",
};

struct BoardCase {
    const char *name;
    int side;
    std::vector<std::string> rows;
};

const std::vector<BoardCase> &board_cases() {
    static const std::vector<BoardCase> cases = {
        {"empty 3, side 1", 1, empty_3},
        {"empty 3, side 2", 2, empty_3},
        {"5 with stones of all four codes, side 1",
         1,
         mixed_5},
        {"5 with stones of all four codes, side 2",
         2,
         mixed_5},
        {"4 with two free cells, side 1", 1, two_free_4},
        {"4 with two free cells, side 2", 2, two_free_4},
        {"6 with the first row and column taken, side 2",
         2,
         edge_lines_taken_6},
    };
    return cases;
}

TEST_F(RandomMove, PlacesOnTheFirstFreeCandidateOfTheSequence) {
    const unsigned seeds[] = {1u, 2u, 7u, 42u, 1234u, 99991u, 2147483647u, 4000000000u};
    for (const auto &test_case : board_cases()) {
        for (unsigned seed : seeds) {
            SCOPED_TRACE(std::string(test_case.name) + ", seed " + std::to_string(seed));
            lay_board(test_case.rows);
            expect_call_follows_sequence(seed, test_case.side, 0, 0);
        }
    }
}

TEST_F(RandomMove, EmptyLargestBoardTakesTheFirstCandidate) {
    const std::vector<std::string> rows(26, std::string(26, '.'));
    for (unsigned seed : {3u, 31u, 314u, 3141u, 31415u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        lay_board(rows);
        const Choice want = first_free_candidate(seed, 26, snapshot());
        EXPECT_EQ(want.candidates, 1);
        expect_call_follows_sequence(seed, 2, 0, 0);
    }
}

// The candidates that come first in the sequence are taken before the call,
// so that the choice is made only after several rejected candidates. A
// strategy that kept the column of a rejected candidate, drew the row first,
// or drew only one new value per retry lands elsewhere.
TEST_F(RandomMove, SkipsSeveralTakenCandidatesWholly) {
    struct Case {
        int n;
        int taken;  // distinct cells of the sequence's head to fill
    };
    const Case cases[] = {{3, 3}, {3, 6}, {4, 5}, {5, 8}, {8, 12}, {26, 20}};
    const unsigned seeds[] = {5u, 17u, 256u, 65537u, 123456789u};
    for (const Case &test_case : cases) {
        for (unsigned seed : seeds) {
            for (int side = 1; side <= 2; side++) {
                SCOPED_TRACE("size " + std::to_string(test_case.n) + ", seed " + std::to_string(seed) +
                             ", side " + std::to_string(side));
                board_size = test_case.n;
                setup_board(test_case.n, board);
                // Fill the first distinct candidates with stones of all four codes.
                const auto head = candidates_from(seed, test_case.n, 4000);
                int filled = 0;
                int code = 1;
                for (const auto &cell : head) {
                    if (filled == test_case.taken)
                        break;
                    if (board[cell.second][cell.first] != EMPTY)
                        continue;
                    board[cell.second][cell.first] = code;
                    code = code % 4 + 1;
                    filled++;
                }
                ASSERT_EQ(filled, test_case.taken);
                ASSERT_GT(empty_cells(test_case.n), 0);
                const Choice want = first_free_candidate(seed, test_case.n, snapshot());
                ASSERT_GT(want.candidates, test_case.taken)
                    << "the fixture should reject every filled candidate first";
                expect_call_follows_sequence(seed, side, 0, 0);
            }
        }
    }
}

// The other seat's last stone is handed over but has no say in the choice.
TEST_F(RandomMove, IgnoresTheOtherSeatsLastStone) {
    const std::pair<int, int> previous[] = {{0, 0}, {1, 1}, {3, 2}, {5, 5}, {-1, 99}};
    for (const auto &stone : previous) {
        SCOPED_TRACE("previous stone " + std::to_string(stone.first) + "," + std::to_string(stone.second));
        lay_board(mixed_5);
        expect_call_follows_sequence(777u, 1, stone.first, stone.second);
    }
}

// One free cell: whatever the sequence, the strategy ends up there.
TEST_F(RandomMove, SingleFreeCellIsFoundAndTaken) {
    struct Case {
        int n;
        int col;
        int row;
        int side;
    };
    const Case cases[] = {
        {3, 1, 1, 1}, {3, 3, 3, 2}, {3, 2, 1, 2}, {4, 1, 4, 1}, {5, 3, 3, 2},
        {7, 7, 1, 1}, {10, 4, 9, 2}, {26, 26, 26, 1}, {26, 1, 13, 2},
    };
    for (const Case &test_case : cases) {
        for (unsigned seed : {11u, 2024u}) {
            SCOPED_TRACE("size " + std::to_string(test_case.n) + ", free cell " +
                         std::to_string(test_case.col) + "," + std::to_string(test_case.row) +
                         ", seed " + std::to_string(seed));
            lay_full_board(test_case.n);
            board[test_case.row][test_case.col] = EMPTY;
            const Choice want = first_free_candidate(seed, test_case.n, snapshot());
            ASSERT_EQ(want.col, test_case.col);
            ASSERT_EQ(want.row, test_case.row);
            // A strategy that cannot reach the cell would draw forever: try
            // the call in a child first, then make it here and look closely.
            ASSERT_TRUE(call_ends_in_child([&]() {
                std::srand(seed);
                random_move(test_case.side, 0, 0);
            }));
            expect_call_follows_sequence(seed, test_case.side, 0, 0);
        }
    }
}

// A stone of either side, plain or highlighted, is taken: on a board of one
// code with a few holes, calls fill exactly the holes and then give up.
TEST_F(RandomMove, StonesOfEveryCodeAreTaken) {
    const int n = 5;
    const std::pair<int, int> holes[] = {{1, 1}, {5, 2}, {3, 3}, {2, 5}};
    for (int code = 1; code <= 4; code++) {
        for (int side = 1; side <= 2; side++) {
            SCOPED_TRACE("stones of code " + std::to_string(code) + ", side " + std::to_string(side));
            board_size = n;
            setup_board(n, board);
            for (int r = 1; r <= n; r++)
                for (int c = 1; c <= n; c++)
                    board[r][c] = code;
            for (const auto &hole : holes)
                board[hole.second][hole.first] = EMPTY;
            std::srand(static_cast<unsigned>(code * 10 + side));
            for (int call = 0; call < 4; call++) {
                const Grid before = snapshot();
                ASSERT_EQ(random_move(side, 0, 0), 1) << "call " << call;
                expect_one_stone_added(before, last_col, last_row, side);
            }
            EXPECT_EQ(empty_cells(n), 0);
            // Now every cell is taken: it gives up rather than overwrite.
            expect_gives_up(side, random_fresh);
        }
    }
}

// A board of mixed stones filled up by the strategy alone, alternating
// sides: every call lands on a cell that was free, and the number of
// successful calls is the number of free cells.
TEST_F(RandomMove, FillsEveryFreeCellExactlyOnce) {
    lay_board({
        "1 . 3 . 2 .",
        " . . 4 . . 1",
        "  2 . . . . 3",
        "   . 1 . . 4 .",
        "    3 . . . 2 .",
        "     . 4 . 1 . .",
    });
    const int free_at_start = empty_cells(6);
    std::srand(4242u);
    int placed = 0;
    for (int call = 0; call < 100 && empty_cells(6) > 0; call++) {
        const int side = 1 + call % 2;
        const Grid before = snapshot();
        ASSERT_EQ(random_move(side, 0, 0), 1);
        expect_one_stone_added(before, last_col, last_row, side);
        placed++;
    }
    EXPECT_EQ(placed, free_at_start);
    EXPECT_EQ(empty_cells(6), 0);
}

// ---------------------------------------------------------------------------
// Seeding

// The first call seeds from the calendar clock, once: what it places is the
// first free candidate of the sequence seeded with the current second, and
// it draws on from there.
TEST_F(RandomMove, FirstCallSeedsFromTheClock) {
    const std::vector<std::string> rows = mixed_5;
    bool checked = false;
    // A second may tick between reading the clock and the call; try again then.
    for (int attempt = 0; attempt < 5 && !checked; attempt++) {
        lay_board(rows);
        const Grid before = snapshot();
        const std::time_t clock_before = std::time(nullptr);
        std::srand(1u);  // anything but the clock: the call must seed again
        random_fresh = 1;
        const int result = random_move(2, 0, 0);
        const int after_value = std::rand();
        const std::time_t clock_after = std::time(nullptr);
        EXPECT_EQ(random_fresh, 0);
        EXPECT_EQ(result, 1);
        if (clock_before != clock_after)
            continue;
        const unsigned seed = static_cast<unsigned>(static_cast<unsigned long long>(clock_before) & 0xffffffffu);
        const Choice want = first_free_candidate(seed, 5, before);
        EXPECT_EQ(last_col, want.col);
        EXPECT_EQ(last_row, want.row);
        expect_one_stone_added(before, want.col, want.row, 2);
        EXPECT_EQ(after_value, want.next_value);
        checked = true;
    }
    EXPECT_TRUE(checked) << "the clock kept ticking during every attempt";
}

// Two first calls within the same second seed alike and so place alike.
TEST_F(RandomMove, FirstCallsWithinOneSecondPlaceAlike) {
    const std::vector<std::string> rows(9, std::string(9, '.'));
    bool checked = false;
    for (int attempt = 0; attempt < 5 && !checked; attempt++) {
        const std::time_t clock_before = std::time(nullptr);
        std::vector<std::pair<int, int>> runs[2];
        for (auto &run : runs) {
            lay_board(rows);
            random_fresh = 1;
            for (int call = 0; call < 6; call++) {
                ASSERT_EQ(random_move(1 + call % 2, 0, 0), 1);
                run.emplace_back(last_col, last_row);
            }
        }
        if (std::time(nullptr) != clock_before)
            continue;
        EXPECT_EQ(runs[0], runs[1]);
        checked = true;
    }
    EXPECT_TRUE(checked) << "the clock kept ticking during every attempt";
}

// After the first call, a reseed with srand(K) is in force for every later
// call: a strategy that seeded again (from the clock or anything else) would
// leave the sequence from K.
TEST_F(RandomMove, LaterCallsDrawOnWithoutSeedingAgain) {
    ASSERT_EQ(random_fresh, 0);
    for (unsigned seed : {9u, 90210u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        lay_board({
            ". . . . . . .",
            " . 1 . . . . .",
            "  . . 4 . . . .",
            "   . . . 2 . . .",
            "    . . . . 3 . .",
            "     . . . . . . .",
            "      . . . . . . .",
        });
        // The expected run: the replay on a copy of the board, stone by stone.
        Grid model = snapshot();
        std::srand(seed);
        std::vector<std::pair<int, int>> expected;
        for (int call = 0; call < 30; call++) {
            int col = 0;
            int row = 0;
            do {
                col = std::rand() % 7 + 1;
                row = std::rand() % 7 + 1;
            } while (model[row][col] != EMPTY);
            model[row][col] = 1 + call % 2;
            expected.emplace_back(col, row);
        }
        const int next_value = std::rand();

        std::srand(seed);
        std::vector<std::pair<int, int>> placed;
        for (int call = 0; call < 30; call++) {
            ASSERT_EQ(random_move(1 + call % 2, 0, 0), 1) << "call " << call;
            placed.emplace_back(last_col, last_row);
        }
        EXPECT_EQ(std::rand(), next_value);
        EXPECT_EQ(placed, expected);
        EXPECT_EQ(random_fresh, 0);
        expect_board_unchanged(model);
    }
}

// ---------------------------------------------------------------------------
// The full board

// With no free playing cell it gives up and leaves the board alone.
TEST_F(RandomMove, FullBoardGivesUpWithoutDrawingForever) {
    for (int n : {3, 4, 10, 26}) {
        for (int side = 1; side <= 2; side++) {
            for (int fresh = 0; fresh <= 1; fresh++) {
                SCOPED_TRACE("size " + std::to_string(n) + ", side " + std::to_string(side) +
                             (fresh ? ", first call" : ", later call"));
                lay_full_board(n);
                expect_gives_up(side, fresh);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Nothing else uses the generator

// The rest of the program neither seeds nor draws: after srand(K), the lane
// walk's moves, a whole game between two lane walks and a whole run of the
// program with the console seat leave the next value where srand(K) puts it.
TEST_F(RandomMove, NothingElseTouchesTheGenerator) {
    const unsigned seed = 31337u;
    std::srand(seed);
    const int first_value = std::rand();

    {
        SCOPED_TRACE("lane walk moves");
        board_size = 6;
        setup_board(6, board);
        walk_fresh = 1;
        std::srand(seed);
        for (int call = 0; call < 6; call++)
            ASSERT_NE(kestrel_move(2, 0, 0), 0);
        EXPECT_EQ(std::rand(), first_value);
    }

    const move_function saved[SEATS] = {seat_moves[0], seat_moves[1]};
    for (int size : {3, 7, 26}) {
        SCOPED_TRACE("a game of two lane walks, size " + std::to_string(size));
        board_size = size;
        setup_board(size, board);
        seat_moves[0] = kestrel_move;
        seat_moves[1] = kestrel_move;
        walk_fresh = 1;
        std::srand(seed);
        discard_standard_output();
        const int result = play_game(0);
        collect_standard_output();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(std::rand(), first_value);
    }
    seat_moves[0] = saved[0];
    seat_moves[1] = saved[1];

    // The program's own start-up with the console seat, fed from a file, in a
    // child so that standard input and the game's state stay untouched here.
    struct Run {
        std::vector<std::string> args;
        std::string input;
    };
    const Run runs[] = {
        {{"hexgame", "5"}, "3c\nb2\n4d\n-1a\n"},
        {{"hexgame", "4", "1"}, "1a\nzz\n2b\n"},
        {{"hexgame"}, "x\n30\n3\n1a\n2a\n3a\n"},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE("a run with input \"" + run.input + "\"");
        const program_run child = run_in_child(
            [&]() {
                std::vector<char *> argv;
                std::vector<std::string> args = run.args;
                for (auto &arg : args)
                    argv.push_back(&arg[0]);
                argv.push_back(nullptr);
                std::srand(seed);
                const int exit_status = start_game(static_cast<int>(args.size()), argv.data());
                if (exit_status != 1)
                    return std::string("the game did not end with status 1");
                return std::string(std::rand() == first_value ? "untouched"
                                                              : "the game seeded or drew from the generator");
            },
            run.input, 20);
        ASSERT_EQ(child.exit_status, 0) << "the child died, signal " << child.signal;
        EXPECT_EQ(child.report, "untouched");
    }
}

// ---------------------------------------------------------------------------
// Whole games with the random strategy seated

// Shortest chain, counted in stones, of playing cells whose code `counts`
// accepts, from the side's home edge to its goal edge; 0 when there is none.
int shortest_chain_of_codes(int side, int n, const std::function<bool(int)> &counts) {
    return shortest_chain(side, n, [&](int r, int c) { return counts(board[r][c]); });
}

// What the seated players did during one game, recorded by thin wrappers
// that pass every call on to the real move function unchanged.
struct GameRecord {
    int calls = 0;
    int call_limit = 0;
    int last_seat = -1;
    int last_result = -1;
    int random_gave_up = 0;
};
GameRecord record;

// Passes the call on to random_move and checks the one move: it is never
// called on a full board, and it places exactly one plain stone of its side
// on a cell that was empty, directly recorded in last_col/last_row.
int recorded_random(int seat, int side, int last_column, int last_r) {
    record.calls++;
    record.last_seat = seat;
    if (record.calls > record.call_limit) {
        ADD_FAILURE() << "the game went on past " << record.call_limit << " moves";
        record.last_result = 0;
        return 0;  // end the game so that the test fails instead of hanging
    }
    const int n = board_size;
    EXPECT_GT(empty_cells(n), 0) << "a seat was called on a full board";
    const Grid before = snapshot();
    const int result = random_move(side, last_column, last_r);
    record.last_result = result;
    if (result == 0) {
        record.random_gave_up++;
        expect_board_unchanged(before);
        return 0;
    }
    expect_one_stone_added(before, last_col, last_row, side);
    return result;
}

int recorded_walk(int seat, int side, int last_column, int last_r) {
    record.calls++;
    record.last_seat = seat;
    if (record.calls > record.call_limit) {
        ADD_FAILURE() << "the game went on past " << record.call_limit << " moves";
        record.last_result = 0;
        return 0;
    }
    record.last_result = kestrel_move(side, last_column, last_r);
    return record.last_result;
}

int random_seat0(int side, int col, int row) { return recorded_random(0, side, col, row); }
int random_seat1(int side, int col, int row) { return recorded_random(1, side, col, row); }
int walk_seat0(int side, int col, int row) { return recorded_walk(0, side, col, row); }
int walk_seat1(int side, int col, int row) { return recorded_walk(1, side, col, row); }

struct Seating {
    const char *name;
    move_function seat0;
    move_function seat1;
    bool walk_in_seat[SEATS];
};

const Seating seatings[] = {
    {"RandomAgainstWalk", random_seat0, walk_seat1, {false, true}},
    {"RandomAgainstRandom", random_seat0, random_seat1, {false, false}},
    {"WalkAgainstRandom", walk_seat0, random_seat1, {true, false}},
};

class RandomGames : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        start_watchdog(600);
        saved_moves_[0] = seat_moves[0];
        saved_moves_[1] = seat_moves[1];
        saved_size_ = board_size;
        make_first_call_happen();
    }
    void TearDown() override {
        seat_moves[0] = saved_moves_[0];
        seat_moves[1] = saved_moves_[1];
        board_size = saved_size_;
        stop_watchdog();
    }

private:
    move_function saved_moves_[SEATS] = {nullptr, nullptr};
    int saved_size_ = 10;
};

constexpr int GAMES_PER_SIZE = 200;

TEST_P(RandomGames, EveryGameEndsWithAWinningChainOrAForfeit) {
    const Seating &seating = seatings[std::get<0>(GetParam())];
    const int n = std::get<1>(GetParam());
    auto seed_of = [n](int game) { return static_cast<unsigned>(n * 100003 + game * 7919 + 1); };
    // Sets up and plays one game, seeded per game so that a failing game can
    // be replayed; returns play_game's result.
    auto play = [&](int game) {
        board_size = n;
        setup_board(n, board);
        seat_moves[0] = seating.seat0;
        seat_moves[1] = seating.seat1;
        walk_fresh = 1;
        random_fresh = 0;
        std::srand(seed_of(game));
        record = GameRecord{};
        record.call_limit = n * n + 1;
        return play_game(game % 2);
    };
    int wins[SEATS] = {0, 0};
    int forfeits = 0;
    for (int game = 0; game < GAMES_PER_SIZE; game++) {
        SCOPED_TRACE(std::string(seating.name) + ", size " + std::to_string(n) + ", game " +
                     std::to_string(game) + ", seed " + std::to_string(seed_of(game)) + ", first seat " +
                     std::to_string(game % 2));
        discard_standard_output();
        const int result = play(game);
        collect_standard_output();
        EXPECT_EQ(result, 1);
        ASSERT_LE(record.calls, record.call_limit);
        ASSERT_GE(record.last_seat, 0);
        EXPECT_EQ(record.random_gave_up, 0) << "the random strategy was left without a free cell";

        const int last_side = record.last_seat + 1;
        const int other_side = 3 - last_side;
        auto plain_or_marked = [](int side) { return [side](int code) { return code == side || code == side + 2; }; };
        if (record.last_result != 0) {
            // A win of the last mover: its stones join its edges, the
            // highlighted stones are exactly one shortest such chain, and the
            // loser has neither a chain nor a highlighted stone.
            const int shortest = shortest_chain_of_codes(last_side, n, plain_or_marked(last_side));
            ASSERT_GT(shortest, 0) << "the game ended after a move that joined nothing";
            EXPECT_EQ(shortest_chain_of_codes(last_side, n, [&](int code) { return code == last_side + 2; }), shortest)
                << "the highlighted stones should form a shortest winning chain";
            EXPECT_EQ(count_code(n, last_side + 2), shortest) << "only the winning chain is highlighted";
            EXPECT_EQ(count_code(n, other_side + 2), 0);
            EXPECT_EQ(shortest_chain_of_codes(other_side, n, plain_or_marked(other_side)), 0);
            wins[record.last_seat]++;
        } else {
            // A forfeit: only the lane walk can give up; nobody has a chain,
            // and at most the other seat's last stone is highlighted.
            EXPECT_TRUE(seating.walk_in_seat[record.last_seat]) << "the random strategy gave up";
            EXPECT_EQ(shortest_chain_of_codes(1, n, plain_or_marked(1)), 0);
            EXPECT_EQ(shortest_chain_of_codes(2, n, plain_or_marked(2)), 0);
            EXPECT_EQ(count_code(n, last_side + 2), 0);
            EXPECT_LE(count_code(n, other_side + 2), 1);
            forfeits++;
        }
        if (HasFatalFailure() || HasNonfatalFailure())
            break;  // one failing game says enough
    }
    RecordProperty("seat0_wins", wins[0]);
    RecordProperty("seat1_wins", wins[1]);
    RecordProperty("forfeits", forfeits);
    if (!seating.walk_in_seat[0] && !seating.walk_in_seat[1]) {
        EXPECT_EQ(forfeits, 0);
        // Over this many games each random seat wins some.
        EXPECT_GT(wins[0], 0);
        EXPECT_GT(wins[1], 0);
    }
}

std::string game_name(const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
    return std::string(seatings[std::get<0>(info.param)].name) + "_size" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomGames,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(3, 4, 5, 6, 8, 11, 16, 26)),
                         game_name);

}  // namespace
