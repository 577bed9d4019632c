// The terminal boundary: which character set a locale gets, the settings of
// the environment, Shift_JIS characters of ambiguous width, the conversion
// of the game's text for a terminal, the terminal's cursor report, and the
// reading of lines with input typed ahead of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/glyphs.h"
#include "console/terminal.h"
#include "console/terminal_platform.h"
#include "core/options.h"
#include "core/game_state.h"
#include "tests/support/code_page.h"
#include "tests/support/run_program.h"

namespace {

// A byte string shown with its non-ASCII and control bytes escaped.
std::string shown(const std::string &text) { return escaped_bytes(text); }

const char *text_or_null(const char *text) { return text == nullptr ? "(unchanged)" : text; }

TEST(TerminalCharset, EachLocaleGetsASetThatShowsTheTexts) {
    struct row {
        const char *codeset;
        const char *charset;  // nullptr: the Shift_JIS bytes unchanged
    };
    const row rows[] = {
        {"UTF-8", "UTF-8"},          {"utf8", "UTF-8"},          {"ANSI_X3.4-1968", "UTF-8"},
        {"ASCII", "UTF-8"},          {"", "UTF-8"},              {nullptr, "UTF-8"},
        {"SHIFT_JIS", nullptr},      {"sjis", nullptr},          {"CP932", nullptr},
        {"WINDOWS-31J", nullptr},    {"EUC-JP", "EUC-JP"},       {"ISO-8859-1", "ISO-8859-1"},
        {"Shift-JIS", nullptr},      {"MS_KANJI", nullptr},      {"ms932", nullptr},
        {"US-ASCII", "UTF-8"},       {"646", "UTF-8"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.codeset == nullptr ? "(none)" : r.codeset);
        EXPECT_STREQ(text_or_null(terminal_charset(r.codeset)), text_or_null(r.charset));
    }
}

TEST(TerminalSettings, OnlyTheDocumentedValuesCount) {
    struct row {
        const char *value;
        int width;
        int raw;
    };
    const row rows[] = {
        {nullptr, 0, 0}, {"", 0, 0},  {"1", 1, 1},  {"2", 2, 0},   {"3", 0, 0},
        {"0", 0, 0},     {" 1", 0, 0}, {"1 ", 0, 0}, {"yes", 0, 0}, {"12", 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.value == nullptr ? "(unset)" : r.value);
        EXPECT_EQ(ambiguous_width_setting(r.value), r.width);
        EXPECT_EQ(raw_sjis_setting(r.value), r.raw);
    }
}

// Exactly the lead bytes of code page 932, as the system's own converter
// knows them, begin two-byte characters.
TEST(SjisCharacters, LeadBytesBeginTwoByteCharacters) {
    int leads = 0;
    for (int byte = 0; byte < 256; byte++) {
        const bool lead = code_page_lead_byte(static_cast<unsigned char>(byte));
        leads += lead;
        EXPECT_EQ(sjis_length(static_cast<unsigned char>(byte)), lead ? 2 : 1) << "byte " << byte;
    }
    EXPECT_EQ(leads, 60);  // 81..9F and E0..FC
}

TEST(SjisCharacters, AmbiguousWidthCharacters) {
    struct row {
        unsigned char lead, trail;
        const char *name;
        int ambiguous;
    };
    const row rows[] = {
        {0x81, 0x9b, "white circle", 1},  {0x81, 0x99, "white star", 1},
        {0x81, 0x9c, "black circle", 1},  {0x81, 0x9a, "black star", 1},
        {0x81, 0x9f, "black diamond", 1}, {0x81, 0xa1, "black square", 1},
        {0x83, 0xbf, "alpha", 1},         {0x84, 0x9f, "box drawing", 1},
        {0x87, 0x40, "circled one", 1},   {0xf0, 0x40, "private use", 1},
        {0x81, 0x45, "middle dot", 0},    {0x81, 0x40, "ideographic space", 0},
        {0x82, 0x60, "full-width A", 0},  {0x82, 0x4f, "full-width 0", 0},
        {0x81, 0x60, "wave dash", 0},     {0x81, 0x69, "full-width parenthesis", 0},
        {0x88, 0x9f, "kanji", 0},         {0x82, 0xa0, "hiragana", 0},
        {0x81, 0x9e, "white diamond", 1}, {0x81, 0x97, "section sign", 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(sjis_ambiguous(r.lead, r.trail), r.ambiguous) << r.name;
}

// The table of ambiguous characters against Unicode's East Asian Width of
// every double-byte character of the code page (tests/data/cp932_widths.txt,
// written from Python's cp932 codec and unicodedata, and checked against
// them by the test data.cp932_widths): ambiguous exactly when neither Wide
// nor Fullwidth.
TEST(SjisCharacters, AmbiguousTableMatchesEastAsianWidth) {
    std::FILE *file = std::fopen(HEXGAME_CP932_WIDTHS, "r");
#ifdef _WIN32
    if (file == nullptr)
        GTEST_SKIP() << "the data file is not reachable from here: " << HEXGAME_CP932_WIDTHS;
#endif
    ASSERT_NE(file, nullptr) << HEXGAME_CP932_WIDTHS;
    char line[128];
    int characters = 0;
    int ambiguous = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] == '#')
            continue;
        unsigned code = 0;
        char width[4] = "";
        unsigned unicode = 0;
        ASSERT_EQ(std::sscanf(line, "%4x %3s %x", &code, width, &unicode), 3) << line;
        const bool wide = std::strcmp(width, "W") == 0 || std::strcmp(width, "F") == 0;
        EXPECT_EQ(sjis_ambiguous(static_cast<unsigned char>(code >> 8),
                                 static_cast<unsigned char>(code & 0xFF)),
                  wide ? 0 : 1)
            << std::hex << "code " << code << ", U+" << unicode << ", width " << width;
        characters++;
        ambiguous += wide ? 0 : 1;
    }
    std::fclose(file);
    // The whole code page: its 7915 characters and 1880 of private use,
    // less codes that Python maps nowhere.
    EXPECT_GT(characters, 9500);
    EXPECT_GT(ambiguous, 2000);
}

