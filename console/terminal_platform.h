// What the terminal boundary shares between its portable parts (Shift_JIS
// widths and encoding in terminal_sjis.cpp, input in terminal_input.cpp,
// output and colour in terminal_output.cpp, the thinking line in
// terminal_thinking_line.cpp) and the part for one platform
// (terminal_posix.cpp or terminal_windows.cpp). Nothing else includes this
// header.
#ifndef HEXGAME_CONSOLE_TERMINAL_PLATFORM_H
#define HEXGAME_CONSOLE_TERMINAL_PLATFORM_H

#include <csignal>
#include <cstdio>

// Set by the platform's terminal_start; all 0 (bytes unchanged) until then.
extern int output_encodes;    // standard output goes through platform_encode
extern int notice_encodes;    // standard error goes through platform_encode
extern int ambiguous_padded;  // a blank follows each character of ambiguous width
extern int output_colours;    // stones on standard output get colour sequences
extern int input_controls;    // how lines read from standard input are cleaned (INPUT_*)
extern int output_terminal;   // standard output is a terminal

// What a line read from standard input may hold of a terminal's control
// sequences, and so what in_line takes out of it.
constexpr int INPUT_AS_IS = 0;      // no terminal: every byte stays, read as fgets reads
constexpr int INPUT_SEVEN_BIT = 1;  // ESC [ ... and ESC O x; bytes 80..9F are text
constexpr int INPUT_UTF8 = 2;       // also 9B and 8F (alone or as C2 9B, C2 8F) outside a character
constexpr int INPUT_SJIS = 3;       // 7-bit forms only: 8F and 9B begin double-byte characters
constexpr int INPUT_EUC = 4;        // also 9B, and 8F where it begins no character

// The character set to write to a terminal whose locale names codeset
// (nl_langinfo's CODESET): nullptr for Shift_JIS and code page 932, whose
// bytes go unchanged; "UTF-8" for UTF-8, for ASCII (the C locale: a terminal
// that shows these texts at all is a UTF-8 one) and for no codeset; the
// codeset itself otherwise, to be tried.
const char *terminal_charset(const char *codeset);

// Makes platform_encode write charset, or the bytes unchanged for nullptr.
// Returns 0, changing nothing, when charset cannot hold the game's texts.
// Defined by the platform.
int use_charset(const char *charset);

// Writes the one Shift_JIS character of length bytes (1 or 2) in the
// terminal's character set into out. Returns the bytes written, or -1 when
// the character has no form there or does not fit. Defined by the platform.
int platform_encode(const char *character, int length, char *out, int capacity);

// The settings in the environment, read the same way on every platform.
// The ambiguous width: 1 or 2 from "1" or "2", 0 for anything else (ask the
// terminal). The raw switch: 1 for "1", 0 otherwise.
int ambiguous_width_setting(const char *value);
int raw_sjis_setting(const char *value);

// Whether a Windows console gets a blank after each character of ambiguous
// width, from the two settings' values: only when the width setting says
// one column and the raw switch is not on, which leaves the bytes alone.
int console_pads_ambiguous(const char *width_value, const char *raw_value);

// Columns of a console window whose leftmost and rightmost columns are left
// and right (both inside the window, as Windows gives them).
int window_columns(int left, int right);

// Bytes of a Shift_JIS character that begins with lead: 2 for the lead
// bytes of code page 932 (81..9F, E0..FC), 1 for any other byte.
int sjis_length(unsigned char lead);

// Whether the double-byte character (lead, trail) is one whose Unicode form
// has ambiguous East Asian width (neither Wide nor Fullwidth), such as the
// circles and stars: one column in many terminals, two in a Shift_JIS one.
int sjis_ambiguous(unsigned char lead, unsigned char trail);

// Converts length bytes of Shift_JIS text character by character with
// platform_encode, a blank after each ambiguous character when
// ambiguous_padded is set, into out. A character without a form in the
// terminal's set becomes one '?' per byte, so it keeps its width. Returns
// the bytes written; stops before a character that would not fit.
int encode_text(const char *text, int length, char *out, int capacity);

