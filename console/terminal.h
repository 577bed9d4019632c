// The game's one boundary with what it talks to. The game prints Shift_JIS
// (code page 932) through out_text, out_char and out_format, and reads its
// lines through in_line; it never asks where the bytes go. A pipe or a file
// gets exactly the game's bytes. A terminal gets the same text in its own
// character set, each character of ambiguous width followed by a blank where
// the terminal shows such characters one column wide, so that every glyph
// keeps the two columns the picture counts on. With colour asked for
// (--color, NO_COLOR), the stones are wrapped in colour sequences; no other
// part of the game writes any.
#ifndef HEXGAME_CONSOLE_TERMINAL_H
#define HEXGAME_CONSOLE_TERMINAL_H

#if defined(__GNUC__)
#define HEXGAME_PRINTF_LIKE(format_index, first_arg) \
    __attribute__((format(printf, format_index, first_arg)))
#else
#define HEXGAME_PRINTF_LIKE(format_index, first_arg)
#endif

// Environment settings. HEXGAME_AMBIGUOUS_WIDTH=1 or 2 says how many columns
// the terminal gives a character of ambiguous width (the circles and stars),
// instead of asking the terminal; HEXGAME_RAW_SJIS=1 sends the game's
// Shift_JIS bytes to the terminal unchanged. Neither changes what a pipe or a
// file receives. NO_COLOR (any value but the empty one) turns colour off
// unless --color=always asks for it.
constexpr const char *AMBIGUOUS_WIDTH_SETTING = "HEXGAME_AMBIGUOUS_WIDTH";
constexpr const char *RAW_SJIS_SETTING = "HEXGAME_RAW_SJIS";

// --color: when the terminal boundary colours the stones.
constexpr int COLOR_AUTO = 0;    // only on a terminal that is not "dumb"
constexpr int COLOR_ALWAYS = 1;  // also on a pipe or a file
constexpr int COLOR_NEVER = 2;

// Looks once, before the game, at what standard output is and sets up the
// output for it, colouring the stones as colour (a COLOR_*) says. Standard output that is no terminal is left exactly as it
// is, and nothing is allocated then.
void terminal_start(int colour);

// For the engine protocol, whose other end is a program: standard output and
// standard error carry the same bytes on every system (each line ends with
// LF alone, also on Windows), and nothing else is set up.
void protocol_streams_start();

// Columns of the terminal on standard output; 0 when standard output is no
// terminal or its width is unknown.
int terminal_columns();

// The game's output, in Shift_JIS: a string, one byte, a printf format.
void out_text(const char *text);
void out_char(char byte);
void out_format(const char *format, ...) HEXGAME_PRINTF_LIKE(1, 2);

// Whether a write or a flush of standard output has failed (the stream's
// error stays set, whoever wrote: the game, the protocol, the usage).
int out_failed();

// At the end: flushes standard output and says whether everything written
// there got out (1) or a write or the flush failed (0).
int out_finish();

// A notice on standard error, in Shift_JIS, converted like the game's output
// when standard error is a terminal too.
void out_notice(const char *text);

// Reads one line from standard input like fgets: at most size - 1 bytes,
// up to and including a newline. Bytes that the start-up took from the
// terminal ahead of the game come first. A line read from a terminal holds
// no control sequence (a terminal's answers, the arrow keys): each is taken
// out whole before the line is handed on. Returns buffer, or nullptr when no
// line comes.
char *in_line(char *buffer, int size);

// Whether a whole line typed ahead is already waiting to be read, with both
// standard input and standard output on a terminal: bytes the start-up read
// ahead, the rest of a line read before, or a line the terminal holds
// unread. Asked before a prompt is written: the terminal echoed such a line
// before the prompt, so after reading it the game ends the prompt's line
// itself. Always 0 for a pipe or a file, on either stream.
int typed_line_waiting();

// Whether line, its line end (CR, LF) aside, is text (Shift_JIS) as the
// user typed it: the text's own bytes, or, where the output is converted
// for a terminal, the bytes of the terminal's character set (a UTF-8
// terminal sends a Japanese word in UTF-8).
int typed_text_is(const char *line, const char *text);

// Throws away what was read from the terminal ahead of the game, and what is
// left of a line read from a terminal, as before the start-up.
void forget_typed_ahead();

// A line on standard error that shows a computer player thinking, written
// over by the next one (Shift_JIS, converted like a notice). Only when both
// standard output and standard error are terminals; a pipe or a file gets
// nothing. The line never takes the terminal's last column: a longer one is
// shown without its label, or cut after a whole word. Ctrl-C while it is
// shown blanks it before the interrupt ends the program. out_progress_end
// erases the line, if one is shown.
void out_progress(const char *text);
void out_progress_end();

#endif
