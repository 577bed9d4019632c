// Runs a program as a child process with given arguments and standard input
// bytes, and collects its standard output bytes and exit status.
#ifndef HEXGAME_TESTS_RUN_PROGRAM_H
#define HEXGAME_TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

struct program_run {
    std::string output;      // everything written to standard output
    int exit_status = -1;    // the exit status, when the program exited
    int signal = 0;          // the signal that ended it, 0 when it exited
    bool timed_out = false;  // killed after the time limit
};

// Input is fed through a pipe and closed after its last byte (end of input).
program_run run_program(const std::string &path, const std::vector<std::string> &args,
                        const std::string &input, int timeout_seconds = 20);

// Reads a whole file as bytes; throws std::runtime_error when it cannot.
std::string read_file_bytes(const std::string &path);

// Bytes from..to of a byte string as readable text: printable ASCII as it
// is, a newline as \n, every other byte as \xHH.
std::string escaped_bytes(const std::string &bytes, size_t from = 0,
                          size_t to = std::string::npos);

// Describes where two byte strings first differ, with both shown around that
// byte (non-ASCII and control bytes as \xHH); empty when they are equal.
std::string describe_difference(const std::string &expected, const std::string &actual);

#endif
