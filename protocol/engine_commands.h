// What every command handler of the engine protocol shares, inside
// protocol/: the result of the command being answered, which a handler
// writes with reply or gives up with fail, and the readers of arguments that
// several commands take. engine.cpp defines them, owns the result and frames
// it. Each handler reads its own arguments, writes its result and returns 1,
// or returns fail(message) having changed nothing.
#ifndef HEXGAME_PROTOCOL_ENGINE_COMMANDS_H
#define HEXGAME_PROTOCOL_ENGINE_COMMANDS_H

#include "protocol/engine.h"

#if defined(__GNUC__)
#define HEXGAME_REPLY_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define HEXGAME_REPLY_FORMAT
#endif

// Appends to the result; what would not fit is cut off.
void reply(const char *format, ...) HEXGAME_REPLY_FORMAT;

// A failed command: the result is its message alone. Returns 0.
int fail(const char *format, ...) HEXGAME_REPLY_FORMAT;

// The words a command takes, after its name.
inline bool arguments_are(const command_line &line, int count) { return line.word_count == count + 1; }

// The one argument of a command that takes a colour and nothing else: its
// side. Returns 1, or fail's 0 for another count of words or a word that
// names no colour.
int colour_argument(const command_line &line, int *side);

// A number of digits only, without sign, of at most most_digits digits
// (leading zeros count). Returns 1 with the number; 0 for anything else,
// leaving it untouched.
int digits_number(const char *text, int most_digits, int *value);

#endif
