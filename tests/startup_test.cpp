// The start-up: which seat moves first, and what the start-up leaves in the
// board model (the settled size, the framed board) for a few command lines
// and answers. Each start_game run happens in a child process, with standard
// input and output redirected to files, since it plays the game to its end;
// those runs are built where the system can fork (HEXGAME_POSIX_PROCESSES).
#include <gtest/gtest.h>
#if HEXGAME_POSIX_PROCESSES
#include <unistd.h>
#endif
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

// Each row one start-up run: the size it settles, whether it sets up the
// framed board or leaves every cell as it was, and how its output begins (or
// all of it, when no game starts). Every run ends with status 1.
TEST(StartUp, SizesSettledByArgumentAndPrompt) {
    struct startup_case {
        const char *what;
        std::vector<std::string> args;
        std::string input;
        int size;            // board_size afterwards
        bool set_up;         // the framed board, or the board untouched
        std::string output;  // what the output begins with ...
        bool whole_output;   // ... or all of it
    };
    const startup_case cases[] = {
        {"a size argument sets up the board without a prompt", {"5x"}, "", 5, true, human_first,
         false},
        // 27 is stored, so an empty answer does not fall back to 10.
        {"an out-of-range argument is kept until an answer settles the size", {"27"}, "\n4\n", 4,
         true, repeat(size_prompt, 2) + human_first, false},
        {"end of input at the size prompt sets up nothing", {}, "", 10, false, size_prompt + "\n",
         true},
        // 4294967301 would wrap to 5, a size in range; clamped it is out of range.
        {"a huge size argument is clamped and prompts", {"4294967301"}, "", INT_MAX, false,
         size_prompt + "\n", true},
        {"a huge negative size argument is clamped and prompts", {"-4294967291"}, "", INT_MIN,
         false, size_prompt + "\n", true},
        {"the second argument counts when the size came from the prompt", {"", "1"}, "3\n", 3,
         true, size_prompt + kestrel_first, false},
    };
    for (const startup_case &c : cases) {
        SCOPED_TRACE(c.what);
        const startup_run run = run_start_game(c.args, c.input);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.size, c.size);
        if (c.set_up)
            EXPECT_EQ(run.frame_ok, 1) << "the board's frame is not set up";
        else
            EXPECT_EQ(run.untouched, 1) << "the board was set up although no size was settled";
        if (c.whole_output)
            EXPECT_EQ(run.output, c.output);
        else
            EXPECT_EQ(run.output.compare(0, c.output.size(), c.output), 0)
                << "the output begins " << escaped_bytes(run.output, 0, c.output.size() + 8);
    }
}

// The narrow-terminal notice with every width it may be given: the whole text
// with both numbers, however many digits they have, or nothing at all. Each
// call runs in a child whose standard error goes where its output goes.
TEST(StartUp, NarrowTerminalNoticeHoldsItsNumbersWhole) {
    struct notice_case {
        int columns;
        int needed;
        bool notice;
    };
    const notice_case cases[] = {
        {84, 85, true},          {21, 22, true},   {85, 85, false},
        {86, 85, false},         {0, 85, false},   {-1, 85, false},
        {INT_MIN, 85, false},    {1, 85, true},    {INT_MAX - 1, INT_MAX, true},
        {999999, 1000000, true}, {INT_MAX, INT_MAX, false},
    };
    for (const notice_case &c : cases) {
        SCOPED_TRACE("columns " + std::to_string(c.columns) + ", needed " + std::to_string(c.needed));
        const program_run run = run_in_child(
            [&]() {
                std::fflush(stderr);
                dup2(STDOUT_FILENO, STDERR_FILENO);
                warn_if_narrow(c.columns, c.needed);
                std::fflush(stderr);
                return std::string();
            },
            "");
        ASSERT_EQ(run.exit_status, 0);
        const std::string want = c.notice ? narrow_notice_text(c.columns, c.needed) : "";
        EXPECT_EQ(run.output, want) << describe_difference(want, run.output);
    }
}

#endif  // HEXGAME_POSIX_PROCESSES
