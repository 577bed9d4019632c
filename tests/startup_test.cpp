// The start-up: which seat moves first, and what the start-up leaves in the
// board model (the settled size, the framed board) for a few command lines
// and answers. Each start_game run happens in a child process, with standard
// input and output redirected to files, since it plays the game to its end;
// those runs are built where the system can fork (HEXGAME_POSIX_PROCESSES).
#include <gtest/gtest.h>
#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "tests/support/board_rules.h"
#include "tests/support/game_texts.h"
#include "tests/support/run_program.h"

namespace {

struct first_seat_case {
    const char *argument;  // nullptr: no argument 2
    int seat;
};

#if HEXGAME_POSIX_PROCESSES

const std::string size_prompt = size_prompt_text();
const std::string human_first = seating_text(0);
const std::string kestrel_first = seating_text(1);

// What a child's start_game run left behind.
struct startup_run {
    bool exited = false;
    int exit_status = -1;   // start_game's result
    int size = 0;           // board_size afterwards
    int frame_ok = 0;       // 1 when rows and columns 0..size+1 hold the frame
    int untouched = 0;      // 1 when the whole board still holds the fill value
    std::string output;
};

const int fill_value = 77;

// Runs start_game with these arguments and this standard input in a child
// process (it plays the game to its end), and reports what it left.
startup_run run_start_game(const std::vector<std::string> &args, const std::string &input) {
    const program_run child = run_in_child(
        [&]() {
            // The state a new run has, whatever earlier tests of this process
            // left; then a fill value that shows which cells start-up wrote.
            reset_game();
            for (auto &row : board)
                for (int &cell : row)
                    cell = fill_value;
            std::vector<char *> argv;
            std::string program = "hexgame";
            argv.push_back(&program[0]);
            std::vector<std::string> copies = args;
            for (std::string &arg : copies)
                argv.push_back(&arg[0]);
            argv.push_back(nullptr);
            const int status = start_game(static_cast<int>(copies.size()) + 1, argv.data());

            int frame_ok = 1;
            int untouched = 1;
            for (int r = 0; r < BOARD_DIM; r++)
                for (int c = 0; c < BOARD_DIM; c++) {
                    if (board[r][c] != fill_value)
                        untouched = 0;
                    if (board_size < MIN_SIZE || board_size > MAX_SIZE) {
                        frame_ok = 0;
                    } else if (r <= board_size + 1 && c <= board_size + 1) {
                        // Only the frame: the game may have placed stones.
                        bool frame = r == 0 || c == 0 || r == board_size + 1 || c == board_size + 1;
                        if (frame && board[r][c] != frame_code(board_size, r, c))
                            frame_ok = 0;
                    }
                }
            return std::to_string(status) + " " + std::to_string(board_size) + " " +
                   std::to_string(frame_ok) + " " + std::to_string(untouched);
        },
        input);
    startup_run run;
    run.output = child.output;
    std::istringstream report(child.report);
    report >> run.exit_status >> run.size >> run.frame_ok >> run.untouched;
    run.exited = child.exit_status == 0 && !report.fail();
    return run;
}

std::string repeat(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; i++)
        all += text;
    return all;
}

#endif  // HEXGAME_POSIX_PROCESSES

}  // namespace

TEST(FirstSeat, OnlyTheNumberOneLetsSeatOneMoveFirst) {
    const first_seat_case cases[] = {
        {"1", 1},     {"01", 1},    {"+1", 1},   {"1x", 1},         {" 1", 1},
        {"\t1", 1},   {"1\n", 1},   {"001", 1},  {"1.9", 1},        {"1 2", 1},
        {"2", 0},     {"0", 0},     {"-1", 0},   {"yes", 0},        {"", 0},
        {nullptr, 0}, {"x1", 0},    {"11", 0},   {"4294967297", 0}, {"-4294967295", 0},
        {"0x1", 0},   {"+ 1", 0},   {"10", 0},   {"\x82\x50", 0},   {"2147483649", 0},
    };
    for (const first_seat_case &c : cases) {
        SCOPED_TRACE(c.argument == nullptr ? std::string("no argument")
                                           : "argument \"" + std::string(c.argument) + "\"");
        EXPECT_EQ(choose_first_seat(c.argument), c.seat);
    }
}

#if HEXGAME_POSIX_PROCESSES

TEST(StartUp, SizeArgumentSetsUpTheBoardWithoutAPrompt) {
    const startup_run run = run_start_game({"5x"}, "");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.size, 5);
    EXPECT_EQ(run.frame_ok, 1);
    EXPECT_EQ(run.output.compare(0, human_first.size(), human_first), 0)
        << "the output does not begin with the seating line";
}

TEST(StartUp, OutOfRangeArgumentIsKeptUntilAnAnswerSettlesTheSize) {
    // 27 is stored, so an empty answer does not fall back to 10.
    const startup_run run = run_start_game({"27"}, "\n4\n");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.size, 4);
    EXPECT_EQ(run.frame_ok, 1);
    const std::string opening = repeat(size_prompt, 2) + human_first;
    EXPECT_EQ(run.output.compare(0, opening.size(), opening), 0);
}

TEST(StartUp, EndOfInputAtTheSizePromptSetsUpNothing) {
    const startup_run run = run_start_game({}, "");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, size_prompt + "\n");
    EXPECT_EQ(run.untouched, 1) << "the board was set up although no size was settled";
    EXPECT_EQ(run.size, 10);
}

TEST(StartUp, HugeSizeArgumentIsClampedAndPrompts) {
    // 4294967301 would wrap to 5, a size in range; clamped it is out of range.
    const startup_run run = run_start_game({"4294967301"}, "");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.size, INT_MAX);
    EXPECT_EQ(run.output, size_prompt + "\n");
    EXPECT_EQ(run.untouched, 1);

    const startup_run negative = run_start_game({"-4294967291"}, "");  // would wrap to 5
    ASSERT_TRUE(negative.exited);
    EXPECT_EQ(negative.size, INT_MIN);
    EXPECT_EQ(negative.output, size_prompt + "\n");
}

TEST(StartUp, SecondArgumentCountsWhenTheSizeCameFromThePrompt) {
    const startup_run run = run_start_game({"", "1"}, "3\n");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.size, 3);
    const std::string opening = size_prompt + kestrel_first;
    EXPECT_EQ(run.output.compare(0, opening.size(), opening), 0);
}

#endif  // HEXGAME_POSIX_PROCESSES
