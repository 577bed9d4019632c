// The glyph tables: cell codes, sides, row letters and column numbers, each a
// two-column Shift_JIS string, checked against tables written out here from
// the glyph rules.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/glyphs.h"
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

// Full-width digits ０..９ are 82 4F..82 58, full-width capitals Ａ..Ｚ are
// 82 60..82 79, each run consecutive.
std::string wide_digit(int d) { return std::string{'\x82', static_cast<char>(0x4f + d)}; }
std::string wide_capital(int i) { return std::string{'\x82', static_cast<char>(0x60 + i)}; }

// The character a code stands for: its low 8 bits as a signed character,
// computed by arithmetic on the mathematical value.
int character_of(std::int64_t code) {
    std::int64_t low = ((code % 256) + 256) % 256;
    return static_cast<int>(low >= 128 ? low - 256 : low);
}

std::string expected_glyph(std::int64_t code) {
    const int ch = character_of(code);
    switch (ch) {
    case 0: return empty_cell;
    case 1: return circle;
    case 2: return star;
    case 3: return black_circle;
    case 4: return black_star;
    case 32: return wide_space;
    case 46: return empty_cell;
    default: break;
    }
    if (ch >= 48 && ch <= 57)
        return wide_digit(ch - 48);
    if (ch >= 65 && ch <= 90)
        return wide_capital(ch - 65);
    if (ch >= 97 && ch <= 122)
        return wide_capital(ch - 97);
    return square;
}

std::string expected_label(std::int64_t column) {
    if (column >= 0 && column <= 9)
        return wide_digit(static_cast<int>(column));
    if (column >= 10 && column <= 26)
        return std::to_string(column);
    return diamond;
}

}  // namespace

TEST(GlyphTable, ComputedRunsMatchTheirEndpoints) {
    // The computed runs above rest on these byte pairs.
    EXPECT_EQ(wide_digit(0), wide_0);
    EXPECT_EQ(wide_digit(9), wide_9);
    EXPECT_EQ(wide_capital(0), wide_a);
    EXPECT_EQ(wide_capital(25), wide_z);
}

TEST(GlyphTable, EveryCharacterValueAndTheExtremes) {
    for (int code = -128; code <= 383; code++) {
        SCOPED_TRACE("code " + std::to_string(code));
        const char *glyph = glyph_for(code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(std::strlen(glyph), 2u);
        EXPECT_EQ(std::string(glyph), expected_glyph(code));
    }
    for (std::int64_t code : {std::int64_t{INT_MIN}, std::int64_t{INT_MIN} + 1,
                              std::int64_t{INT_MIN} + 65, std::int64_t{INT_MAX},
                              std::int64_t{INT_MAX} - 254, std::int64_t{-129}, std::int64_t{-191},
                              std::int64_t{-255}, std::int64_t{65536 + 97}, std::int64_t{1 << 20}}) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ(std::string(glyph_for(static_cast<int>(code))), expected_glyph(code));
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
        const char *label = column_label(column);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::strlen(label), 2u);
        EXPECT_EQ(std::string(label), expected_label(column));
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
        EXPECT_EQ(std::string(row_glyph(row)), wide_capital(row - 1));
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
        EXPECT_EQ(std::string(row_glyph(row)), expected_glyph(std::int64_t{row} + 64));
    }
    const int huge[] = {INT_MIN, INT_MIN + 1, INT_MIN + 63, INT_MIN + 64,
                        INT_MAX, INT_MAX - 1, INT_MAX - 62, INT_MAX - 63, INT_MAX - 64};
    for (int row : huge) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(std::string(row_glyph(row)), expected_glyph(std::int64_t{row} + 64));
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