// Of the glyphs the picture draws, exactly the circles, stars, the diamond and
// the square are of ambiguous width; every other one is wide everywhere.
TEST(SjisCharacters, AmbiguousGlyphsOfThePicture) {
    const std::vector<std::string> ambiguous = {"\x81\x9b", "\x81\x99", "\x81\x9c",
                                                "\x81\x9a", "\x81\x9f", "\x81\xa1"};
    std::vector<std::string> glyphs;
    for (int code = 0; code < 256; code++)
        glyphs.push_back(glyph_for(code));
    for (int column = -1; column <= 27; column++)
        glyphs.push_back(column_label(column));
    for (const std::string &glyph : glyphs) {
        SCOPED_TRACE(shown(glyph));
        ASSERT_EQ(glyph.size(), 2u);
        const bool expected = std::find(ambiguous.begin(), ambiguous.end(), glyph) != ambiguous.end();
        const bool double_byte = sjis_length(static_cast<unsigned char>(glyph[0])) == 2;
        EXPECT_EQ(double_byte && sjis_ambiguous(static_cast<unsigned char>(glyph[0]),
                                                static_cast<unsigned char>(glyph[1])),
                  expected);
    }
}

// Converts with the given character set and padding, then puts the boundary
// back to the game's bytes unchanged.
std::string encoded(const std::string &text, int padded, int capacity = 256) {
    ambiguous_padded = padded;
    std::vector<char> out(static_cast<size_t>(capacity) + 1, '\0');
    const int n = encode_text(text.data(), static_cast<int>(text.size()), out.data(), capacity);
    ambiguous_padded = 0;
    return std::string(out.data(), static_cast<size_t>(n));
}

TEST(EncodeText, UnchangedBytesGetBlanksAfterAmbiguousCharacters) {
    ASSERT_EQ(use_charset(nullptr), 1);
    const std::string line = "\x82\x60\x81\x9b\x81\x45\x81\x9c\x82\x60 vs";  // "Ａ○・●Ａ vs"
    EXPECT_EQ(shown(encoded(line, 0)), shown(line));
    EXPECT_EQ(shown(encoded(line, 1)), shown("\x82\x60\x81\x9b \x81\x45\x81\x9c \x82\x60 vs"));
    // A lead byte without its trail is no character: it never reaches the
    // terminal alone, where it would join the next byte written.
    EXPECT_EQ(shown(encoded("a\x81", 1)), shown("a?"));
    EXPECT_EQ(shown(encoded("\x81", 0)), shown("?"));
}

// Whether this platform's boundary converts the game's texts to other
// character sets (through iconv on POSIX systems) or writes its bytes to
// every terminal unchanged (Windows, whose console is set to code page 932).
// Either way every set is accepted or refused through use_charset alone.
bool boundary_converts() {
    const bool converts = use_charset("UTF-8") == 1;
    use_charset(nullptr);
    return converts;
}

