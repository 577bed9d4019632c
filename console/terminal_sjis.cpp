// Shift_JIS on a terminal: which characters are of ambiguous width, the
// game's text converted to the terminal's character set with a blank after
// each of them where the terminal shows them one column wide, the names of
// the character sets, and the settings that decide about both.
#include <cstring>

#include "console/terminal.h"
#include "console/terminal_platform.h"

int ambiguous_padded = 0;  // a blank follows each character of ambiguous width

namespace {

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

}  // namespace

bool same_charset_name(const char *a, const char *b) {
    for (;; a++, b++) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

const char *terminal_charset(const char *codeset) {
    if (codeset == nullptr || codeset[0] == '\0')
        return "UTF-8";
    // Names of Shift_JIS in the C libraries' locales, compared without case.
    static const char *const unchanged[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932",
                                            "WINDOWS-31J", "MS_KANJI", "MS932"};
    for (const char *name : unchanged) {
        if (same_charset_name(codeset, name))
            return nullptr;
    }
    static const char *const ascii[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646",
                                        "UTF-8", "UTF8"};
    for (const char *name : ascii) {
        if (same_charset_name(codeset, name))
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

int console_pads_ambiguous(const char *width_value, const char *raw_value) {
    return ambiguous_width_setting(width_value) == 1 && !raw_sjis_setting(raw_value);
}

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

int measured_width(int row_before, int column_before, int row_after, int column_after) {
    if (row_after != row_before)
        return 0;
    const int moved = column_after - column_before;
    return moved == 1 || moved == 2 ? moved : 0;
}

int sjis_fit(const char *text, int length, int columns) {
    int done = 0;
    while (done < length) {
        int size = sjis_length(static_cast<unsigned char>(text[done]));
        if (done + size > length)
            size = length - done;
        if (done + size > columns)  // a byte is one column, as the picture counts
            break;
        done += size;
    }
    return done;
}
