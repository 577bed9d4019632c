// What the terminal boundary shares between its portable part
// (terminal.cpp) and the part for one platform (terminal_posix.cpp or
// terminal_windows.cpp). Nothing else includes this header.
#ifndef HEXGAME_CONSOLE_TERMINAL_PLATFORM_H
#define HEXGAME_CONSOLE_TERMINAL_PLATFORM_H

// Set by the platform's terminal_start; all 0 (bytes unchanged) until then.
extern int output_encodes;    // standard output goes through platform_encode
extern int notice_encodes;    // standard error goes through platform_encode
extern int ambiguous_padded;  // a blank follows each character of ambiguous width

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
// in bytes. Returns 1 and its start, its length and the column when a whole
// answer is there; 0 otherwise.
int find_position_report(const char *bytes, int length, int *start, int *report_length,
                         int *column);

// Input the start-up read from the terminal while it waited for an answer:
// kept and handed to the game's first reads, never lost.
void keep_typed_ahead(const char *bytes, int length);
// The terminal did not answer in time: an answer that comes later is taken
// out of the line it arrives in, so it never reaches the game as input.
void expect_late_report();

#endif