class EncodeUtf8 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!boundary_converts())
            GTEST_SKIP() << "this platform writes the game's bytes unchanged; "
                            "UseCharset.SetsThatCannotShowTheGameAreRefused checks that";
        ASSERT_EQ(use_charset("UTF-8"), 1);
    }
    void TearDown() override { use_charset(nullptr); }
};

TEST_F(EncodeUtf8, TextsAndGlyphs) {
    struct row {
        const char *name;
        std::string sjis;
        std::string narrow;  // ambiguous characters padded
        std::string wide;
    };
    const row rows[] = {
        {"circles and stars", "\x81\x9b\x81\x99\x81\x9c\x81\x9a",
         "\xe2\x97\x8b \xe2\x98\x86 \xe2\x97\x8f \xe2\x98\x85 ",  // "○ ☆ ● ★ "
         "\xe2\x97\x8b\xe2\x98\x86\xe2\x97\x8f\xe2\x98\x85"},
        {"diamond and square", "\x81\x9f\x81\xa1", "\xe2\x97\x86 \xe2\x96\xa0 ",
         "\xe2\x97\x86\xe2\x96\xa0"},
        // "サイズ（3～26）": the wave dash of code page 932 is the full-width tilde
        {"size prompt", "\x83\x54\x83\x43\x83\x59\x81\x69" "3\x81\x60" "26\x81\x6a",
         "\xe3\x82\xb5\xe3\x82\xa4\xe3\x82\xba\xef\xbc\x88" "3\xef\xbd\x9e" "26\xef\xbc\x89",
         "\xe3\x82\xb5\xe3\x82\xa4\xe3\x82\xba\xef\xbc\x88" "3\xef\xbd\x9e" "26\xef\xbc\x89"},
        {"middle dot, ideographic space, full-width A and 9", "\x81\x45\x81\x40\x82\x60\x82\x58",
         "\xe3\x83\xbb\xe3\x80\x80\xef\xbc\xa1\xef\xbc\x99",
         "\xe3\x83\xbb\xe3\x80\x80\xef\xbc\xa1\xef\xbc\x99"},
        {"ASCII", "1a vs 10\n", "1a vs 10\n", "1a vs 10\n"},
        {"half-width katakana", "\xb1", "\xef\xbd\xb1", "\xef\xbd\xb1"},
        {"a code with no character keeps its width", "\x85\x40x", "??x", "??x"},
        {"a lead byte without its trail", "a\x81", "a?", "a?"},
        {"a lead byte before a byte that is no trail", "\x81\x0a", "??", "??"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(shown(encoded(r.sjis, 1)), shown(r.narrow));
        EXPECT_EQ(shown(encoded(r.sjis, 0)), shown(r.wide));
    }
}

TEST_F(EncodeUtf8, StopsBeforeACharacterThatDoesNotFit) {
    // "○○": 3 bytes and a blank each.
    EXPECT_EQ(shown(encoded("\x81\x9b\x81\x9b", 1, 7)), shown("\xe2\x97\x8b "));
    EXPECT_EQ(shown(encoded("\x81\x9b\x81\x9b", 1, 8)), shown("\xe2\x97\x8b \xe2\x97\x8b "));
    EXPECT_EQ(encoded("\x81\x9b", 0, 2), "");
}

TEST(UseCharset, SetsThatCannotShowTheGameAreRefused) {
    EXPECT_EQ(use_charset("ISO-8859-1"), 0);
    EXPECT_EQ(use_charset("NO-SUCH-CHARACTER-SET"), 0);
    // Refused: the bytes stay unchanged.
    EXPECT_EQ(shown(encoded("\x81\x9b", 0)), shown("\x81\x9b"));

    // A boundary that converts nothing refuses every set, and its bytes stay
    // unchanged; the sets below are then not the game's to write.
    if (!boundary_converts()) {
        for (const char *charset : {"UTF-8", "ISO-2022-JP-3", "EUC-JP", "CP932"}) {
            SCOPED_TRACE(charset);
            EXPECT_EQ(use_charset(charset), 0);
            EXPECT_EQ(shown(encoded("\x81\x9b\x81\x60", 1)), shown("\x81\x9b \x81\x60"));
        }
        return;
    }

    // A character that fails in a set with shift states leaves the converter
    // as it found it: the next character is written as it is on its own
    // ("～" fails in ISO-2022-JP-3 after the converter has shifted).
    ASSERT_EQ(use_charset("ISO-2022-JP-3"), 1);
    const std::string circle_alone = encoded("\x81\x9b", 0);
    EXPECT_EQ(shown(circle_alone), shown("\x1b$B!{\x1b(B"));
    EXPECT_EQ(shown(encoded("\x81\x60\x81\x9b", 0)), shown("??" + circle_alone));

    ASSERT_EQ(use_charset("EUC-JP"), 1);
    // "○～": the full-width tilde has its own code in EUC-JP.
    EXPECT_EQ(shown(encoded("\x81\x9b\x81\x60", 1)), shown("\xa1\xfb \x8f\xa2\xb7"));
    use_charset(nullptr);
}

TEST(PositionReport, FindsTheAnswerAmongOtherBytes) {
    struct row {
        std::string bytes;
        int found, start, length, row, column;
    };
    // Numbers past the cap read as the cap: 4294967298 would wrap to 2 in 32
    // bits, and 2 is an answer the probe believes.
    const row rows[] = {
        {"\x1b[24;3R", 1, 0, 7, 24, 3},
        {"1a\n\x1b[1;2Rb2\n", 1, 3, 6, 1, 2},
        {"\x1b[\x1b[5;17R", 1, 2, 7, 5, 17},
        {"\x1b[24;", 0, 0, 0, 0, 0},
        {"\x1b[24;3", 0, 0, 0, 0, 0},
        {"\x1b[24R", 0, 0, 0, 0, 0},
        {"\x1b[;3R", 0, 0, 0, 0, 0},
        {"\x1b[2;R", 0, 0, 0, 0, 0},
        {"\x1b[2;3;4R", 0, 0, 0, 0, 0},
        {"[2;3R", 0, 0, 0, 0, 0},
        {"\x1b[99999999999999;99999999999999R", 1, 0, 32, 100000, 100000},
        {"\x1b[4294967298;4294967298R", 1, 0, 24, 100000, 100000},
        {"", 0, 0, 0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(shown(r.bytes));
        int start = -1;
        int length = -1;
        int report_row = -1;
        int column = -1;
        EXPECT_EQ(find_position_report(r.bytes.data(), static_cast<int>(r.bytes.size()),
                                       INPUT_SEVEN_BIT, &start, &length, &report_row, &column),
                  r.found);
        if (r.found) {
            EXPECT_EQ(start, r.start);
            EXPECT_EQ(length, r.length);
            EXPECT_EQ(report_row, r.row);
            EXPECT_EQ(column, r.column);
        }
    }
}

// A terminal that sends 8-bit controls (xterm's eightBitControl) answers
// with the single byte CSI, 9B, or in UTF-8 with C2 9B. Taken where the
// character set leaves the byte free: never within a character, never in
// Shift_JIS (9B begins a double-byte character) or an unknown set.
TEST(PositionReport, TheEightBitFormWhereTheSetAllowsIt) {
    struct row {
        int kind;
        std::string bytes;
        int found, start, length;
    };
    const row rows[] = {
        {INPUT_UTF8, "\x9b" "24;3R", 1, 0, 6},
        {INPUT_UTF8, "\xc2\x9b" "24;3R", 1, 0, 7},
        {INPUT_UTF8, "3c\n\x9b" "24;3R", 1, 3, 6},
        {INPUT_UTF8, "\xe3\x81\x9b" "24;3R", 0, 0, 0},  // "せ": 9B is its last byte
        {INPUT_UTF8, "\xe3\x81\x9b\x9b" "24;3R", 1, 3, 6},
        {INPUT_UTF8, "\x1b[24;3R", 1, 0, 7},
        {INPUT_EUC, "\x9b" "24;3R", 1, 0, 6},
        {INPUT_EUC, "\xa4\xa2\x9b" "24;3R", 1, 2, 6},
        {INPUT_SJIS, "\x9b" "24;3R", 0, 0, 0},
        {INPUT_SJIS, "\x1b[24;3R", 1, 0, 7},
        {INPUT_SEVEN_BIT, "\x9b" "24;3R", 0, 0, 0},
        {INPUT_SEVEN_BIT, "\xc2\x9b" "24;3R", 0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(shown(r.bytes) + " kind " + std::to_string(r.kind));
        int start = -1;
        int length = -1;
        int report_row = -1;
        int column = -1;
        EXPECT_EQ(find_position_report(r.bytes.data(), static_cast<int>(r.bytes.size()), r.kind,
                                       &start, &length, &report_row, &column),
                  r.found);
        if (r.found) {
            EXPECT_EQ(start, r.start);
            EXPECT_EQ(length, r.length);
            EXPECT_EQ(report_row, 24);
            EXPECT_EQ(column, 3);
        }
    }
}

// The thinking line is cut to the columns it may take, whole characters
// only: a double-byte character two columns, any other byte one.
TEST(ThinkingLine, CutToTheColumnsByWholeCharacters) {
    // "思考中：" then " 12" : 8 bytes of double-byte characters, 3 single
    const std::string text = "\x8e\x76\x8d\x6c\x92\x86\x81\x46 12";
    struct row {
        int columns, bytes;
    };
    const row rows[] = {{100, 11}, {11, 11}, {10, 10}, {9, 9}, {8, 8}, {7, 6}, {1, 0}, {0, 0}, {-5, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.columns);
        EXPECT_EQ(sjis_fit(text.data(), static_cast<int>(text.size()), r.columns), r.bytes);
    }
    // A lead byte without its trail at the end is one byte, one column.
    EXPECT_EQ(sjis_fit("a\x8e", 2, 5), 2);
}

// A thinking line wider than its room loses its label first, then whole
// words: never a move cut in two.
TEST(ThinkingLine, ALineTooWideLosesItsLabelThenWholeWords) {
    // "思考中：プレイアウト 24458 回、最善手 3c": 40 columns; 32 without
    // "思考中："
    const std::string line =
        "\x8e\x76\x8d\x6c\x92\x86\x81\x46\x83\x76\x83\x8c\x83\x43\x83\x41\x83\x45\x83\x67 24458 "
        "\x89\xf1\x81\x41\x8d\xc5\x91\x50\x8e\xe8 3c";
    const int whole = static_cast<int>(line.size());
    struct row {
        int columns, start, bytes;
    };
    const row rows[] = {
        {40, 0, whole},      // fits
        {39, 8, whole - 8},  // without the label
        {32, 8, whole - 8},
        {31, 0, 26},         // "思考中：プレイアウト 24458": up to the last blank that fits
        {26, 0, 26},
        {25, 0, 20},         // "思考中：プレイアウト"
        {19, 0, 18},         // no blank fits: whole characters
        {0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.columns);
        int start = -1;
        EXPECT_EQ(progress_fit(line.data(), whole, r.columns, &start), r.bytes);
        EXPECT_EQ(start, r.start);
    }
}

TEST(PositionReport, WidthFromTheCursorBeforeAndAfter) {
    struct row {
        int row_before, column_before, row_after, column_after, width;
    };
    const row rows[] = {
        {3, 1, 3, 2, 1},  {3, 1, 3, 3, 2},   {3, 9, 3, 11, 2}, {3, 9, 3, 10, 1},
        {3, 1, 3, 1, 0},  {3, 1, 3, 4, 0},   {3, 1, 3, 5, 0},  {3, 5, 3, 4, 0},
        {3, 79, 4, 1, 0}, {3, 79, 4, 3, 0},  {3, 1, 3, 100000, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.column_before) + " -> " + std::to_string(r.column_after));
        EXPECT_EQ(measured_width(r.row_before, r.column_before, r.row_after, r.column_after), r.width);
    }
}

// The stones' colours as a person sees them: against a black and a white
// background, in xterm's default palette and the VGA one, each stone at
// least 3:1 by WCAG's contrast ratio (a reversed stone is the side's colour
// behind the background's, the same pair); the two sides different colours;
// the highlighted stones bold and reversed, the plain ones neither.
namespace {

struct rgb {
    int r, g, b;
};

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast(rgb a, rgb b) {
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return x > y ? x / y : y / x;
}

struct sgr {
    bool bold = false, reverse = false;
    int colour = -1;  // palette index 0..15
};

sgr parse_sgr(const char *sequence) {
    sgr out;
    EXPECT_EQ(std::strncmp(sequence, "\x1b[", 2), 0);
    const char *p = sequence + 2;
    while (*p != 'm' && *p != '\0') {
        char *end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (n == 1)
            out.bold = true;
        else if (n == 7)
            out.reverse = true;
        else if (n >= 30 && n <= 37)
            out.colour = static_cast<int>(n - 30);
        else if (n >= 90 && n <= 97)
            out.colour = static_cast<int>(n - 90 + 8);
        else
            ADD_FAILURE() << "an SGR parameter the test does not know: " << n;
        p = *end == ';' ? end + 1 : end;
    }
    EXPECT_EQ(*p, 'm');
    return out;
}

}  // namespace

TEST(TerminalColour, EveryStoneStandsOutOnBlackAndWhiteInBothPalettes) {
    const rgb xterm[16] = {{0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},
                           {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},
                           {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                           {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    const rgb vga[16] = {{0, 0, 0},      {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
                         {0, 0, 170},    {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
                         {85, 85, 85},   {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
                         {85, 85, 255},  {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};
    const rgb backgrounds[] = {{0, 0, 0}, {255, 255, 255}};
    struct stone {
        const char *name;
        unsigned char trail;
        int side;
        bool highlighted;
    };
    const stone stones[] = {{"white circle", 0x9B, 1, false},
                            {"black circle", 0x9C, 1, true},
                            {"white star", 0x99, 2, false},
                            {"black star", 0x9A, 2, true}};
    int side_colour[3] = {-1, -1, -1};
    for (const stone &st : stones) {
        SCOPED_TRACE(st.name);
        const char *sequence = stone_colour(0x81, st.trail);
        ASSERT_NE(sequence, nullptr);
        const sgr a = parse_sgr(sequence);
        ASSERT_GE(a.colour, 0);
        EXPECT_EQ(a.bold, st.highlighted);
        EXPECT_EQ(a.reverse, st.highlighted);
        if (side_colour[st.side] < 0)
            side_colour[st.side] = a.colour;
        EXPECT_EQ(a.colour, side_colour[st.side]) << "a side in two colours";
        for (const rgb *palette : {xterm, vga}) {
            for (const rgb &background : backgrounds) {
                const double ratio = contrast(palette[a.colour], background);
                EXPECT_GE(ratio, 3.0) << (palette == xterm ? "xterm" : "VGA") << " palette, colour "
                                      << a.colour << " on " << (background.r ? "white" : "black");
            }
        }
    }
    EXPECT_NE(side_colour[1], side_colour[2]);
    // Other characters, the empty cell among them, get no colour.
    EXPECT_EQ(stone_colour(0x81, 0x45), nullptr);
    EXPECT_EQ(stone_colour(0x82, 0x9B), nullptr);
}

// A Windows console: a blank after the circles and stars only when the
// width setting says one column and the raw switch is off; the raw switch
// wins when both are set.
TEST(TerminalSettings, AConsolePadsOnlyForOneColumnWithoutTheRawSwitch) {
    struct row {
        const char *width, *raw;
        int padded;
    };
    const row rows[] = {
        {"1", nullptr, 1}, {"1", "0", 1},         {"1", "", 1},      {"1", "1", 0},
        {"2", nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, "1", 0}, {"2", "1", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.width ? r.width : "unset") + ", raw " + (r.raw ? r.raw : "unset"));
        EXPECT_EQ(console_pads_ambiguous(r.width, r.raw), r.padded);
    }
}

// A console window's columns from its leftmost and rightmost column, both
// inside the window: 80 for 0..79, and a window scrolled sideways too.
TEST(TerminalSettings, AConsoleWindowCountsBothEdgeColumns) {
    EXPECT_EQ(window_columns(0, 79), 80);
    EXPECT_EQ(window_columns(0, 39), 40);
    EXPECT_EQ(window_columns(5, 44), 40);
    EXPECT_EQ(window_columns(0, 0), 1);
}

TEST(TerminalColour, OnlyForATerminalThatShowsItUnlessAsked) {
    struct row {
        int option, terminal;
        const char *term, *no_color;
        int colours;
    };
    const row rows[] = {
        {COLOR_AUTO, 1, "xterm", nullptr, 1},   {COLOR_AUTO, 0, "xterm", nullptr, 0},
        {COLOR_AUTO, 1, "dumb", nullptr, 0},    {COLOR_AUTO, 1, "", nullptr, 0},
        {COLOR_AUTO, 1, nullptr, nullptr, 0},   {COLOR_AUTO, 1, "xterm", "1", 0},
        {COLOR_AUTO, 1, "xterm", "", 1},        {COLOR_AUTO, 1, "xterm", "0", 0},
        {COLOR_NEVER, 1, "xterm", nullptr, 0},  {COLOR_ALWAYS, 0, nullptr, nullptr, 1},
        {COLOR_ALWAYS, 0, "dumb", nullptr, 1},  {COLOR_ALWAYS, 1, "xterm", "1", 1},
        {COLOR_NEVER, 0, "xterm", "", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.option) + " " + std::to_string(r.terminal) + " " +
                     text_or_null(r.term) + " " + text_or_null(r.no_color));
        EXPECT_EQ(colour_wanted(r.option, r.terminal, r.term, r.no_color), r.colours);
    }
}

TEST(TerminalReplies, InputKindOfEachCharacterSet) {
    EXPECT_EQ(input_kind_for(nullptr), INPUT_SJIS);
    EXPECT_EQ(input_kind_for("UTF-8"), INPUT_UTF8);
    EXPECT_EQ(input_kind_for("EUC-JP"), INPUT_EUC);
    EXPECT_EQ(input_kind_for("eucJP"), INPUT_EUC);
    EXPECT_EQ(input_kind_for("GB18030"), INPUT_SEVEN_BIT);
    EXPECT_EQ(input_kind_for("ISO-2022-JP"), INPUT_SEVEN_BIT);
}

// Every kind of terminal input with what must be left of it. "1a" stands
// for a move typed after or around the sequence.
TEST(TerminalReplies, WholeSequencesGoTheRestStays) {
    struct row {
        const char *name;
        int kind;
        std::string line, left;
    };
    // An 8-bit xterm's answer to "who are you", in both forms.
    const std::string identity = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    const std::string identity8 = "\x9b?64;1;2;6;9;15;16;17;18;21;22;28c";
    const row rows[] = {
        {"identity before a move", INPUT_UTF8, identity + identity + "1a\n", "1a\n"},
        {"8-bit identity", INPUT_UTF8, identity8 + "1a\n", "1a\n"},
        {"8-bit identity in UTF-8", INPUT_UTF8, "\xc2\x9b?64;1c1a\n", "1a\n"},
        {"arrow keys", INPUT_UTF8, "\x1b[A1\x1b[Da\x1bOB\n", "1a\n"},
        {"SS3 8-bit", INPUT_UTF8, "\x8f" "A1a\n", "1a\n"},
        {"SS3 8-bit in UTF-8", INPUT_UTF8, "\xc2\x8f" "A1a\n", "1a\n"},
        {"a cursor report and bracketed paste", INPUT_UTF8,
         "\x1b[12;3R\x1b[200~1a\x1b[201~\n", "1a\n"},
        {"an intermediate byte", INPUT_UTF8, "\x1b[1 q1a\n", "1a\n"},
        {"unfinished at the end", INPUT_UTF8, "1a\x1b[12;", "1a\x1b[12;"},
        {"cut by the newline", INPUT_UTF8, "\x1b[12\n", "\x1b[12\n"},
        {"ESC and another letter", INPUT_UTF8, "\x1bx1a\x1b\n", "\x1bx1a\x1b\n"},
        {"SS3 with no final byte", INPUT_UTF8, "\x1bO\n", "\x1bO\n"},
        {"a parameter after an intermediate", INPUT_UTF8, "\x1b[ 1q", "\x1b[ 1q"},
        // ；(EF BC 9B) and ｏ-like characters whose bytes hold 9B or 8F.
        {"UTF-8 characters holding 9B and 8F", INPUT_UTF8,
         "\xef\xbc\x9b" "1a\xe2\x97\x8f" "A\n", "\xef\xbc\x9b" "1a\xe2\x97\x8f" "A\n"},
        {"a UTF-8 character cut before 9B", INPUT_UTF8, "\xef\x9b" "A1a\n", "\xef" "1a\n"},
        {"a C1 character that is no introducer", INPUT_UTF8, "\xc2\x85" "1a", "\xc2\x85" "1a"},
        {"7-bit only: 9B is text", INPUT_SEVEN_BIT, identity8 + "\x1b[A1a", identity8 + "1a"},
        {"Shift_JIS: 9B and 8F begin kanji", INPUT_SJIS, "\x9b\x40\x8f\x41\x1b[A1a\n",
         "\x9b\x40\x8f\x41" "1a\n"},
        {"Shift_JIS: a trail byte of 5B after a lead", INPUT_SJIS, "\x81\x5b\x1b[A", "\x81\x5b"},
        {"EUC-JP: 8F begins a character", INPUT_EUC, "\x8f\xa2\xb7" "1a\x9b" "A\n",
         "\x8f\xa2\xb7" "1a\n"},
        {"EUC-JP: 8F alone is SS3", INPUT_EUC, "\x8f" "A1a\n", "1a\n"},
        {"NUL bytes stay", INPUT_UTF8, std::string("1\0a\x1b[A\0\n", 8), std::string("1\0a\0\n", 5)},
        {"nothing but sequences", INPUT_UTF8, "\x1b[A\x1b[B", ""},
        {"as is", INPUT_AS_IS, "\x1b[A1a\n", "\x1b[A1a\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        std::string line = r.line;
        const int left = r.kind == INPUT_AS_IS
                             ? static_cast<int>(line.size())
                             : strip_terminal_replies(&line[0], static_cast<int>(line.size()), r.kind);
        EXPECT_EQ(shown(line.substr(0, static_cast<size_t>(left))), shown(r.left));
    }
}

// Standard input reads the given bytes from a file for one test.
// Standard input reads the given bytes from a file for one test. Each test
// starts, and leaves the next one, with nothing typed ahead and no late answer
// awaited, whatever order they run in.
class InLine : public ::testing::Test {
protected:
    void SetUp() override { reset_game(); }
    void feed(const std::string &bytes) {
        path_ = std::string("in_line_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::FILE *file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        ASSERT_NE(std::freopen(path_.c_str(), "rb", stdin), nullptr);
    }
    // Every line in_line gives until it gives none, with a size of buffer.
    std::vector<std::string> lines(int size = 100) {
        std::vector<std::string> got;
        std::vector<char> buffer(static_cast<size_t>(size));
        while (in_line(buffer.data(), size) != nullptr && got.size() < 50)
            got.emplace_back(buffer.data());
        return got;
    }
    void TearDown() override {
        reset_game();
        if (!path_.empty())
            std::remove(path_.c_str());
    }
    std::string path_;
};

TEST_F(InLine, BytesTypedAheadComeFirstAndJoinTheLineTheyBegin) {
    keep_typed_ahead("1a\n2b", 5);
    feed("c\n3d\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"1a\n", "2bc\n", "3d\n"}));
}

TEST_F(InLine, TypedAheadBytesAloneBeforeEndOfInput) {
    keep_typed_ahead("4e", 2);
    feed("");
    EXPECT_EQ(lines(), (std::vector<std::string>{"4e"}));
}

TEST_F(InLine, ALongTypedAheadLineIsCutAsFgetsCutsIt) {
    keep_typed_ahead("123456789\n", 10);
    feed("ab\n");
    EXPECT_EQ(lines(5), (std::vector<std::string>{"1234", "5678", "9\n", "ab\n"}));
}

// Input from a terminal: its answers and keys' sequences never reach the
// game, even when they arrive late, split between the bytes read ahead and
// the input, or in a line longer than the game's buffer.
class TerminalInLine : public InLine {
protected:
    void SetUp() override { input_controls = INPUT_UTF8; }
    void TearDown() override {
        input_controls = INPUT_AS_IS;
        forget_typed_ahead();
        InLine::TearDown();
    }
};

TEST_F(TerminalInLine, ALateCursorReportIsTakenOutOfTheLine) {
    feed("\x1b[12;3R5e\n\x1b[1;2R6f\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"5e\n", "6f\n"}));
}

TEST_F(TerminalInLine, AReportSplitBetweenTypedAheadAndInput) {
    keep_typed_ahead("\x1b[12;", 5);
    feed("3R1a\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"1a\n"}));
}

// The 8-bit xterm's answer in front of a move, in a line longer than the
// buffer: taken out before the line is cut, so the move is read whole.
TEST_F(TerminalInLine, ALongLineIsCleanedBeforeItIsCut) {
    const std::string identity = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    std::string line;
    for (int i = 0; i < 4; i++)
        line += identity;
    feed(line + "1a\n" + identity + "2b\n");
    EXPECT_EQ(lines(10), (std::vector<std::string>{"1a\n", "2b\n"}));
}

TEST_F(TerminalInLine, ALongTypedAheadLineEndsWithTheBuffer) {
    keep_typed_ahead("1234\x1b[A56789\n", 13);
    feed("ab\n");
    EXPECT_EQ(lines(5), (std::vector<std::string>{"1234", "5678", "9\n", "ab\n"}));
}

TEST_F(InLine, WithoutATerminalInputIsReadAsIs) {
    feed("\x1b[12;3R5e\n\x9b" "A\n");
    EXPECT_EQ(lines(), (std::vector<std::string>{"\x1b[12;3R5e\n", "\x9b" "A\n"}));
}

}  // namespace

// Where a console's text may be cut for a flush: after whole Shift_JIS
// characters only, as many as the room takes; at least the first character
// when the room is smaller; a lead byte that ends the text on its own.
TEST(TerminalBoundary, TextIsCutBetweenWholeCharactersOnly) {
    struct row {
        const char *what;
        std::string text;
        int room;
        int cut;
    };
    const row rows[] = {
        {"ASCII within the room", "abcdef", 4, 4},
        {"the room ends after a pair", "a\x81\x41" "b", 3, 3},
        {"the room ends inside a pair", "a\x81\x41" "b", 2, 1},
        {"a pair first and a room of one", "\x81\x9b" "a", 1, 2},
        {"everything fits", "\x8e\xe8\x96\xda", 10, 4},
        {"a lead byte that ends the text", "ab\x81", 3, 3},
        {"a lone lead byte and a room of nothing", "\x81", 0, 1},
        {"half-width katakana are single bytes", "\xb1\xb2\xb3", 2, 2},
        {"nothing", "", 5, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(whole_characters(r.text.data(), static_cast<int>(r.text.size()), r.room), r.cut);
    }
}
