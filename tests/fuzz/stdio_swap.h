// What the fuzz targets share: the standard streams swapped in-process
// (tests/support/output_capture.h), and how a failed check is reported.
#ifndef HEXGAME_TESTS_FUZZ_STDIO_SWAP_H
#define HEXGAME_TESTS_FUZZ_STDIO_SWAP_H

#include <string>

// feed_standard_input, capture_standard_output, collect_standard_output.
#include "tests/support/output_capture.h"

// Prints what went wrong, with the input that shows it, and aborts: libFuzzer
// keeps the input as a finding, the seed replay fails.
[[noreturn]] void fuzz_failure(const std::string &what, const std::string &input);

#endif
