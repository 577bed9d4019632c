// Runs whose standard output goes away: a reader that leaves after 100 bytes
// (as `| head -c 100` does), an output pipe already closed at the start,
// /dev/full, and no standard output at all. With SIGPIPE at its default the
// program dies of it at its next write; with SIGPIPE ignored its writes fail (EPIPE, ENOSPC), its next read
// of a line reports no line, and the game ends with exit status 1. Either way
// it ends promptly, also while its input never ends. Each run has a time
// limit, so a program that goes on makes the test fail, not hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace {

constexpr int LIMIT_SECONDS = 10;

enum class input_kind {
    same_move_forever,  // "3c" again and again: placed once, then refused forever
    no_size_forever,    // "x" again and again: the size prompt comes back forever
    silent_open,        // a pipe that stays open and sends nothing
};

enum class output_kind {
    reader_leaves,  // a pipe whose reader takes 100 bytes and closes its end
    closed_pipe,    // a pipe whose reader has gone before the program starts
    full_device,    // /dev/full: every write fails with ENOSPC
    no_descriptor,  // standard output closed: every write fails with EBADF
};

struct closed_case {
    const char *name;
    std::vector<std::string> args;
    input_kind input;
    output_kind output;
    bool ignore_sigpipe;
};

// Writes the line into fd until the reader has gone (the test ignores
// SIGPIPE, so the write fails) or stop is set; runs as a thread of the test.
void feed_forever(int fd, const char *line, const std::atomic<bool> *stop) {
    const std::size_t length = std::char_traits<char>::length(line);
    while (!stop->load()) {
        pollfd ready = {fd, POLLOUT, 0};
        if (poll(&ready, 1, 50) <= 0)
            continue;
        if (write(fd, line, length) < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

void PrintTo(const closed_case &run, std::ostream *out) { *out << run.name; }

class ClosedOutput : public ::testing::TestWithParam<closed_case> {};

TEST_P(ClosedOutput, TheGameEndsPromptly) {
    const closed_case &run = GetParam();
    signal(SIGPIPE, SIG_IGN);  // the test's own writes must not kill it

    int input[2];
    ASSERT_NO_THROW(child_safe_pipe(input));
    int output_fd = -1;
    int reader_fd = -1;
    if (run.output == output_kind::full_device) {
        output_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(output_fd, 0) << "cannot open /dev/full";
    } else if (run.output != output_kind::no_descriptor) {
        int output[2];
        ASSERT_NO_THROW(child_safe_pipe(output));
        output_fd = output[1];
        reader_fd = output[0];
        if (run.output == output_kind::closed_pipe) {
            close(reader_fd);
            reader_fd = -1;
        }
    }

    program_streams streams;
    streams.input = input[0];
    streams.output = run.output == output_kind::no_descriptor ? STREAM_CLOSED : output_fd;
    streams.ignore_sigpipe = run.ignore_sigpipe;
    const auto started = std::chrono::steady_clock::now();
    running_program game;
    ASSERT_NO_THROW(game = start_program(HEXGAME_PROGRAM, run.args, streams));
    close(input[0]);
    if (output_fd >= 0)
        close(output_fd);

    // The input: lines without end from a thread of the test (whose write
    // end is the only one), or a pipe that stays open and silent.
    std::atomic<bool> stop_feeding{false};
    std::thread feeder;
    if (run.input != input_kind::silent_open) {
        fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
        feeder = std::thread(feed_forever, input[1],
                             run.input == input_kind::same_move_forever ? "3c\n" : "x\n", &stop_feeding);
    }
    const auto deadline = started + std::chrono::seconds(LIMIT_SECONDS);

    // head -c 100: take 100 bytes, then leave.
    std::size_t taken = 0;
    if (run.output == output_kind::reader_leaves) {
        char bytes[100];
        while (taken < sizeof bytes && std::chrono::steady_clock::now() < deadline) {
            pollfd ready = {reader_fd, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            ssize_t n = read(reader_fd, bytes + taken, sizeof bytes - taken);
            if (n <= 0)
                break;
            taken += static_cast<std::size_t>(n);
        }
        close(reader_fd);
    }

    const program_run ended = finish_program(&game, deadline);
    stop_feeding = true;
    if (feeder.joinable())
        feeder.join();
    close(input[1]);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (run.output == output_kind::reader_leaves) {
        EXPECT_EQ(taken, 100u) << "the reader did not get its 100 bytes";
    }
    ASSERT_FALSE(ended.timed_out) << "the game did not end within " << LIMIT_SECONDS
                                  << " s after its output went away";
    if (run.ignore_sigpipe || run.output == output_kind::full_device ||
        run.output == output_kind::no_descriptor) {
        ASSERT_EQ(ended.signal, 0) << "ended by signal " << ended.signal;
        EXPECT_EQ(ended.exit_status, 1);
    } else {
        ASSERT_NE(ended.signal, 0) << "exited with " << ended.exit_status
                                   << " instead of dying of SIGPIPE";
        EXPECT_EQ(ended.signal, SIGPIPE);
    }
    EXPECT_LT(seconds, 5.0) << "the game took " << seconds << " s to end";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClosedOutput,
    ::testing::Values(
        closed_case{"reader_leaves_sigpipe_default", {"5"}, input_kind::same_move_forever,
                    output_kind::reader_leaves, false},
        closed_case{"reader_leaves_sigpipe_ignored", {"5"}, input_kind::same_move_forever,
                    output_kind::reader_leaves, true},
        closed_case{"reader_leaves_at_size_prompt_sigpipe_default", {"27"},
                    input_kind::no_size_forever, output_kind::reader_leaves, false},
        closed_case{"reader_leaves_at_size_prompt_sigpipe_ignored", {"27"},
                    input_kind::no_size_forever, output_kind::reader_leaves, true},
        closed_case{"computer_first_reader_leaves_sigpipe_ignored", {"5", "1"},
                    input_kind::same_move_forever, output_kind::reader_leaves, true},
        closed_case{"dev_full_endless_lines", {"5"}, input_kind::same_move_forever,
                    output_kind::full_device, false},
        closed_case{"dev_full_silent_input", {"5"}, input_kind::silent_open,
                    output_kind::full_device, false},
        closed_case{"dev_full_at_size_prompt_silent_input", {}, input_kind::silent_open,
                    output_kind::full_device, false},
        closed_case{"no_descriptor_silent_input", {"5"}, input_kind::silent_open,
                    output_kind::no_descriptor, false},
        closed_case{"no_descriptor_endless_lines", {"5", "1"}, input_kind::same_move_forever,
                    output_kind::no_descriptor, false},
        closed_case{"closed_pipe_silent_input_sigpipe_default", {"5"}, input_kind::silent_open,
                    output_kind::closed_pipe, false},
        closed_case{"closed_pipe_silent_input_sigpipe_ignored", {"5"}, input_kind::silent_open,
                    output_kind::closed_pipe, true},
        closed_case{"closed_pipe_at_size_prompt_sigpipe_ignored", {"2"}, input_kind::silent_open,
                    output_kind::closed_pipe, true}),
    [](const ::testing::TestParamInfo<closed_case> &info) { return std::string(info.param.name); });

}  // namespace
