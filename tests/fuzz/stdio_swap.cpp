/*
 * Ends a failed check by writing the message and escaped input to stderr, then aborting.
 */
#include "tests/fuzz/stdio_swap.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/run_program.h"

void fuzz_failure(const std::string &what, const std::string &input) {
    // Flushed first, since abort need not write out buffered output.
    std::fflush(stdout);
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n  input (%zu bytes): \"%s\"\n", what.c_str(),
                 input.size(), escaped_bytes(input).c_str());
    std::abort();
}
