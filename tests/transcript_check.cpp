// Runs one whole-program transcript: the program with the case's arguments
// and input, its output compared byte for byte with the expected file.
//
// A case is a directory:
//   args      the arguments, one per line (an empty line is an empty
//             argument); absent: no arguments
//   input     the bytes given on standard input; absent: empty input
//   expected  the exact bytes expected on standard output
//   status    the expected exit status; absent: 1
//   expected_stderr  the exact bytes expected on standard error; absent:
//             standard error is not looked at (it stays the runner's own)
//
// Two variants hold where standard input is read in text mode (Windows), and
// expect the case's own output and status:
//   --crlf    every LF of the input sent as CR LF: the same lines are read;
//   --ctrl-z  a Ctrl-Z byte (0x1A) after the input, then more lines: the
//             input ends at the Ctrl-Z, so those lines are never read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

bool file_exists(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (char ch : text) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Lines that would change any game of the cases they are added to: an
// answer to the size prompt, a move, a give-up.
const char after_ctrl_z[] = "5\n1a\n2b\n-1a\n";

std::string with_crlf(const std::string &input) {
    std::string lines;
    for (char ch : input) {
        if (ch == '\n')
            lines += '\r';
        lines += ch;
    }
    return lines;
}

}  // namespace

int main(int argc, char **argv) {
    const char *variant = argc == 4 ? argv[1] : "";
    if ((argc != 3 && argc != 4) ||
        (argc == 4 && std::strcmp(variant, "--crlf") != 0 && std::strcmp(variant, "--ctrl-z") != 0)) {
        std::fprintf(stderr, "usage: transcript_check [--crlf | --ctrl-z] PROGRAM CASE-DIRECTORY\n");
        return 2;
    }
    const std::string program = argv[argc - 2];
    const std::string dir = std::string(argv[argc - 1]) + "/";
    try {
        std::vector<std::string> args;
        if (file_exists(dir + "args"))
            args = split_lines(read_file_bytes(dir + "args"));
        std::string input = file_exists(dir + "input") ? read_file_bytes(dir + "input") : "";
        std::string expected = read_file_bytes(dir + "expected");
        int status = 1;
        if (file_exists(dir + "status"))
            status = std::atoi(read_file_bytes(dir + "status").c_str());

        if (std::strcmp(variant, "--crlf") == 0)
            input = with_crlf(input);
        else if (std::strcmp(variant, "--ctrl-z") == 0)
            input += '\x1a' + std::string(after_ctrl_z);

        // Standard error is compared only where the case expects some.
        const bool has_errors = file_exists(dir + "expected_stderr");
        const std::string expected_errors = has_errors ? read_file_bytes(dir + "expected_stderr") : "";
        program_run run = run_program(program, args, input, 20, has_errors);
        bool ok = true;
        if (run.timed_out) {
            std::printf("FAIL: the program did not end within the time limit\n");
            ok = false;
        } else if (run.signal != 0) {
            std::printf("FAIL: the program was killed by signal %d\n", run.signal);
            ok = false;
        } else if (run.exit_status != status) {
            std::printf("FAIL: exit status %d, expected %d\n", run.exit_status, status);
            ok = false;
        }
        std::string difference = describe_difference(expected, run.output);
        if (!difference.empty()) {
            std::printf("FAIL: %s", difference.c_str());
            ok = false;
        }
        const std::string error_difference =
            has_errors ? describe_difference(expected_errors, run.errors) : "";
        if (!error_difference.empty()) {
            std::printf("FAIL: standard error: %s", error_difference.c_str());
            ok = false;
        }
        return ok ? 0 : 1;
    } catch (const std::exception &error) {
        std::printf("FAIL: %s\n", error.what());
        return 1;
    }
}
