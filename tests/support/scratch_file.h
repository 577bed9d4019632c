// A temporary file for catching a test's output: opened for reading and
// writing in binary mode, and gone from the disk once it is closed.
#ifndef HEXGAME_TESTS_SCRATCH_FILE_H
#define HEXGAME_TESTS_SCRATCH_FILE_H

#include <cstdio>

// Like std::tmpfile, on every platform: Windows' own tmpfile writes into the
// root of the current drive with names that clash between parallel runs, so
// there the file is made in the user's temporary folder under a name the
// system makes unique, and marked to be deleted when its last handle closes.
// Returns nullptr when no file can be made.
std::FILE *scratch_file();

// The name of the platform's null device ("/dev/null", "NUL").
const char *null_device();

#endif
