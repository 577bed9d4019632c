// Fuzz target: the terminal boundary's byte handling, with arbitrary bytes.
//
// The first byte chooses what to drive and how; the rest are the bytes.
//   * encode_text: the game's Shift_JIS text converted for a terminal
//     (bytes unchanged, UTF-8 or EUC-JP; padded or not) into a room of any
//     size. Never longer than its room; the text's characters in order, each
//     whole or not at all; each character as wide as it was (its own bytes
//     or its form in the terminal's set, or one '?' per byte, and a blank
//     after an ambiguous one exactly when padding is on).
//   * find_position_report: found exactly when a whole ESC [ digits ; digits
//     R stands in the bytes, the first one, its numbers capped.
//   * strip_terminal_replies: against a reference tokenizer written here;
//     and whatever the reference says, no byte lost or invented except
//     whole control sequences.
//   * in_line: the bytes split between what was typed ahead and standard
//     input, read with a buffer of 2 to 41 bytes: every line as the
//     reference cleans and cuts it (a pipe's lines as fgets cuts them), no
//     byte written past the buffer, and no line after the last.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "console/terminal_platform.h"
#include "tests/fuzz/game_referee.h"
#include "tests/fuzz/stdio_swap.h"
#include "tests/support/run_program.h"

namespace {

bool within(unsigned char byte, int low, int high) { return byte >= low && byte <= high; }

std::string hex(const std::string &bytes) { return escaped_bytes(bytes); }

// ---- encode_text -------------------------------------------------------

// The characters of Shift_JIS text as the game's texts are cut: a lead byte
// takes the byte after it, whatever it is; a lead byte at the end stands
// alone.
std::vector<std::string> sjis_characters(const std::string &text) {
    std::vector<std::string> characters;
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t size = within(lead, 0x81, 0x9F) || within(lead, 0xE0, 0xFC) ? 2 : 1;
        if (at + size > text.size())
            size = 1;
        characters.push_back(text.substr(at, size));
        at += size;
    }
    return characters;
}

// One character's form in the terminal's set, converted on its own.
std::string form_of(const std::string &character) {
    char out[64];
    const int n = encode_text(character.data(), static_cast<int>(character.size()), out, sizeof out);
    return std::string(out, static_cast<std::size_t>(n));
}

void check_encode(const std::string &text, int charset, int padded, int capacity,
                  const std::string &input) {
    static const char *const charsets[] = {nullptr, "UTF-8", "EUC-JP"};
    if (!use_charset(charsets[charset]))
        fuzz_failure("the character set cannot be used", input);
    ambiguous_padded = padded;
    std::vector<char> out(static_cast<std::size_t>(capacity) + 8, '\x55');
    const int written = encode_text(text.data(), static_cast<int>(text.size()), out.data(), capacity);
    for (std::size_t i = static_cast<std::size_t>(capacity); i < out.size(); i++)
        if (out[i] != '\x55')
            fuzz_failure("encode_text writes past its room of " + std::to_string(capacity), input);
    if (written < 0 || written > capacity)
        fuzz_failure("encode_text says it wrote " + std::to_string(written) + " bytes into " +
                         std::to_string(capacity),
                     input);
    const std::string got(out.data(), static_cast<std::size_t>(written));

    // The characters in order, each whole: the output is the forms of the
    // first characters, and stops only where the next form does not fit.
    std::string want;
    for (const std::string &character : sjis_characters(text)) {
        const std::string form = form_of(character);
        // As wide as it was: ASCII unchanged; else the character's own form
        // or one '?' per byte; the blank only after an ambiguous one.
        const unsigned char lead = static_cast<unsigned char>(character[0]);
        const bool double_byte = character.size() == 2;
        const bool whole = double_byte || !(within(lead, 0x81, 0x9F) || within(lead, 0xE0, 0xFC));
        const bool ambiguous =
            double_byte && sjis_ambiguous(lead, static_cast<unsigned char>(character[1]));
        if (lead < 0x80) {
            if (form != character)
                fuzz_failure("ASCII byte " + hex(character) + " becomes " + hex(form), input);
        } else if (charset == 0) {
            // Unchanged bytes: the character itself, a blank after an
            // ambiguous one when padding is on, or '?' for a cut lead byte.
            const std::string own = whole ? character + (padded && ambiguous ? " " : "") : "?";
            if (form != own)
                fuzz_failure("unchanged bytes: " + hex(character) + " becomes " + hex(form) +
                                 ", not " + hex(own),
                             input);
        } else if (form == std::string(character.size(), '?')) {
            // no form in the terminal's set, or no whole character: same width
        } else {
            if (!whole)
                fuzz_failure("a byte that is no whole character becomes " + hex(form), input);
            const bool blank = !form.empty() && form.back() == ' ';
            if (blank != (padded && ambiguous))
                fuzz_failure("the character " + hex(character) + " becomes " + hex(form) +
                                 (padded && ambiguous ? " without" : " with") + " a blank",
                             input);
            const std::string bare = blank ? form.substr(0, form.size() - 1) : form;
            if (bare.empty() || bare.find('?') != std::string::npos)
                fuzz_failure("the character " + hex(character) + " becomes " + hex(form), input);
        }
        if (want.size() + form.size() > static_cast<std::size_t>(capacity))
            break;
        want += form;
    }
    if (got != want)
        fuzz_failure("encode_text gives " + hex(got) + ", the characters one by one " + hex(want),
                     input);
    ambiguous_padded = 0;
    use_charset(nullptr);
}

