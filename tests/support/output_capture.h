// The standard streams swapped in-process: standard input read from given
// bytes, and file descriptor 1 pointed at a scratch file (or at the null
// device) until it is put back, so that tests, fuzz targets and benchmarks
// can run the game's own reading and printing many times in one process.
#ifndef HEXGAME_TESTS_OUTPUT_CAPTURE_H
#define HEXGAME_TESTS_OUTPUT_CAPTURE_H

#include <string>

// From now on standard input reads exactly these bytes, then ends. (Defined
// in the platform's file, platform_posix.cpp or platform_windows.cpp.)
void feed_standard_input(const std::string &bytes);

// From now on standard output goes into a scratch file (the same one each
// time, emptied first) ...
void capture_standard_output();
// ... or nowhere, for runs whose output nobody reads (whole games in a loop).
void discard_standard_output();
// Puts the earlier standard output back and returns everything written since
// the capture ("" after a discard). Does nothing when nothing was caught.
std::string collect_standard_output();

#endif
