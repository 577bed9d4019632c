// An independent referee for whole runs of the program: given the arguments,
// the bytes on standard input, the bytes written to standard output and the
// exit status, it replays the console user's side of the dialogue and checks
// every byte of the output against the rules of the game. Shared by the
// whole-game fuzz target and the whole-game self-check.
#ifndef HEXGAME_TESTS_FUZZ_GAME_REFEREE_H
#define HEXGAME_TESTS_FUZZ_GAME_REFEREE_H

#include <cstddef>
#include <string>
#include <vector>

// The "%d" conversion, written out: C-locale white space, an optional sign,
// one or more decimal digits. A number beyond the 32-bit range is clamped to
// INT_MIN or INT_MAX. Returns true with the number and the offset just after
// its last digit; false when the text holds no number.
bool referee_scan_int(const char *text, int *value, std::size_t *end = nullptr);

// A move line: the "%d%c" pattern, then "%c%d" when that does not give two
// items; the letter A..Z or a..z names rows 1..26. True with column and row.
bool referee_parse_move(const char *text, int *col, int *row);

// Lines as a 100-byte fgets buffer takes them: up to and including a newline,
// at most 99 bytes, the last one possibly without a newline. The text of a
// line is what a C string sees of it: the bytes before the first NUL.
class line_feed {
  public:
    explicit line_feed(const std::string &input) : input_(input) {}
    // False when no line comes (end of input).
    bool next(std::string *text);

  private:
    const std::string &input_;
    std::size_t at_ = 0;
};

// Checks one whole run. Returns an empty string when every rule holds,
// otherwise a description of the first violation and where it happened.
std::string referee_check_run(const std::vector<std::string> &args, const std::string &input,
                              const std::string &output, int exit_status);

#endif
