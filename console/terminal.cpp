#include "console/terminal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/terminal_platform.h"
#include "core/options.h"

#ifdef _WIN32
#include <io.h>
#define HEXGAME_ISATTY _isatty
#else
#include <unistd.h>
#define HEXGAME_ISATTY isatty
#endif

int output_encodes = 0;    // standard output goes through platform_encode
int notice_encodes = 0;    // standard error goes through platform_encode
int ambiguous_padded = 0;  // a blank follows each character of ambiguous width
int output_colours = 0;    // stones on standard output get colour sequences
int input_controls = INPUT_AS_IS;  // how lines read from standard input are cleaned

namespace {

// Room for the longest formatted text of the game (a message with two names
// and glyphs is under 100 bytes), and for one character in the terminal's
// set with the blank that may follow it.
constexpr int TEXT_ROOM = 1024;
constexpr int ENCODED_ROOM = 16;
// Text converted for a stream before it is written, so that a notice goes
// out in one piece: the usage, the longest, is under 3 KB in UTF-8.
constexpr int EMIT_ROOM = 8192;

// Bytes read from the terminal ahead of the game, handed to the first reads.
constexpr int TYPED_AHEAD_ROOM = 4096;
char typed_ahead[TYPED_AHEAD_ROOM];
int typed_ahead_start = 0;
int typed_ahead_end = 0;

// A line read from a terminal, its control sequences taken out, handed to
// the game's reads in pieces of their buffers. A longer line is cleaned in
// parts of this size.
constexpr int LINE_ROOM = 4096;
char line_store[LINE_ROOM];
int line_start = 0;
int line_end = 0;

// The stones' colours: each side its own, the highlighted stones (the last
// move, the winning chain) bold and bright. Select Graphic Rendition.
const char colour_reset[] = "\x1b[0m";
const char *stone_colour(unsigned char lead, unsigned char trail) {
    if (lead != 0x81)
        return nullptr;
    switch (trail) {
    case 0x9B: return "\x1b[36m";    // a white circle: side 1's stone and edges
    case 0x9C: return "\x1b[1;96m";  // a black circle: side 1 highlighted
    case 0x99: return "\x1b[31m";    // a white star: side 2's stone and edges
    case 0x9A: return "\x1b[1;91m";  // a black star: side 2 highlighted
    default: return nullptr;
    }
}

// Double-byte characters of code page 932 whose Unicode character is of
// ambiguous East Asian width, as ranges of (lead << 8 | trail). Made from
// Unicode's East Asian Width property (python3's unicodedata) over every
// character of the code page; gaps between ranges hold only Wide and
// Fullwidth characters, codes that are no character lie anywhere.
const unsigned short ambiguous_ranges[][2] = {
    {0x814C, 0x814C},  // ´
    {0x814E, 0x814E},  // ¨
    {0x815C, 0x815D},  // ― ‐
    {0x8161, 0x8161},  // ∥
    {0x8163, 0x8168},  // … .. ”
    {0x817D, 0x8180},  // ± × ÷
    {0x8182, 0x8182},  // ≠
    {0x8185, 0x818E},  // ≦ .. ℃
    {0x8198, 0x81A6},  // § ☆ ★ ○ ● ◎ ◇ ◆ □ ■ △ ▲ ▽ ▼ ※
    {0x81A8, 0x81AB},  // → ← ↑ ↓
    {0x81B8, 0x81C9},  // ∈ .. ∨
    {0x81CB, 0x81FC},  // ⇒ .. ◯
    {0x839F, 0x875D},  // Greek, Cyrillic, box drawing, circled numbers .. Ⅹ
    {0x8782, 0x8782},  // №
    {0x8784, 0x8784},  // ℡
    {0x8790, 0x879C},  // ≒ .. ∪
    {0xEEEF, 0xEEF8},  // ⅰ .. ⅹ
    {0xF040, 0xFA53},  // private use, then ⅰ .. Ⅹ
    {0xFA59, 0xFA5B},  // № ℡ ∵
};

// Writes Shift_JIS text to a stream, converted when encodes is set and with
// the stones coloured when colours is set; in as few writes as the room
// allows.
void emit(std::FILE *stream, int encodes, int colours, const char *text, int length) {
    if (!encodes && !colours) {
        std::fwrite(text, 1, static_cast<std::size_t>(length), stream);
        return;
    }
    static char out[EMIT_ROOM];
    const int most_per_character = ENCODED_ROOM + 2 * 16;
    int used = 0;
    int done = 0;
    while (done < length) {
        const unsigned char lead = static_cast<unsigned char>(text[done]);
        int size = sjis_length(lead);
        if (done + size > length)
            size = length - done;
        if (used + most_per_character > EMIT_ROOM) {
            std::fwrite(out, 1, static_cast<std::size_t>(used), stream);
            used = 0;
        }
        const char *colour =
            colours && size == 2 ? stone_colour(lead, static_cast<unsigned char>(text[done + 1]))
                                 : nullptr;
        if (colour != nullptr) {
            std::memcpy(out + used, colour, std::strlen(colour));
            used += static_cast<int>(std::strlen(colour));
        }
        int n = size;
        if (encodes)
            n = encode_text(text + done, size, out + used, ENCODED_ROOM);
        else
            std::memcpy(out + used, text + done, static_cast<std::size_t>(size));
        used += n;
        if (colour != nullptr) {
            // After the blank that may pad the stone: a blank shows no colour.
            std::memcpy(out + used, colour_reset, sizeof colour_reset - 1);
            used += static_cast<int>(sizeof colour_reset - 1);
        }
        done += size;
    }
    std::fwrite(out, 1, static_cast<std::size_t>(used), stream);
}

// Compares two names of character sets, ASCII letters without case.
bool same_name(const char *a, const char *b) {
    for (;; a++, b++) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

int text_length(const char *text) { return static_cast<int>(std::strlen(text)); }

bool in_range(unsigned char byte, int low, int high) { return byte >= low && byte <= high; }

// Bytes of the CSI sequence's body (parameters, intermediates and the final
// byte) at bytes, or 0 when no whole body is there.
int csi_body(const unsigned char *bytes, int length) {
    int at = 0;
    while (at < length && in_range(bytes[at], 0x30, 0x3F))
        at++;
    while (at < length && in_range(bytes[at], 0x20, 0x2F))
        at++;
    return at < length && in_range(bytes[at], 0x40, 0x7E) ? at + 1 : 0;
}

// Bytes of the whole control sequence that begins at bytes, or 0.
int control_sequence(const unsigned char *bytes, int length, int kind) {
    // The introducer: ESC [ or ESC O, or an 8-bit CSI (9B) or SS3 (8F).
    int introducer = 0;
    bool csi = false;
    if (length >= 2 && bytes[0] == 0x1B && (bytes[1] == '[' || bytes[1] == 'O')) {
        introducer = 2;
        csi = bytes[1] == '[';
    } else if (kind == INPUT_UTF8 && length >= 2 && bytes[0] == 0xC2 &&
               (bytes[1] == 0x9B || bytes[1] == 0x8F)) {
        introducer = 2;  // U+009B or U+008F written in UTF-8
        csi = bytes[1] == 0x9B;
    } else if ((kind == INPUT_UTF8 || kind == INPUT_EUC) && (bytes[0] == 0x9B || bytes[0] == 0x8F)) {
        introducer = 1;  // not within a character: the text's characters were taken first
        csi = bytes[0] == 0x9B;
    }
    if (introducer == 0)
        return 0;
    if (csi) {
        const int body = csi_body(bytes + introducer, length - introducer);
        return body > 0 ? introducer + body : 0;
    }
    return introducer < length && in_range(bytes[introducer], 0x40, 0x7E) ? introducer + 1 : 0;
}

// Bytes of the character of the terminal's set that begins at bytes: a
// whole multi-byte character, else 1.
int text_character(const unsigned char *bytes, int length, int kind) {
    const unsigned char lead = bytes[0];
    if (kind == INPUT_UTF8) {
        const int size = in_range(lead, 0xC2, 0xDF) ? 2 : in_range(lead, 0xE0, 0xEF) ? 3
                         : in_range(lead, 0xF0, 0xF4)   ? 4
                                                        : 1;
        if (size > length)
            return 1;
        for (int i = 1; i < size; i++) {
            if (!in_range(bytes[i], 0x80, 0xBF))
                return 1;
        }
        // U+0080..U+009F are the C1 controls, no text.
        if (lead == 0xC2 && bytes[1] <= 0x9F)
            return 1;
        return size;
    }
    if (kind == INPUT_SJIS) {
        if (sjis_length(lead) == 2 && length >= 2 &&
            (in_range(bytes[1], 0x40, 0x7E) || in_range(bytes[1], 0x80, 0xFC)))
            return 2;
        return 1;
    }
    if (kind == INPUT_EUC) {
        if (lead == 0x8E && length >= 2 && in_range(bytes[1], 0xA1, 0xDF))
            return 2;
        if (lead == 0x8F && length >= 3 && in_range(bytes[1], 0xA1, 0xFE) &&
            in_range(bytes[2], 0xA1, 0xFE))
            return 3;
        if (in_range(lead, 0xA1, 0xFE) && length >= 2 && in_range(bytes[1], 0xA1, 0xFE))
            return 2;
    }
    return 1;
}

// The next byte of input: bytes read ahead first, then standard input.
int next_input_byte() {
    if (typed_ahead_start < typed_ahead_end)
        return static_cast<unsigned char>(typed_ahead[typed_ahead_start++]);
    return std::getc(stdin);
}

// Reads the next line (up to its newline, the end of input, or as much as
// the store holds) into the store and cleans it. Returns 0 when no byte came.
int fill_line() {
    int length = 0;
    while (length < LINE_ROOM) {
        const int byte = next_input_byte();
        if (byte == EOF)
            break;
        line_store[length++] = static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
    if (length == 0)
        return 0;
    line_start = 0;
    line_end = input_controls == INPUT_AS_IS ? length
                                             : strip_terminal_replies(line_store, length, input_controls);
    return 1;
}

// Whether the store holds a byte, refilled as often as a part cleans to
// nothing; 0 at the end of input.
int line_waiting() {
    while (line_start == line_end) {
        if (!fill_line())
            return 0;
    }
    return 1;
}

}  // namespace

const char *terminal_charset(const char *codeset) {
    if (codeset == nullptr || codeset[0] == '\0')
        return "UTF-8";
    // Names of Shift_JIS in the C libraries' locales, compared without case.
    static const char *const unchanged[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932",
                                            "WINDOWS-31J", "MS_KANJI", "MS932"};
    for (const char *name : unchanged) {
        if (same_name(codeset, name))
            return nullptr;
    }
    static const char *const ascii[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646",
                                        "UTF-8", "UTF8"};
    for (const char *name : ascii) {
        if (same_name(codeset, name))
            return "UTF-8";
    }
    return codeset;
}

int ambiguous_width_setting(const char *value) {
    if (value == nullptr)
        return 0;
    if (std::strcmp(value, "1") == 0)
        return 1;
    if (std::strcmp(value, "2") == 0)
        return 2;
    return 0;
}

int raw_sjis_setting(const char *value) { return value != nullptr && std::strcmp(value, "1") == 0; }

int sjis_length(unsigned char lead) {
    return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

int sjis_ambiguous(unsigned char lead, unsigned char trail) {
    const unsigned code = static_cast<unsigned>(lead) << 8 | trail;
    for (const auto &range : ambiguous_ranges) {
        if (code >= range[0] && code <= range[1])
            return 1;
    }
    return 0;
}

int encode_text(const char *text, int length, char *out, int capacity) {
    int done = 0;
    int written = 0;
    while (done < length) {
        const unsigned char lead = static_cast<unsigned char>(text[done]);
        int size = sjis_length(lead);
        if (done + size > length)
            size = length - done;  // a lead byte without its trail: no character
        char character[8];
        int n = lead < 0x80 ? 1 : -1;
        if (n == 1)
            character[0] = static_cast<char>(lead);  // ASCII is ASCII in every set we write
        else if (size == sjis_length(lead))
            n = platform_encode(text + done, size, character, sizeof character);
        // A blank after a character of ambiguous width; a character without
        // a form in the terminal's set is one '?' per byte, as wide as before.
        int padded = 0;
        if (n < 0) {
            n = size;
            std::memset(character, '?', static_cast<std::size_t>(n));
        } else if (ambiguous_padded && size == 2) {
            padded = sjis_ambiguous(lead, static_cast<unsigned char>(text[done + 1]));
        }
        if (written + n + padded > capacity)
            break;
        std::memcpy(out + written, character, static_cast<std::size_t>(n));
        written += n;
        if (padded)
            out[written++] = ' ';
        done += size;
    }
    return written;
}

int find_position_report(const char *bytes, int length, int *start, int *report_length,
                         int *row, int *column) {
    for (int i = 0; i + 1 < length; i++) {
        if (bytes[i] != '\x1b' || bytes[i + 1] != '[')
            continue;
        // ESC [ digits ; digits R
        int j = i + 2;
        int numbers = 0;
        int value = 0;
        int first = 0;
        int digits = 0;
        while (j < length) {
            const char c = bytes[j];
            if (c >= '0' && c <= '9') {
                if (value < 100000)
                    value = value * 10 + (c - '0');
                if (value > 100000)
                    value = 100000;
                digits++;
            } else if (c == ';' && numbers == 0 && digits > 0) {
                numbers = 1;
                first = value;
                value = 0;
                digits = 0;
            } else {
                break;
            }
            j++;
        }
        if (j < length && bytes[j] == 'R' && numbers == 1 && digits > 0) {
            *start = i;
            *report_length = j + 1 - i;
            *row = first;
            *column = value;
            return 1;
        }
    }
    return 0;
}

void keep_typed_ahead(const char *bytes, int length) {
    const int room = TYPED_AHEAD_ROOM - typed_ahead_end;
    if (length > room)
        length = room;
    if (length <= 0)
        return;
    std::memcpy(typed_ahead + typed_ahead_end, bytes, static_cast<std::size_t>(length));
    typed_ahead_end += length;
}

int measured_width(int row_before, int column_before, int row_after, int column_after) {
    if (row_after != row_before)
        return 0;
    const int moved = column_after - column_before;
    return moved == 1 || moved == 2 ? moved : 0;
}

int input_kind_for(const char *charset) {
    if (charset == nullptr)
        return INPUT_SJIS;
    if (same_name(charset, "UTF-8"))
        return INPUT_UTF8;
    static const char *const euc[] = {"EUC-JP", "EUCJP", "EUC-JP-MS", "EUC-JISX0213", "UJIS"};
    for (const char *name : euc) {
        if (same_name(charset, name))
            return INPUT_EUC;
    }
    return INPUT_SEVEN_BIT;
}

int strip_terminal_replies(char *bytes, int length, int kind) {
    const unsigned char *in = reinterpret_cast<const unsigned char *>(bytes);
    int kept = 0;
    int at = 0;
    while (at < length) {
        const int control = control_sequence(in + at, length - at, kind);
        if (control > 0) {
            at += control;
            continue;
        }
        const int character = text_character(in + at, length - at, kind);
        std::memmove(bytes + kept, bytes + at, static_cast<std::size_t>(character));
        kept += character;
        at += character;
    }
    return kept;
}

int colour_wanted(int option, int output_is_terminal, const char *term, const char *no_color) {
    if (option == COLOR_NEVER)
        return 0;
    if (option == COLOR_ALWAYS)
        return 1;
    if (no_color != nullptr && no_color[0] != '\0')
        return 0;
    return output_is_terminal && term != nullptr && term[0] != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

void out_text(const char *text) {
    if (!output_encodes && !output_colours) {
        std::fputs(text, stdout);
        return;
    }
    emit(stdout, output_encodes, output_colours, text, text_length(text));
}

void out_char(char byte) {
    if (!output_encodes) {
        std::putchar(static_cast<unsigned char>(byte));  // one byte is never a stone
        return;
    }
    emit(stdout, 1, 0, &byte, 1);
}

void out_format(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    if (!output_encodes && !output_colours) {
        std::vprintf(format, arguments);
    } else {
        static char text[TEXT_ROOM];
        int length = std::vsnprintf(text, sizeof text, format, arguments);
        if (length >= static_cast<int>(sizeof text))
            length = static_cast<int>(sizeof text) - 1;
        if (length > 0)
            emit(stdout, output_encodes, output_colours, text, length);
    }
    va_end(arguments);
}

void out_notice(const char *text) {
    std::fflush(stdout);
    emit(stderr, notice_encodes, 0, text, text_length(text));
    std::fflush(stderr);
}

char *in_line(char *buffer, int size) {
    if (size <= 0)
        return nullptr;
    // A pipe or a file, with nothing read ahead: exactly what fgets reads.
    if (input_controls == INPUT_AS_IS && typed_ahead_start == typed_ahead_end &&
        line_start == line_end)
        return std::fgets(buffer, size, stdin);
    // From the store, refilled as it runs out: a line longer than the store
    // is handed out in the same pieces as a shorter one.
    int length = 0;
    while (length < size - 1) {
        if (!line_waiting())
            break;
        const char byte = line_store[line_start++];
        buffer[length++] = byte;
        if (byte == '\n')
            break;
    }
    if (length == 0)
        return nullptr;
    buffer[length] = '\0';
    return buffer;
}

void forget_typed_ahead() {
    typed_ahead_start = 0;
    typed_ahead_end = 0;
    line_start = 0;
    line_end = 0;
}

namespace {

int progress_columns = 0;  // columns of the thinking line shown, 0 for none
int progress_shown = -1;   // whether it is shown at all; -1 before the first line

bool progress_wanted() {
    if (progress_shown < 0)
        progress_shown = HEXGAME_ISATTY(1) && HEXGAME_ISATTY(2) ? 1 : 0;
    return progress_shown != 0;
}

// Writes the line shown, or blanks over it, in one piece: a carriage return,
// the text, and blanks over what is left of a longer line shown before.
void write_progress(const char *text, int length, int back_to_start) {
    static char piece[512];
    int used = 0;
    piece[used++] = '\r';
    if (length > static_cast<int>(sizeof piece) / 2)
        length = static_cast<int>(sizeof piece) / 2;
    std::memcpy(piece + used, text, static_cast<std::size_t>(length));
    used += length;
    for (int column = length; column < progress_columns && used < static_cast<int>(sizeof piece) - 1; column++)
        piece[used++] = ' ';
    if (back_to_start)
        piece[used++] = '\r';
    emit(stderr, notice_encodes, 0, piece, used);
}

}  // namespace

void out_progress(const char *text) {
    if (!progress_wanted())
        return;
    std::fflush(stdout);
    const int length = text_length(text);
    write_progress(text, length, 0);
    std::fflush(stderr);
    progress_columns = length;  // a Shift_JIS byte is one column
}

void out_progress_end() {
    if (progress_columns == 0)
        return;
    write_progress("", 0, 1);
    std::fflush(stderr);
    progress_columns = 0;
}
