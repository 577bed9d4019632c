// Output that fails is said: with standard output /dev/full or closed, the
// usage, the version and the engine protocol end with status 2 and a notice
// on standard error, and the dialogue game keeps its status 1 with the same
// notice; its record then claims no forfeit for input that did not end. A
// shell sets the streams up, as a user's redirection does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// "hexgame: 標準出力に書けません\n"
const std::string output_failed_text =
    "hexgame: \x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xaf\x82\xdc\x82\xb9\x82\xf1\n";

struct output_case {
    const char *name;
    const char *redirection;  // what the shell does with standard output
    std::vector<std::string> args;
    const char *input;
    int status;  // the exit status expected
};

// Runs the program with its standard output redirected by the shell and
// standard error caught.
program_run run_redirected(const output_case &each) {
    std::vector<std::string> args = {"-c", std::string("exec \"$0\" \"$@\" ") + each.redirection,
                                     HEXGAME_PROGRAM};
    args.insert(args.end(), each.args.begin(), each.args.end());
    return run_program("/bin/sh", args, each.input, 20, true);
}

TEST(FailedOutput, IsSaidWithAStatusThatSaysSo) {
    const output_case cases[] = {
        {"help_to_a_full_device", ">/dev/full", {"--help"}, "", 2},
        {"help_without_output", ">&-", {"--help"}, "", 2},
        {"version_to_a_full_device", ">/dev/full", {"--version"}, "", 2},
        {"version_without_output", ">&-", {"--version"}, "", 2},
        {"protocol_to_a_full_device", ">/dev/full", {"--htp"}, "name\nquit\n", 2},
        {"protocol_without_output", ">&-", {"--htp"}, "name\nquit\n", 2},
        {"protocol_input_ends", ">/dev/full", {"--htp"}, "name\n", 2},
        {"dialogue_to_a_full_device", ">/dev/full", {"5"}, "3c\n4d\n", 1},
        {"dialogue_at_the_size_prompt", ">/dev/full", {}, "5\n3c\n", 1},
        {"dialogue_without_output", ">&-", {"5", "1"}, "3c\n", 1},
    };
    for (const output_case &each : cases) {
        SCOPED_TRACE(each.name);
        const program_run run = run_redirected(each);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exit_status, each.status);
        EXPECT_EQ(run.errors, output_failed_text) << escaped_bytes(run.errors);
    }
}

// The same runs with output that works say nothing and keep their status:
// the notice comes from the failure, not from the redirection.
TEST(FailedOutput, OutputThatWorksSaysNothing) {
    const output_case cases[] = {
        {"help", ">/dev/null", {"--help"}, "", 0},
        {"version", ">/dev/null", {"--version"}, "", 0},
        {"protocol", ">/dev/null", {"--htp"}, "name\nquit\n", 0},
        {"dialogue", ">/dev/null", {"5"}, "3c\n-1a\n", 1},
    };
    for (const output_case &each : cases) {
        SCOPED_TRACE(each.name);
        const program_run run = run_redirected(each);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, each.status);
        EXPECT_EQ(run.errors, "") << escaped_bytes(run.errors);
    }
}

// The record of a game nobody could see: the moves so far, no result, and
// above all no forfeit "because the input ended" while lines were waiting.
TEST(FailedOutput, TheRecordClaimsNoForfeit) {
    const std::string record = testing::TempDir() + "hexgame_failed_output.sgf";
    std::remove(record.c_str());
    const output_case each = {"record", ">/dev/full", {"--record=" + record, "5"}, "3c\n4d\n5e\n", 1};
    const program_run run = run_redirected(each);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, output_failed_text) << escaped_bytes(run.errors);
    const std::string written = read_file_bytes(record);
    EXPECT_EQ(written.rfind("(;FF[4]GM[11]SZ[5]", 0), 0u) << escaped_bytes(written);
    EXPECT_EQ(written.find("RE["), std::string::npos) << escaped_bytes(written);
    EXPECT_EQ(written.find("+F"), std::string::npos) << escaped_bytes(written);
    std::remove(record.c_str());
}

}  // namespace
