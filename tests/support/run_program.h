// Runs a program, or a function of the test program, as a child process with
// given standard input bytes, and collects its standard output bytes and exit
// status. The platform's part is tests/support/platform_posix.cpp or
// platform_windows.cpp, chosen by tests/CMakeLists.txt.
#ifndef HEXGAME_TESTS_RUN_PROGRAM_H
#define HEXGAME_TESTS_RUN_PROGRAM_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct program_run {
    std::string output;      // everything written to standard output
    std::string report;      // what run_in_child's body returned
    std::string errors;      // standard error, when run_program was asked to catch it
    int exit_status = -1;    // the exit status, when the program exited
    int signal = 0;          // the signal that ended it, 0 when it exited
    bool timed_out = false;  // killed after the time limit
};

// A child that prints far more than any game (64 MiB) is killed as well; its
// run then has a signal but did not time out.

// Input is fed through a pipe and closed after its last byte (end of input).
// On POSIX systems the child's sanitizers, when it has them, report with exit
// status 86, never with the game's own 1. Standard error is the runner's own
// unless catch_errors is set; then it comes back in the run's errors.
program_run run_program(const std::string &path, const std::vector<std::string> &args,
                        const std::string &input, int timeout_seconds = 20,
                        bool catch_errors = false);

// POSIX only (HEXGAME_POSIX_PROCESSES): runs body in a forked copy of this
// process, its standard input and output as run_program gives them, and hands
// back what body returns as the run's report; the child then exits with 0.
// For functions that play a game to its end or may never return.
program_run run_in_child(const std::function<std::string()> &body, const std::string &input,
                         int timeout_seconds = 20);

// POSIX only (HEXGAME_POSIX_PROCESSES): a program started and left running,
// for tests that speak to it while it runs (an engine's conversation) or give
// it standard streams of their own (a full device, a pipe whose reader
// leaves). The child gets the same sanitizer settings as run_program's.
struct running_program {
    int pid = -1;
    int input = -1;   // write end of its standard input, when STREAM_PIPE
    int output = -1;  // read end of its standard output, when STREAM_PIPE
};

// What a started program's standard input or output is: a new pipe to the
// test, no descriptor at all, or any descriptor >= 0 the test passes.
constexpr int STREAM_PIPE = -1;
constexpr int STREAM_CLOSED = -2;

struct program_streams {
    int input = STREAM_PIPE;
    int output = STREAM_PIPE;
    bool ignore_sigpipe = false;  // SIGPIPE ignored in the program, or at its default
};

// A pipe whose ends a started program does not inherit (close-on-exec): a
// test's own end left open in the program would keep it from seeing its
// input end or its reader go. Throws std::runtime_error when it fails.
void child_safe_pipe(int ends[2]);

// Starts path with args; the test's end of each STREAM_PIPE is in the result.
// Throws std::runtime_error when it cannot.
running_program start_program(const std::string &path, const std::vector<std::string> &args,
                              const program_streams &streams);

// Waits for a started program to end until the deadline, then kills it;
// closes the test's ends of its pipes. The run's exit status or signal and
// whether it timed out (its output is not collected here).
program_run finish_program(running_program *program, std::chrono::steady_clock::time_point deadline);

// Reads a whole file as bytes; throws std::runtime_error when it cannot.
std::string read_file_bytes(const std::string &path);

// Bytes from..to of a byte string as readable text: printable ASCII as it
// is, a newline as \n, every other byte (a backslash and a double quote
// too) as \xHH. The one byte escaper of the tests.
std::string escaped_bytes(const std::string &bytes, size_t from = 0,
                          size_t to = std::string::npos);

// Describes where two byte strings first differ, with both shown around that
// byte (non-ASCII and control bytes as \xHH); empty when they are equal.
std::string describe_difference(const std::string &expected, const std::string &actual);

#endif
