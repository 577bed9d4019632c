// The glyph tables: cell codes, sides, row letters and column numbers, each a
// two-column Shift_JIS string, read back through code page 932 itself (the
// system's converter) and checked against the characters the glyph rules
// name; the named cases give the bytes written out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/glyphs.h"
#include "tests/support/code_page.h"
#include "tests/support/game_texts.h"

namespace {

const std::string empty_cell = sjis::empty_cell;
const std::string circle = sjis::circle;
const std::string star = sjis::star;
const std::string black_circle = sjis::black_circle;
const std::string black_star = sjis::black_star;
const std::string wide_space = sjis::wide_space;
const std::string square = sjis::square;
const std::string diamond = sjis::diamond;
const std::string wide_a = "\x82\x60";        // Ａ
const std::string wide_z = "\x82\x79";        // Ｚ
const std::string wide_0 = "\x82\x4f";        // ０
const std::string wide_9 = "\x82\x58";        // ９

// The character a code stands for: its low 8 bits as a signed character,
// computed by arithmetic on the mathematical value.
int character_of(std::int64_t code) {
    std::int64_t low = ((code % 256) + 256) % 256;
    return static_cast<int>(low >= 128 ? low - 256 : low);
}

// The Unicode character the glyph rules give a code: ・ for an empty cell and
// the full stop, ○ ☆ ● ★ for the stones, the ideographic space for the
// blank, full-width digits and capitals (Ａ for 'A' and 'a'), ■ otherwise.
char32_t expected_character(std::int64_t code) {
    const int ch = character_of(code);
    switch (ch) {
    case 0: return U'\u30FB';  // ・
    case 1: return U'\u25CB';  // ○
    case 2: return U'\u2606';  // ☆
    case 3: return U'\u25CF';  // ●
    case 4: return U'\u2605';  // ★
    case 32: return U'\u3000';
    case 46: return U'\u30FB';
    default: break;
    }
    if (ch >= '0' && ch <= '9')
        return U'\uFF10' + static_cast<char32_t>(ch - '0');  // ０..９
    if (ch >= 'A' && ch <= 'Z')
        return U'\uFF21' + static_cast<char32_t>(ch - 'A');  // Ａ..Ｚ
    if (ch >= 'a' && ch <= 'z')
        return U'\uFF21' + static_cast<char32_t>(ch - 'a');
    return U'\u25A0';  // ■
}

// The label a column must show: a full-width digit, two ASCII digits, or ◆.
std::u32string expected_label(std::int64_t column) {
    if (column >= 0 && column <= 9)
        return std::u32string(1, U'\uFF10' + static_cast<char32_t>(column));
    if (column >= 10 && column <= 26)
        return std::u32string{static_cast<char32_t>('0' + column / 10),
                              static_cast<char32_t>('0' + column % 10)};
    return U"\u25C6";
}

std::string code_points(const std::u32string &text) {
    std::string shown;
    for (char32_t ch : text) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " U+%04lX", static_cast<unsigned long>(ch));
        shown += hex;
    }
    return shown;
}

// The game's glyph read through code page 932 itself: two bytes that are the
// expected characters.
::testing::AssertionResult reads_as(const char *glyph, const std::u32string &want) {
    if (glyph == nullptr)
        return ::testing::AssertionFailure() << "no glyph";
    std::u32string got;
    if (std::strlen(glyph) != 2)
        return ::testing::AssertionFailure() << std::strlen(glyph) << " bytes";
    if (!decode_code_page(glyph, &got))
        return ::testing::AssertionFailure() << "no characters of code page 932";
    if (got != want)
        return ::testing::AssertionFailure() << "reads as" << code_points(got) << ", expected"
                                             << code_points(want);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult reads_as(const char *glyph, char32_t want) {
    return reads_as(glyph, std::u32string(1, want));
}

}  // namespace

// Every character value and the extremes of int, each glyph read back
// through the code page.
TEST(GlyphTable, EveryCharacterValueAndTheExtremes) {
    for (int code = -128; code <= 383; code++) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_TRUE(reads_as(glyph_for(code), expected_character(code)));
    }
    for (std::int64_t code : {std::int64_t{INT_MIN}, std::int64_t{INT_MIN} + 1,
                              std::int64_t{INT_MIN} + 65, std::int64_t{INT_MAX},
                              std::int64_t{INT_MAX} - 254, std::int64_t{-129}, std::int64_t{-191},
                              std::int64_t{-255}, std::int64_t{65536 + 97}, std::int64_t{1 << 20}}) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_TRUE(reads_as(glyph_for(static_cast<int>(code)), expected_character(code)));
    }
}