// ---- find_position_report ----------------------------------------------

void check_report(const std::string &bytes, const std::string &input) {
    // The reference: at each ESC, try the whole grammar.
    int want_start = -1, want_length = 0;
    long long numbers[2] = {0, 0};
    for (std::size_t i = 0; i < bytes.size() && want_start < 0; i++) {
        if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[')
            continue;
        std::size_t j = i + 2;
        long long value[2] = {0, 0};
        bool good = true;
        for (int part = 0; part < 2 && good; part++) {
            const std::size_t digits = j;
            while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') {
                value[part] = value[part] * 10 + (bytes[j] - '0');
                if (value[part] > 100000)
                    value[part] = 100000;
                j++;
            }
            const char end = part == 0 ? ';' : 'R';
            good = j > digits && j < bytes.size() && bytes[j] == end;
            j++;
        }
        if (good) {
            want_start = static_cast<int>(i);
            want_length = static_cast<int>(j - i);
            numbers[0] = value[0];
            numbers[1] = value[1];
        }
    }
    int start = -7, length = -7, row = -7, column = -7;
    const int found = find_position_report(bytes.data(), static_cast<int>(bytes.size()), INPUT_SEVEN_BIT, &start,
                                           &length, &row, &column);
    if (found != (want_start >= 0))
        fuzz_failure(std::string("find_position_report ") + (found ? "finds" : "misses") +
                         " an answer in " + hex(bytes),
                     input);
    if (found && (start != want_start || length != want_length || row != numbers[0] ||
                  column != numbers[1]))
        fuzz_failure("find_position_report: start " + std::to_string(start) + " length " +
                         std::to_string(length) + " row " + std::to_string(row) + " column " +
                         std::to_string(column) + " in " + hex(bytes),
                     input);
    // What the probe takes from the answers: only a move of 1 or 2 columns
    // on the same row.
    if (found) {
        const int width = measured_width(row, 1, row, column);
        if (width != (column == 2 ? 1 : column == 3 ? 2 : 0))
            fuzz_failure("a column of " + std::to_string(column) + " is taken as width " +
                             std::to_string(width),
                         input);
    }
}

// ---- strip_terminal_replies --------------------------------------------

// Bytes of a whole control sequence at bytes[at], by the grammar, or 0.
std::size_t sequence_at(const std::string &bytes, std::size_t at, int kind) {
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100;
    };
    std::size_t body = 0;
    bool csi = false;
    if (byte(at) == 0x1B && (byte(at + 1) == '[' || byte(at + 1) == 'O')) {
        body = at + 2;
        csi = byte(at + 1) == '[';
    } else if (kind == INPUT_UTF8 && byte(at) == 0xC2 && (byte(at + 1) == 0x9B || byte(at + 1) == 0x8F)) {
        body = at + 2;
        csi = byte(at + 1) == 0x9B;
    } else if ((kind == INPUT_UTF8 || kind == INPUT_EUC) && (byte(at) == 0x9B || byte(at) == 0x8F)) {
        body = at + 1;
        csi = byte(at) == 0x9B;
    } else {
        return 0;
    }
    std::size_t j = body;
    if (csi) {
        while (byte(j) >= 0x30 && byte(j) <= 0x3F)
            j++;
        while (byte(j) >= 0x20 && byte(j) <= 0x2F)
            j++;
    }
    return byte(j) >= 0x40 && byte(j) <= 0x7E ? j + 1 - at : 0;
}

// Bytes of the text character at bytes[at] in the terminal's set.
std::size_t character_at(const std::string &bytes, std::size_t at, int kind) {
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100;
    };
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    switch (kind) {
    case INPUT_UTF8: {
        std::size_t size = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xC2 && lead <= 0xDF ? 2 : 1;
        for (std::size_t i = 1; i < size; i++)
            if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
                return 1;
        return lead == 0xC2 && byte(at + 1) < 0xA0 ? 1 : size;
    }
    case INPUT_SJIS: {
        const bool is_lead = within(lead, 0x81, 0x9F) || within(lead, 0xE0, 0xFC);
        const int trail = byte(at + 1);
        return is_lead && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) ? 2 : 1;
    }
    case INPUT_EUC: {
        const auto high = [&](std::size_t i) { return byte(i) >= 0xA1 && byte(i) <= 0xFE; };
        if (lead == 0x8E)
            return byte(at + 1) >= 0xA1 && byte(at + 1) <= 0xDF ? 2 : 1;
        if (lead == 0x8F)
            return high(at + 1) && high(at + 2) ? 3 : 1;
        return high(at) && high(at + 1) ? 2 : 1;
    }
    default:
        return 1;
    }
}

