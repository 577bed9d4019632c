// Reading the user's answers: one line at a time, and decimal numbers in the
// grammar of the game's move and size texts.
#ifndef HEXGAME_CONSOLE_LINE_INPUT_H
#define HEXGAME_CONSOLE_LINE_INPUT_H

// Bytes of a line buffer: a read takes at most LINE_BUFFER - 1 bytes of a
// line; the rest of a longer line stays in the input for the next read.
constexpr int LINE_BUFFER = 100;

// Flushes standard output, so a prompt is on the screen before the wait, then
// reads one line into buffer. Returns 0 when no line comes (end of input or a
// read error) and when the output can no longer be written, since a game
// nobody can see cannot go on; 1 otherwise.
int read_line(char *buffer, int size);

// Scans a decimal number the way the "%d" conversion does (leading white
// space, an optional sign, digits), but clamps a number beyond the 32-bit
// range to INT_MIN or INT_MAX instead of wrapping. Returns 1 and stores the
// number (and, when rest is given, where the text after the digits begins);
// returns 0 when the text holds no number, leaving value untouched.
int scan_int(const char *text, int *value, const char **rest = nullptr);

#endif
