// The engine protocol: hexgame as a Hex engine that graphical boards and
// tournament programs drive over standard input and output. The framing is
// the Go Text Protocol's (version 2); the commands are the Hex programs'.
//
// A command line is an optional numeric id, the command's name and its
// arguments, separated by blanks. Every command gets one answer: "=" (or
// "=ID") and a blank on success, "?" (or "?ID") and a blank on failure, then
// the result or the error message, then an empty line. A failed command
// changes nothing. Empty lines and comments ("#" to the end of the line)
// get no answer. Everything written is ASCII.
#ifndef HEXGAME_PROTOCOL_ENGINE_H
#define HEXGAME_PROTOCOL_ENGINE_H

// Bytes of a command line that are read; a longer line is answered with an
// error and the rest of it is skipped.
constexpr int COMMAND_LINE_SIZE = 1024;
// Words of a command line that are kept (the name and its arguments); more
// are counted, and every command refuses that many.
constexpr int MAX_WORDS = 8;
// The board size an engine starts with, before any boardsize command.
constexpr int ENGINE_START_SIZE = 11;

// What a command line holds.
constexpr int LINE_EMPTY = 0;    // blanks or a comment: no answer
constexpr int LINE_COMMAND = 1;  // words to answer, maybe after an id
constexpr int LINE_BAD_ID = 2;   // an id of more than ID_DIGITS digits

constexpr int ID_DIGITS = 9;  // ids are 0..999999999

struct command_line {
    int kind;        // LINE_EMPTY, LINE_COMMAND or LINE_BAD_ID
    int id;          // the id, -1 when the line has none
    int word_count;  // words after the id, all of them, the name first
    const char *words[MAX_WORDS];  // the first words, pointing into text
    char text[COMMAND_LINE_SIZE + 1];  // the cleaned line, words ended by zero bytes
};

// Reads one line of length bytes (no line end; NUL and non-ASCII bytes
// allowed) the protocol's way: control characters other than tabs are
// dropped, tabs are blanks, a "#" starts a comment; words are separated by
// blanks; a first word of digits only is the id. Fills *line; returns its
// kind.
int parse_command_line(const char *bytes, int length, command_line *line);

// How a session starts: the computer player that answers genmove (by its
// name; kestrel when there is none of that name), the swap rule and the live
// display (the command line's --opponent, --swap and --live-display).
struct session_settings {
    const char *opponent = "kestrel";
    int swap = 0;
    int live_display = 0;
};
extern session_settings session_start;

// Starts a session as session_start says: a board of ENGINE_START_SIZE,
// empty, with every player and the course of moves as a fresh run has them.
void start_engine_session();

// Carries out one line of length bytes against the session and returns the
// whole answer ("" for an empty line or a comment). overlong says that the
// line was longer than COMMAND_LINE_SIZE and only its first bytes are given:
// unless a comment begins within them, it is answered with an error and
// nothing is carried out. The answer stays valid until the next call.
const char *engine_answer(const char *bytes, int length, int overlong);

// Set by quit: the session is over.
extern int engine_quit;

// The protocol mode: a session over standard input and output until quit or
// the end of input. Returns the exit status, 0.
int run_engine();

#endif
