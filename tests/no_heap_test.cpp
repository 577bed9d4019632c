// The game keeps its whole state in fixed global arrays and gives standard
// input and output buffers of its own: a complete run of the real program,
// counted by valgrind, makes no heap allocation at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/game_texts.h"
#include "tests/support/run_program.h"

namespace {

const char program[] = HEXGAME_PROGRAM;
const char valgrind[] = VALGRIND_PROGRAM;

struct heap_count {
    bool found = false;  // valgrind printed its heap summary
    long allocs = -1;
};

// Reads "total heap usage: N allocs, ..." from a valgrind log; N may hold
// thousands separators.
heap_count read_heap_usage(const std::string &log) {
    heap_count count;
    const std::string key = "total heap usage: ";
    std::size_t at = log.find(key);
    if (at == std::string::npos)
        return count;
    std::size_t end = log.find(" allocs", at);
    if (end == std::string::npos)
        return count;
    std::string digits;
    for (std::size_t i = at + key.size(); i < end; i++)
        if (log[i] != ',')
            digits += log[i];
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return count;
    count.found = true;
    count.allocs = std::atol(digits.c_str());
    return count;
}

struct counted_run {
    program_run run;
    heap_count heap;
    std::string log;
};

// Runs a program under valgrind's memory checker with the given arguments
// and input; a memory error turns the exit status into 99.
counted_run run_counted(const std::string &path, const std::vector<std::string> &args,
                        const std::string &input) {
    char log_path[] = "/tmp/hexgame_valgrind_XXXXXX";
    int fd = mkstemp(log_path);
    if (fd >= 0)
        close(fd);
    std::vector<std::string> valgrind_args = {"--log-file=" + std::string(log_path), "--error-exitcode=99",
                                              path};
    valgrind_args.insert(valgrind_args.end(), args.begin(), args.end());
    counted_run counted;
    counted.run = run_program(valgrind, valgrind_args, input, 300);
    try {
        counted.log = read_file_bytes(log_path);
    } catch (const std::exception &) {
        counted.log.clear();
    }
    std::remove(log_path);
    counted.heap = read_heap_usage(counted.log);
    return counted;
}

bool valgrind_usable(std::string &why) {
#ifdef HEXGAME_SANITIZED
    why = "the sanitizer runtime cannot run under valgrind";
    return false;
#else
    if (access(valgrind, X_OK) != 0) {
        why = "valgrind is not installed";
        return false;
    }
    return true;
#endif
}

struct game {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string last_line;  // what the run ends with, empty: not checked
};

// Size 26 from the command line. The user fills row Ｚ from column 1 on;
// the lane walk goes down column 1 and reaches row 25 only, so the user wins.
std::string fill_row_z() {
    std::string input;
    for (int col = 1; col <= 26; col++)
        input += std::to_string(col) + "z\n";
    return input;
}

const std::string human_wins = win_text(0);

TEST(NoHeap, AWholeGameAllocatesNothing) {
    std::string why;
    if (!valgrind_usable(why))
        GTEST_SKIP() << why;

    const game games[] = {
        {"size 26, the user wins along the last row", {"26"}, fill_row_z(), human_wins},
        // Size prompt with an empty answer (size 10), the walk first, an
        // unreadable line, a refused cell, a stone, then giving up.
        {"size from the prompt, refusals, then giving up", {"", "1"}, "\nzz\n99a\n5e\n-1a\n", ""},
        {"input ends at the size prompt", {}, "", ""},
        // The companions: take-backs, the words listed, a hint on one
        // thread, a take-back after kestrel's win.
        {"with --assist",
         {"--assist", "--threads=1", "--hint-think=0.1", "3"},
         "undo\n1a\nundo\nxyz\nhint\n1a\n1b\n1c\nundo\n-1a\n",
         ""},
    };
    for (const game &g : games) {
        SCOPED_TRACE(g.name);
        counted_run counted = run_counted(program, g.args, g.input);
        ASSERT_FALSE(counted.run.timed_out);
        EXPECT_EQ(counted.run.exit_status, 1) << "99 means valgrind found a memory error\n" << counted.log;
        ASSERT_TRUE(counted.heap.found) << "no heap summary in the valgrind log:\n" << counted.log;
        EXPECT_EQ(counted.heap.allocs, 0) << counted.log;
        if (!g.last_line.empty()) {
            ASSERT_GE(counted.run.output.size(), g.last_line.size());
            EXPECT_EQ(counted.run.output.substr(counted.run.output.size() - g.last_line.size()), g.last_line)
                << "the game did not end as expected";
        }
    }
}

// The engine protocol allocates nothing either: a session of many games,
// every command, both colours, undo, the largest board's picture and a line
// too long to read whole; with each player of the roster's first two.
TEST(NoHeap, AProtocolSessionAllocatesNothing) {
    std::string why;
    if (!valgrind_usable(why))
        GTEST_SKIP() << why;
    std::string commands =
        "protocol_version\nname\nversion\nlist_commands\nknown_command play\n"
        "boardsize 11\ngenmove b\ngenmove w\nplay b a1\ngenmove b\nundo\nundo\nshowboard\n"
        "final_score\nhexgui-analyze_commands\nfoo\nplay b z99\n" +
        std::string(3000, 'x') + "\nclear_board\nboardsize 26 26\n";
    for (int i = 0; i < 20; i++)
        commands += "genmove b\ngenmove w\n";
    commands += "showboard\nboardsize 3\ngenmove w\nundo\nplay b a1\nplay b a2\nplay b a3\nfinal_score\nquit\n";
    for (const char *opponent : {"--opponent=kestrel", "--opponent=random"}) {
        SCOPED_TRACE(opponent);
        counted_run counted = run_counted(program, {"--htp", opponent, "--seed=7"}, commands);
        ASSERT_FALSE(counted.run.timed_out);
        EXPECT_EQ(counted.run.exit_status, 0) << "99 means valgrind found a memory error\n" << counted.log;
        ASSERT_TRUE(counted.heap.found) << "no heap summary in the valgrind log:\n" << counted.log;
        EXPECT_EQ(counted.heap.allocs, 0) << counted.log;
        EXPECT_NE(counted.run.output.find("= B+\n\n"), std::string::npos) << "the last game was not played";
    }
}

// The tree search player: with one thread it allocates nothing (at the top
// level with the solver beside the tree too, and with the network's search);
// with two
// (the top level), the one worker thread it starts at its first search is
// all, so a game of six moves allocates exactly what a game of one move does.
TEST(NoHeap, FalconsHeapUseDoesNotGrowWithTheMoves) {
    std::string why;
    if (!valgrind_usable(why))
        GTEST_SKIP() << why;
    const std::string one_move = "1a\n-1a\n";
    std::string six_moves;
    for (int col = 1; col <= 6; col++)
        six_moves += std::to_string(col) + "a\n";  // a cell the player took is refused and the next one tried
    six_moves += "-1a\n";
    const std::vector<std::string> one_thread = {"--opponent=falcon", "--level=2", "--threads=1", "--seed=4", "9"};
    // Only the top level, on the clock, searches with more than one thread.
    const std::vector<std::string> two_threads = {"--opponent=falcon", "--level=6", "--think=0.05", "--threads=2",
                                                  "--seed=4", "9"};

    // The top level on one thread: the solver takes its share of each move
    // on 7 x 7, its table and frames static too.
    const std::vector<std::string> top_one_thread = {"--opponent=falcon", "--level=6", "--think=0.2", "--threads=1",
                                                     "--seed=4", "7"};
    // The network's search, on the clock and at a budget of visits, its
    // tree kept from move to move.
    const std::vector<std::string> network_clock = {"--opponent=falcon", "--level=6", "--think=0.2", "--network",
                                                    "--seed=4", "9"};
    const std::vector<std::string> network_visits = {"--opponent=falcon", "--network-visits=200", "--seed=4", "9"};
    for (const auto *args : {&one_thread, &top_one_thread, &network_clock, &network_visits}) {
        counted_run single = run_counted(program, *args, six_moves);
        EXPECT_EQ(single.run.exit_status, 1) << single.log;
        ASSERT_TRUE(single.heap.found) << single.log;
        EXPECT_EQ(single.heap.allocs, 0) << single.log;
    }

    counted_run shorter = run_counted(program, two_threads, one_move);
    counted_run longer = run_counted(program, two_threads, six_moves);
    EXPECT_EQ(shorter.run.exit_status, 1) << shorter.log;
    EXPECT_EQ(longer.run.exit_status, 1) << longer.log;
    ASSERT_TRUE(shorter.heap.found) << shorter.log;
    ASSERT_TRUE(longer.heap.found) << longer.log;
    EXPECT_EQ(longer.heap.allocs, shorter.heap.allocs) << shorter.log << longer.log;
    // The longer game really had more moves of the player.
    EXPECT_GT(longer.run.output.size(), shorter.run.output.size() * 2);
}

// The same count taken on a program that does allocate: the measurement sees
// allocations when there are some.
TEST(NoHeap, TheCountSeesAllocationsWhereThereAreSome) {
    std::string why;
    if (!valgrind_usable(why))
        GTEST_SKIP() << why;
    const char sort_program[] = "/usr/bin/sort";
    if (access(sort_program, X_OK) != 0)
        GTEST_SKIP() << "no sort program to compare with";
    counted_run counted = run_counted(sort_program, {}, "b\na\n");
    ASSERT_TRUE(counted.heap.found) << counted.log;
    EXPECT_GT(counted.heap.allocs, 0);
    EXPECT_EQ(counted.run.output, "a\nb\n");
}

}  // namespace
