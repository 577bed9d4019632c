// Runs whose standard output goes away: a reader that leaves after 100 bytes
// (as `| head -c 100` does), an output pipe already closed at the start,
// /dev/full, and no standard output at all. With SIGPIPE at its default the program dies of it at its next
// write; with SIGPIPE ignored its writes fail (EPIPE, ENOSPC), its next read
// of a line reports no line, and the game ends with exit status 1. Either way
// it ends promptly, also while its input never ends. Each run has a time
// limit, so a program that goes on makes the test fail, not hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// A sanitizer's report must not pass for the game's own exit status 1.
const bool sanitizer_exit_codes = [] {
    setenv("ASAN_OPTIONS", "exitcode=86", 0);
    setenv("UBSAN_OPTIONS", "exitcode=86:print_stacktrace=1", 0);
    return true;
}();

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

// Writes the line into fd until the reader has gone; runs as its own process.
[[noreturn]] void feed_forever(int fd, const char *line) {
    signal(SIGPIPE, SIG_DFL);
    const std::size_t length = std::char_traits<char>::length(line);
    for (;;)
        if (write(fd, line, length) < 0 && errno != EINTR)
            _exit(0);
}

// Waits for pid until the deadline; true with its status when it ended.
bool wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int *status) {
    for (;;) {
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PrintTo(const closed_case &run, std::ostream *out) { *out << run.name; }

class ClosedOutput : public ::testing::TestWithParam<closed_case> {};

TEST_P(ClosedOutput, TheGameEndsPromptly) {
    const closed_case &run = GetParam();
    signal(SIGPIPE, SIG_IGN);  // the test's own writes must not kill it

    int input[2];
    ASSERT_EQ(pipe(input), 0);
    int output_fd = -1;
    int reader_fd = -1;
    if (run.output == output_kind::full_device) {
        output_fd = open("/dev/full", O_WRONLY);
        ASSERT_GE(output_fd, 0) << "cannot open /dev/full";
    } else if (run.output != output_kind::no_descriptor) {
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        output_fd = output[1];
        reader_fd = output[0];
        if (run.output == output_kind::closed_pipe) {
            close(reader_fd);
            reader_fd = -1;
        }
    }

    pid_t feeder = -1;
    if (run.input != input_kind::silent_open) {
        feeder = fork();
        ASSERT_GE(feeder, 0);
        if (feeder == 0) {
            close(input[0]);
            if (output_fd >= 0)
                close(output_fd);
            if (reader_fd >= 0)
                close(reader_fd);
            feed_forever(input[1], run.input == input_kind::same_move_forever ? "3c\n" : "x\n");
        }
    }

    std::vector<std::string> words = run.args;
    words.insert(words.begin(), HEXGAME_PROGRAM);
    std::vector<char *> argv;
    for (auto &word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);

    const auto started = std::chrono::steady_clock::now();
    pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        dup2(input[0], STDIN_FILENO);
        if (run.output == output_kind::no_descriptor)
            close(STDOUT_FILENO);
        else
            dup2(output_fd, STDOUT_FILENO);
        close(input[0]);
        close(input[1]);
        if (output_fd >= 0)
            close(output_fd);
        if (reader_fd >= 0)
            close(reader_fd);
        signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(input[0]);
    if (output_fd >= 0)
        close(output_fd);
    if (feeder > 0)
        close(input[1]);  // the feeder holds the only write end now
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

    int status = 0;
    const bool ended = wait_until(game, deadline, &status);
    if (!ended) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
    }
    if (feeder > 0) {
        kill(feeder, SIGKILL);
        waitpid(feeder, nullptr, 0);
    } else {
        close(input[1]);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (run.output == output_kind::reader_leaves) {
        EXPECT_EQ(taken, 100u) << "the reader did not get its 100 bytes";
    }
    ASSERT_TRUE(ended) << "the game did not end within " << LIMIT_SECONDS
                       << " s after its output went away";
    if (run.ignore_sigpipe || run.output == output_kind::full_device ||
        run.output == output_kind::no_descriptor) {
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status)
                                         << " instead of dying of SIGPIPE";
        EXPECT_EQ(WTERMSIG(status), SIGPIPE);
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
