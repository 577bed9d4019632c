// Input from a terminal: the bytes the start-up read ahead of the game
// handed to the first reads, and each line cleaned of the terminal's control
// sequences (its answers, the keys that send sequences) before the game sees
// it. A pipe or a file is read exactly as fgets reads it.
#include <cstdio>
#include <cstring>

#include "console/terminal.h"
#include "console/terminal_platform.h"

int input_controls = INPUT_AS_IS;  // how lines read from standard input are cleaned

namespace {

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

int find_position_report(const char *bytes, int length, int kind, int *start, int *report_length,
                         int *row, int *column) {
    const unsigned char *in = reinterpret_cast<const unsigned char *>(bytes);
    int i = 0;
    while (i < length) {
        // The introducer: ESC [, or where the character set leaves room for
        // it, the 8-bit CSI of a terminal that sends 8-bit controls.
        int introducer = 0;
        if (i + 1 < length && in[i] == 0x1B && in[i + 1] == '[')
            introducer = 2;
        else if (kind == INPUT_UTF8 && i + 1 < length && in[i] == 0xC2 && in[i + 1] == 0x9B)
            introducer = 2;  // U+009B written in UTF-8
        else if ((kind == INPUT_UTF8 || kind == INPUT_EUC) && in[i] == 0x9B)
            introducer = 1;  // not within a character: the characters are stepped over whole
        if (introducer == 0) {
            i += text_character(in + i, length - i, kind);
            continue;
        }
        // digits ; digits R
        int j = i + introducer;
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
        i++;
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

int input_kind_for(const char *charset) {
    if (charset == nullptr)
        return INPUT_SJIS;
    if (same_charset_name(charset, "UTF-8"))
        return INPUT_UTF8;
    static const char *const euc[] = {"EUC-JP", "EUCJP", "EUC-JP-MS", "EUC-JISX0213", "UJIS"};
    for (const char *name : euc) {
        if (same_charset_name(charset, name))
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

int typed_line_waiting() {
    if (input_controls == INPUT_AS_IS || !output_terminal)
        return 0;
    return typed_ahead_start < typed_ahead_end || line_start < line_end || platform_line_waiting();
}

void forget_typed_ahead() {
    typed_ahead_start = 0;
    typed_ahead_end = 0;
    line_start = 0;
    line_end = 0;
}

int typed_text_is(const char *line, const char *text) {
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        length--;
    const std::size_t text_length = std::strlen(text);
    if (length == text_length && std::memcmp(line, text, length) == 0)
        return 1;
    if (!output_encodes)
        return 0;
    char encoded[64];
    const int encoded_length =
        platform_encode(text, static_cast<int>(text_length), encoded, static_cast<int>(sizeof encoded));
    return encoded_length > 0 && length == static_cast<std::size_t>(encoded_length) &&
           std::memcmp(line, encoded, length) == 0;
}