std::string reference_strip(const std::string &bytes, int kind) {
    std::string left;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t sequence = sequence_at(bytes, at, kind);
        if (sequence > 0) {
            at += sequence;
            continue;
        }
        const std::size_t character = character_at(bytes, at, kind);
        left += bytes.substr(at, character);
        at += character;
    }
    return left;
}

std::string product_strip(const std::string &bytes, int kind) {
    std::string line = bytes;
    const int left = line.empty() ? 0 : strip_terminal_replies(&line[0], static_cast<int>(line.size()), kind);
    if (left < 0 || left > static_cast<int>(bytes.size()))
        fuzz_failure("strip_terminal_replies leaves " + std::to_string(left) + " of " +
                         std::to_string(bytes.size()) + " bytes",
                     bytes);
    line.resize(static_cast<std::size_t>(left));
    return line;
}

void check_strip(const std::string &bytes, int kind, const std::string &input) {
    const std::string got = product_strip(bytes, kind);
    // Whatever the reference says: nothing invented, the order kept (what is
    // left is a subsequence of the line).
    std::size_t j = 0;
    for (std::size_t i = 0; i < bytes.size() && j < got.size(); i++)
        if (bytes[i] == got[j])
            j++;
    if (j != got.size())
        fuzz_failure("bytes invented or moved: " + hex(got) + " from " + hex(bytes), input);
    const std::string want = reference_strip(bytes, kind);
    if (got != want)
        fuzz_failure("strip_terminal_replies (kind " + std::to_string(kind) + ") leaves " + hex(got) +
                         ", the reference " + hex(want),
                     input);
}

// ---- in_line -------------------------------------------------------------

void check_lines(const std::string &typed, const std::string &rest, int kind, int size,
                 const std::string &input) {
    // What the game must read: the raw bytes cut into lines (and into parts
    // of the store's size), each cleaned, then handed out in pieces of at
    // most size - 1 bytes that end at a newline.
    const std::string raw = typed + rest;
    std::vector<std::string> want;
    {
        std::string stream;
        std::size_t at = 0;
        while (at < raw.size()) {
            std::size_t end = raw.find('\n', at);
            end = end == std::string::npos ? raw.size() : end + 1;
            if (end - at > 4096)
                end = at + 4096;
            const std::string line = raw.substr(at, end - at);
            stream += kind == INPUT_AS_IS ? line : reference_strip(line, kind);
            at = end;
        }
        std::size_t from = 0;
        while (from < stream.size()) {
            std::size_t length = 0;
            while (from + length < stream.size() && length < static_cast<std::size_t>(size - 1)) {
                length++;
                if (stream[from + length - 1] == '\n')
                    break;
            }
            if (length == 0)
                break;
            want.push_back(stream.substr(from, length));
            from += length;
        }
    }

    forget_typed_ahead();
    keep_typed_ahead(typed.data(), static_cast<int>(typed.size()));
    feed_standard_input(rest);
    input_controls = kind;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    for (std::size_t n = 0; n <= want.size(); n++) {
        std::memset(buffer.data(), 0x55, buffer.size());
        char *got = in_line(buffer.data(), size);
        if (n == want.size()) {
            if (got != nullptr)
                fuzz_failure("in_line gives a line after the last: " + hex(buffer.data()), input);
            break;
        }
        if (got != buffer.data())
            fuzz_failure("in_line gives no line " + std::to_string(n + 1) + "; expected " + hex(want[n]),
                         input);
        const std::string &line = want[n];
        if (std::memcmp(buffer.data(), line.data(), line.size()) != 0 || buffer[line.size()] != '\0')
            fuzz_failure("line " + std::to_string(n + 1) + " is " +
                             hex(std::string(buffer.data(), line.size() + 1)) + ", expected " +
                             hex(line) + " and its NUL",
                         input);
        if (buffer[static_cast<std::size_t>(size)] != '\x55')
            fuzz_failure("in_line writes past the buffer of " + std::to_string(size), input);
    }
    input_controls = INPUT_AS_IS;
    forget_typed_ahead();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const unsigned char how = data[0];
    const std::string bytes = input.substr(1);
    static const int kinds[] = {INPUT_AS_IS, INPUT_SEVEN_BIT, INPUT_UTF8, INPUT_SJIS, INPUT_EUC};

#ifdef _WIN32
    const int charsets = 1;  // a console shows the game's own bytes: no other set
#else
    const int charsets = 3;
#endif
    check_encode(bytes, how % charsets, (how >> 2) & 1, static_cast<int>(how % 61), input);
    check_report(bytes, input);
    for (int kind : kinds)
        if (kind != INPUT_AS_IS)
            check_strip(bytes, kind, input);
    // The split between typed-ahead and standard input, and the buffer.
    const std::size_t split = bytes.empty() ? 0 : (how * 7u) % (bytes.size() + 1);
    const int buffer_size = 2 + how % 40;
    check_lines(bytes.substr(0, split), bytes.substr(split), kinds[how % 5], buffer_size, input);
    check_lines("", bytes, INPUT_AS_IS, buffer_size, input);
    return 0;
}
