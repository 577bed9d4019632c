// Fuzz target: a whole game over arbitrary bytes, played in-process by the
// game's own start-up, and every byte of its output checked by the referee.
//
// The input chooses the arguments too. Its first byte, modulo 3, is the
// number of arguments; each argument is the next line (up to a newline, and
// like every argument a C string, so up to a NUL as well); everything after
// is standard input. So "25\n1\n3c\n-1a\n" runs `hexgame 5 1` with the
// input lines 3c and -1a.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/settings_reset.h"
#include "core/game_state.h"
#include "core/options.h"
#include "core/startup.h"
#include "tests/fuzz/game_referee.h"
#include "tests/fuzz/stdio_swap.h"

namespace {

// Whether the start-up refuses argument as its first option: an unknown
// option, or a known one with a value it cannot take.
int refused_option(const std::string &argument) {
    std::string copy = argument;
    char name[] = "hexgame";
    char *argv[] = {name, &copy[0], nullptr};
    int first_argument = 0;
    const int result = parse_options(2, argv, &first_argument);
    reset_settings();
    return result == OPTIONS_UNKNOWN || result == OPTIONS_BAD_VALUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // No bytes at all: no arguments and empty input.
    const int count = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 3;
    std::size_t at = bytes.empty() ? 0 : 1;
    std::vector<std::string> args;
    for (int i = 0; i < count; i++) {
        std::size_t newline = bytes.find('\n', at);
        std::size_t end = newline == std::string::npos ? bytes.size() : newline;
        std::string arg = bytes.substr(at, end - at);
        args.push_back(arg.substr(0, arg.find('\0')));
        at = newline == std::string::npos ? bytes.size() : newline + 1;
    }
    const std::string input = bytes.substr(at);
    // Options that the start-up takes would start the protocol mode or write
    // a record; those runs are not the dialogue game the referee knows.
    // --help, --version and options that are refused still run.
    if (!args.empty() && args[0].compare(0, 2, "--") == 0 && args[0] != "--" && args[0] != "--help" &&
        args[0] != "--version" && refused_option(args[0]) == 0)
        return 0;

    std::vector<std::string> argument_store = args;
    argument_store.insert(argument_store.begin(), "hexgame");
    std::vector<char *> argv;
    for (auto &arg : argument_store)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    reset_game();  // as a fresh process has it
    feed_standard_input(input);
    capture_standard_output();
    const int status = start_game(static_cast<int>(argument_store.size()), argv.data());
    const std::string output = collect_standard_output();

    const std::string verdict = referee_check_run(args, input, output, status);
    if (!verdict.empty())
        fuzz_failure(verdict, bytes);
    return 0;
}
