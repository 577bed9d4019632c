// Points the process's standard input at given bytes and collects what it
// writes to standard output, so that the fuzz targets can drive the game's
// own reading and printing in-process, many times in one process.
#ifndef HEXGAME_TESTS_FUZZ_STDIO_SWAP_H
#define HEXGAME_TESTS_FUZZ_STDIO_SWAP_H

#include <string>

// From now on standard input reads exactly these bytes, then ends.
void feed_standard_input(const std::string &bytes);

// Sends standard output into a scratch file until collect_standard_output,
// which returns everything written meanwhile and puts the old output back.
void capture_standard_output();
std::string collect_standard_output();

// Prints what went wrong, with the input that shows it, and aborts: libFuzzer
// keeps the input as a finding, the seed replay fails.
[[noreturn]] void fuzz_failure(const std::string &what, const std::string &input);

#endif