// Finds the terminal's answer to "where is the cursor" (ESC [ row ; column R)
// in bytes read from a terminal of input kind kind (INPUT_*). Returns 1 and
// its start, its length, the row and the column when a whole answer is
// there; 0 otherwise. Numbers beyond 100000 read as 100000. Where the kind
// allows 8-bit controls (UTF-8, as C2 9B or 9B alone, and EUC-JP), the
// answer may begin with the 8-bit CSI instead of ESC [, outside a character.
int find_position_report(const char *bytes, int length, int kind, int *start, int *report_length,
                         int *row, int *column);

// The columns a character took, from where the cursor stood before it and
// after it: 1 or 2, or 0 when the answers make no such sense (another row,
// the cursor not moved, or moved further).
int measured_width(int row_before, int column_before, int row_after, int column_after);

// Input the start-up read from the terminal while it waited for an answer:
// kept and handed to the game's first reads, never lost.
void keep_typed_ahead(const char *bytes, int length);

// What input kind a terminal gets whose output goes in charset (as
// terminal_charset names it; nullptr for Shift_JIS bytes unchanged).
int input_kind_for(const char *charset);

// Takes every whole control sequence out of length bytes of a line read from
// a terminal of input kind kind: CSI (ESC [, parameter bytes 30..3F,
// intermediate bytes 20..2F, a final byte 40..7E) and SS3 (ESC O and one
// byte 40..7E), and where kind allows, their 8-bit forms. Bytes of an
// unfinished or malformed sequence are text and stay, as does every byte of
// a character of the terminal's set. Returns the length left; the bytes left
// keep their order.
int strip_terminal_replies(char *bytes, int length, int kind);

// Whether the stones are coloured: option is --color's COLOR_*, term the
// TERM setting, no_color the NO_COLOR setting (nullptr when unset).
// --color=always and --color=never decide alone; otherwise a non-empty
// NO_COLOR turns colour off, and it is on only for a terminal whose type is
// known and not "dumb".
int colour_wanted(int option, int output_is_terminal, const char *term, const char *no_color);

// Bytes of the longest leading part of length bytes of Shift_JIS text that
// takes at most columns display columns, whole characters only: a
// double-byte character takes two columns, any other byte one.
int sjis_fit(const char *text, int length, int columns);

// The part of the thinking line text (length bytes of Shift_JIS) shown in
// columns display columns: the whole line when it fits; else the line
// without its label (what follows its first full-width colon) when that
// fits; else the line cut after its last whole word that fits, or by whole
// characters when no word does. Returns the bytes shown, from *start.
int progress_fit(const char *text, int length, int columns, int *start);

// Columns of the thinking line on standard error, for an interrupt to blank
// before the program ends; 0 when no line is shown.
extern volatile std::sig_atomic_t progress_on_screen;

// Called once, when the thinking line is first shown: from then on an
// interrupt from the keyboard (Ctrl-C) blanks the line shown, then ends the
// program as the interrupt ends it without the line. An interrupt that the
// program's starter set to be ignored stays ignored. Defined by the platform.
void watch_interrupt();

// The colour (an SGR sequence) of the stone glyph lead, trail on a
// terminal in colour; nullptr for any other character.
const char *stone_colour(unsigned char lead, unsigned char trail);

// Whether the terminal on standard input holds a whole line not yet read
// (the terminal in line mode: a line counts once its newline is typed).
// Defined by the platform; 0 where it cannot tell.
int platform_line_waiting();

// Compares two names of character sets, ASCII letters without case.
bool same_charset_name(const char *a, const char *b);

// Writes length bytes of Shift_JIS text to stream, converted when encodes is
// set and with the stones coloured when colours is set; in as few writes as
// the room allows.
void emit_text(std::FILE *stream, int encodes, int colours, const char *text, int length);

// The size of standard output's buffer when it is a console that takes the
// game's bytes and shows a double-byte character split between two writes
// as two wrong ones (Windows' consoles); 0 elsewhere. Set by the platform's
// start-up, which gives standard output a buffer of that size: the text is
// then flushed only between whole characters.
extern int console_output_room;

// Writes bytes to stream; to standard output on such a console, flushing
// first when they would not fit in what is left of its buffer, and never
// between the two bytes of a character. The Shift_JIS cut of a text that
// fits in room bytes: its longest prefix of whole characters.
void write_whole(std::FILE *stream, const char *bytes, int length);
int whole_characters(const char *bytes, int length, int room);

#endif
