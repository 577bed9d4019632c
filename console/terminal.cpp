#include "console/terminal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/terminal_platform.h"

#ifdef _WIN32
#include <io.h>

#include <thread>
#define HEXGAME_ISATTY _isatty
#else
#include <unistd.h>
#define HEXGAME_ISATTY isatty
#endif

int output_encodes = 0;    // standard output goes through platform_encode
int notice_encodes = 0;    // standard error goes through platform_encode
int ambiguous_padded = 0;  // a blank follows each character of ambiguous width

namespace {

// Room for the longest formatted text of the game (a message with two names
// and glyphs is under 100 bytes), and for one character in the terminal's
// set with the blank that may follow it.
constexpr int TEXT_ROOM = 1024;
constexpr int ENCODED_ROOM = 16;

// Bytes read from the terminal ahead of the game, handed to the first reads.
constexpr int TYPED_AHEAD_ROOM = 4096;
char typed_ahead[TYPED_AHEAD_ROOM];
int typed_ahead_start = 0;
int typed_ahead_end = 0;
int late_report_expected = 0;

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

// Writes Shift_JIS text to a stream, converted when encodes is set.
void emit(std::FILE *stream, int encodes, const char *text, int length) {
    if (!encodes) {
        std::fwrite(text, 1, static_cast<std::size_t>(length), stream);
        return;
    }
    int done = 0;
    while (done < length) {
        int size = sjis_length(static_cast<unsigned char>(text[done]));
        if (done + size > length)
            size = length - done;
        char encoded[ENCODED_ROOM];
        const int n = encode_text(text + done, size, encoded, sizeof encoded);
        std::fwrite(encoded, 1, static_cast<std::size_t>(n), stream);
        done += size;
    }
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

// Takes the first whole position report out of a line of length bytes.
int drop_late_report(char *line, int length) {
    int start = 0;
    int report_length = 0;
    int column = 0;
    if (!find_position_report(line, length, &start, &report_length, &column))
        return length;
    std::memmove(line + start, line + start + report_length,
                 static_cast<std::size_t>(length - start - report_length + 1));
    late_report_expected = 0;
    return length - report_length;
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
                         int *column) {
    for (int i = 0; i + 1 < length; i++) {
        if (bytes[i] != '\x1b' || bytes[i + 1] != '[')
            continue;
        // ESC [ digits ; digits R
        int j = i + 2;
        int numbers = 0;
        int value = 0;
        int digits = 0;
        while (j < length) {
            const char c = bytes[j];
            if (c >= '0' && c <= '9') {
                if (value < 100000)
                    value = value * 10 + (c - '0');
                digits++;
            } else if (c == ';' && numbers == 0 && digits > 0) {
                numbers = 1;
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

void expect_late_report() { late_report_expected = 1; }

void out_text(const char *text) {
    if (!output_encodes) {
        std::fputs(text, stdout);
        return;
    }
    emit(stdout, 1, text, text_length(text));
}

void out_char(char byte) {
    if (!output_encodes) {
        std::putchar(static_cast<unsigned char>(byte));
        return;
    }
    emit(stdout, 1, &byte, 1);
}

void out_format(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    if (!output_encodes) {
        std::vprintf(format, arguments);
    } else {
        static char text[TEXT_ROOM];
        int length = std::vsnprintf(text, sizeof text, format, arguments);
        if (length >= static_cast<int>(sizeof text))
            length = static_cast<int>(sizeof text) - 1;
        if (length > 0)
            emit(stdout, 1, text, length);
    }
    va_end(arguments);
}

void out_notice(const char *text) {
    std::fflush(stdout);
    emit(stderr, notice_encodes, text, text_length(text));
    std::fflush(stderr);
}

char *in_line(char *buffer, int size) {
    if (size <= 0)
        return nullptr;
    int length = 0;
    // First the bytes read ahead, up to a newline or a full buffer.
    while (typed_ahead_start < typed_ahead_end && length < size - 1) {
        const char byte = typed_ahead[typed_ahead_start++];
        buffer[length++] = byte;
        if (byte == '\n')
            break;
    }
    buffer[length] = '\0';
    const int line_done = length > 0 && (buffer[length - 1] == '\n' || length == size - 1);
    if (!line_done && std::fgets(buffer + length, size - length, stdin) == nullptr) {
        if (length == 0)
            return nullptr;
        buffer[length] = '\0';  // the bytes read ahead are the line
    }
    // The game reads a line as a C string, up to its first NUL byte; so is a
    // late answer looked for.
    if (late_report_expected)
        drop_late_report(buffer, text_length(buffer));
    return buffer;
}

void forget_typed_ahead() {
    typed_ahead_start = 0;
    typed_ahead_end = 0;
    late_report_expected = 0;
}

namespace {

int progress_columns = 0;  // columns of the thinking line shown, 0 for none
int progress_shown = -1;   // whether it is shown at all; -1 before the first line

bool progress_wanted() {
    if (progress_shown < 0)
        progress_shown = HEXGAME_ISATTY(1) && HEXGAME_ISATTY(2) ? 1 : 0;
    return progress_shown != 0;
}

// Blanks over the columns of the line shown, and back to its start.
void blank_progress() {
    std::fputc('\r', stderr);
    for (int i = 0; i < progress_columns; i++)
        std::fputc(' ', stderr);
    std::fputc('\r', stderr);
}

}  // namespace

void out_progress(const char *text) {
    if (!progress_wanted())
        return;
    std::fflush(stdout);
    const int length = text_length(text);
    if (progress_columns > length)
        blank_progress();
    else
        std::fputc('\r', stderr);
    emit(stderr, notice_encodes, text, length);
    std::fflush(stderr);
    progress_columns = length;  // a Shift_JIS byte is one column
}

void out_progress_end() {
    if (progress_columns == 0)
        return;
    blank_progress();
    std::fflush(stderr);
    progress_columns = 0;
}

int processor_cores() {
#ifdef _WIN32
    return static_cast<int>(std::thread::hardware_concurrency());
#else
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 && cores < 4096 ? static_cast<int>(cores) : 0;
#endif
}