TEST(GlyphTable, NamedCases) {
    struct named {
        int code;
        std::string glyph;
    };
    const named cases[] = {
        {0, empty_cell},   {46, empty_cell},  {1, circle},      {2, star},
        {3, black_circle}, {4, black_star},   {32, wide_space}, {48, wide_0},
        {57, wide_9},      {65, wide_a},      {97, wide_a},     {90, wide_z},
        {122, wide_z},     {5, square},       {31, square},     {33, square},
        {45, square},      {47, square},      {58, square},     {64, square},
        {91, square},      {96, square},      {123, square},    {127, square},
        {-1, square},      {-128, square},    {128, square},    {255, square},
        {256, empty_cell}, {257, circle},     {258, star},      {288, wide_space},
        {321, wide_a},     {INT_MIN, empty_cell}, {INT_MAX, square},
        {-255, circle},    {-191, wide_a},
    };
    for (const named &c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(std::string(glyph_for(c.code)), c.glyph);
    }
}

TEST(ColumnLabels, EveryColumnAndTheExtremes) {
    for (int column = -300; column <= 300; column++) {
        SCOPED_TRACE("column " + std::to_string(column));
        EXPECT_TRUE(reads_as(column_label(column), expected_label(column)));
    }
    for (int column : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 256 + 5, -256 + 5, 65536}) {
        SCOPED_TRACE("column " + std::to_string(column));
        EXPECT_EQ(std::string(column_label(column)), diamond);
    }
}

TEST(ColumnLabels, NamedCases) {
    EXPECT_EQ(std::string(column_label(0)), wide_0);
    EXPECT_EQ(std::string(column_label(1)), "\x82\x50");  // １
    EXPECT_EQ(std::string(column_label(9)), wide_9);
    EXPECT_EQ(std::string(column_label(10)), "10");
    EXPECT_EQ(std::string(column_label(19)), "19");
    EXPECT_EQ(std::string(column_label(26)), "26");
    EXPECT_EQ(std::string(column_label(27)), diamond);
    EXPECT_EQ(std::string(column_label(-1)), diamond);
    EXPECT_EQ(std::string(column_label(INT_MIN)), diamond);
    EXPECT_EQ(std::string(column_label(INT_MAX)), diamond);
}

TEST(RowGlyphs, LettersForRowsOneToTwentySix) {
    for (int row = 1; row <= 26; row++) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_TRUE(reads_as(row_glyph(row), U'\uFF21' + static_cast<char32_t>(row - 1)));
        EXPECT_EQ(std::string(row_glyph(row)), std::string(glyph_for(row + 64)));
    }
    EXPECT_EQ(std::string(row_glyph(0)), square);   // character 64 has no glyph
    EXPECT_EQ(std::string(row_glyph(27)), square);  // '['
    EXPECT_EQ(std::string(row_glyph(33)), wide_a);  // 'a'
}

TEST(RowGlyphs, AnyRowNumberIsTheGlyphOfRowPlusSixtyFour) {
    // Row r shows the glyph of the character r + 64, taken from the
    // mathematical sum, so rows near the ends of the range do not overflow.
    for (int row = -400; row <= 400; row++) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_TRUE(reads_as(row_glyph(row), expected_character(std::int64_t{row} + 64)));
    }
    const int huge[] = {INT_MIN, INT_MIN + 1, INT_MIN + 63, INT_MIN + 64,
                        INT_MAX, INT_MAX - 1, INT_MAX - 62, INT_MAX - 63, INT_MAX - 64};
    for (int row : huge) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_TRUE(reads_as(row_glyph(row), expected_character(std::int64_t{row} + 64)));
    }
    // Worked through by hand: INT_MAX ends in the byte FF, + 64 leaves 63 '?'.
    EXPECT_EQ(std::string(row_glyph(INT_MAX)), square);
    // INT_MAX - 62 ends in C1, + 64 leaves 1: the circle.
    EXPECT_EQ(std::string(row_glyph(INT_MAX - 62)), circle);
    // INT_MIN + 1 ends in 01, + 64 is 65 'A'.
    EXPECT_EQ(std::string(row_glyph(INT_MIN + 1)), wide_a);
    EXPECT_EQ(std::string(row_glyph(INT_MIN)), square);
    EXPECT_EQ(std::string(row_glyph(-64)), empty_cell);
    EXPECT_EQ(std::string(row_glyph(-63)), circle);
}
