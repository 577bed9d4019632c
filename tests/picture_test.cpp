// The board picture: the sheared rhombus with its labels, row letters and
// fixed edges, captured from standard output and checked byte for byte and
// by display column.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "console/picture.h"
#include "core/board.h"
#include "tests/support/board_text.h"
#include "tests/support/game_texts.h"
#include "tests/support/output_capture.h"

namespace {

const std::string wide_space = sjis::wide_space;
const std::string empty_cell = sjis::empty_cell;
const std::string circle = sjis::circle;
const std::string star = sjis::star;
const std::string black_circle = sjis::black_circle;
const std::string black_star = sjis::black_star;
const std::string square = sjis::square;

// Runs render_board(size) with standard output caught and returns the bytes
// it printed.
std::string capture_picture(int size) {
    capture_standard_output();
    render_board(size);
    return collect_standard_output();
}

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // an unterminated last line
            break;
        }
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// Column labels as the picture shows them: full-width digits ０..９ (82 4F..
// 82 58) up to 9, two ASCII digits from 10.
std::string label(int c) {
    if (c <= 9)
        return std::string{'\x82', static_cast<char>(0x4f + c)};
    return std::to_string(c);
}

// Full-width capital of row r: Ａ is 82 60, Ｚ is 82 79.
std::string row_letter(int r) { return std::string{'\x82', static_cast<char>(0x5f + r)}; }

// The two display columns of a line that begin at display column col: a byte
// of 0x81..0x9F or 0xE0..0xFC starts a two-column double-byte character, any
// other byte is one column. Returns "" when col falls inside a character.
std::string element_at(const std::string &line, int col) {
    int at = 0;
    size_t i = 0;
    while (i < line.size() && at < col) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        bool wide = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
        at += wide ? 2 : 1;
        i += wide ? 2 : 1;
    }
    if (at != col || i + 2 > line.size())
        return "";
    return line.substr(i, 2);
}

// Display width of a line without its newline.
int display_width(const std::string &line) {
    int width = 0;
    for (size_t i = 0; i < line.size() && line[i] != '\n';) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        bool wide = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
        width += wide ? 2 : 1;
        i += wide ? 2 : 1;
    }
    return width;
}

// True when the bytes before display column col are blanks only (ASCII or
// full-width).
bool blank_up_to(const std::string &line, int col) {
    int at = 0;
    size_t i = 0;
    while (at < col && i < line.size()) {
        if (line[i] == ' ') {
            at += 1;
            i += 1;
        } else if (line.compare(i, 2, wide_space) == 0) {
            at += 2;
            i += 2;
        } else {
            return false;
        }
    }
    return at == col;
}

}  // namespace

TEST(Picture, SizeThreeWorkedExampleByteForByte) {
    fresh_board(3);
    board[1][2] = 1;  // side 1, row 1, column 2
    board[3][1] = 1;  // side 1, row 3, column 1
    board[2][1] = 2;  // side 2, row 2, column 1
    board[2][3] = 4;  // side 2's last stone, highlighted
    const std::string expected =
        // 3 blanks, 2 full-width spaces, a blank, then １２３
        "   \x81\x40\x81\x40 \x82\x50\x82\x51\x82\x52\n"
        // 3 blanks, 2 full-width spaces, then ☆☆☆
        "   \x81\x40\x81\x40\x81\x99\x81\x99\x81\x99\n"
        // 2 blanks, then Ａ○・○・○Ａ
        "  \x82\x60\x81\x9b\x81\x45\x81\x9b\x81\x45\x81\x9b\x82\x60\n"
        // 1 blank, then Ｂ○☆・★○Ｂ
        " \x82\x61\x81\x9b\x81\x99\x81\x45\x81\x9a\x81\x9b\x82\x61\n"
        // Ｃ○○・・○Ｃ
        "\x82\x62\x81\x9b\x81\x9b\x81\x45\x81\x45\x81\x9b\x82\x62\n"
        // a full-width space, a blank, then ☆☆☆
        "\x81\x40 \x81\x99\x81\x99\x81\x99\n"
        // a full-width space, then １２３
        "\x81\x40\x82\x50\x82\x51\x82\x52\n";
    ASSERT_EQ(expected.size(), 96u);
    const std::string picture = capture_picture(3);
    EXPECT_EQ(picture.size(), 96u);
    EXPECT_EQ(picture, expected);

    const std::vector<std::string> lines = split_lines(picture);
    const size_t lengths[] = {15, 14, 17, 16, 15, 10, 9};
    ASSERT_EQ(lines.size(), 7u);
    for (size_t i = 0; i < 7; i++)
        EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i + 1;
}

TEST(Picture, SizeTenTopLabelsEndInTwoAsciiDigits) {
    fresh_board(10);
    const std::vector<std::string> lines = split_lines(capture_picture(10));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0],
              "          \x81\x40\x81\x40 "                  // 10 blanks, 2 full-width, 1 blank
              "\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54"      // １２３４５
              "\x82\x55\x82\x56\x82\x57\x82\x58"              // ６７８９
              "10\n");
    EXPECT_EQ(lines[13],
              "\x81\x40"                                      // a full-width space
              "\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54"      // １２３４５
              "\x82\x55\x82\x56\x82\x57\x82\x58"              // ６７８９
              "10\n");
}

TEST(Picture, SizeTwentySix) {
    fresh_board(26);
    const std::vector<std::string> lines = split_lines(capture_picture(26));
    ASSERT_EQ(lines.size(), 30u);
    // Row Ｚ is the last row line and starts at the left margin.
    const std::string row_z = lines[1 + 26];
    EXPECT_EQ(row_z.substr(0, 4), "\x82\x79\x81\x9b");  // Ｚ○
    EXPECT_EQ(row_z.substr(row_z.size() - 5), "\x81\x9b\x82\x79\n");  // ○Ｚ
    // The row above it has exactly one blank.
    EXPECT_EQ(lines[26].substr(0, 3), " \x82\x78");  // a blank, then Ｙ
    // Both label lines end with 26 as two ASCII digits, after 25.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 5), "2526\n");
    EXPECT_EQ(lines[29].substr(lines[29].size() - 5), "2526\n");
    EXPECT_EQ(lines[0].substr(0, 31), std::string(26, ' ') + "\x81\x40\x81\x40 ");
    EXPECT_EQ(lines[29].substr(0, 4), "\x81\x40\x82\x50");  // full-width space, １
}

TEST(Picture, EverySizeFollowsTheLayoutRules) {
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        SCOPED_TRACE("size " + std::to_string(n));
        fresh_board(n);
        const std::string picture = capture_picture(n);
        const std::vector<std::string> lines = split_lines(picture);
        ASSERT_EQ(lines.size(), static_cast<size_t>(n + 4));

        // Lengths in bytes, the newline counted.
        EXPECT_EQ(lines[0].size(), static_cast<size_t>(3 * n + 6)) << "top labels";
        EXPECT_EQ(lines[1].size(), static_cast<size_t>(3 * n + 5)) << "top edge";
        for (int r = 1; r <= n; r++)
            EXPECT_EQ(lines[1 + r].size(), static_cast<size_t>(3 * n + 9 - r)) << "row " << r;
        EXPECT_EQ(lines[n + 2].size(), static_cast<size_t>(2 * n + 4)) << "bottom edge";
        EXPECT_EQ(lines[n + 3].size(), static_cast<size_t>(2 * n + 3)) << "bottom labels";

        for (size_t i = 0; i < lines.size(); i++) {
            SCOPED_TRACE("line " + std::to_string(i));
            const std::string &line = lines[i];
            ASSERT_GE(line.size(), 3u);
            ASSERT_EQ(line.back(), '\n');
            // No blank at the end, ASCII or full-width.
            EXPECT_NE(line[line.size() - 2], ' ');
            EXPECT_NE(line.substr(line.size() - 3, 2), wide_space);
            // As many display columns as bytes.
            EXPECT_EQ(display_width(line), static_cast<int>(line.size()) - 1);
        }

        // The shear: on line t (-1 top labels, 0 top edge, 1..n rows, n+1
        // bottom edge, n+2 bottom labels) the element of column c begins at
        // display column n + 2 + 2c - t, with nothing but blanks before the
        // first element.
        auto line_of = [&](int t) -> const std::string & { return lines[t + 1]; };
        for (int c = 1; c <= n; c++) {
            SCOPED_TRACE("column " + std::to_string(c));
            EXPECT_EQ(element_at(line_of(-1), n + 2 + 2 * c + 1), label(c));
            EXPECT_EQ(element_at(line_of(0), n + 2 + 2 * c), star);
            EXPECT_EQ(element_at(line_of(n + 1), n + 2 + 2 * c - (n + 1)), star);
            EXPECT_EQ(element_at(line_of(n + 2), n + 2 + 2 * c - (n + 2)), label(c));
        }
        EXPECT_TRUE(blank_up_to(line_of(-1), n + 5));
        EXPECT_TRUE(blank_up_to(line_of(0), n + 4));
        EXPECT_TRUE(blank_up_to(line_of(n + 1), 3));
        EXPECT_TRUE(blank_up_to(line_of(n + 2), 2));
        for (int r = 1; r <= n; r++) {
            SCOPED_TRACE("row " + std::to_string(r));
            const std::string &line = line_of(r);
            EXPECT_TRUE(blank_up_to(line, n - r));
            EXPECT_EQ(element_at(line, n - r), row_letter(r));
            EXPECT_EQ(element_at(line, n + 2 - r), circle);
            for (int c = 1; c <= n; c++)
                EXPECT_EQ(element_at(line, n + 2 + 2 * c - r), empty_cell) << "column " << c;
            EXPECT_EQ(element_at(line, 3 * n + 4 - r), circle);
            EXPECT_EQ(element_at(line, 3 * n + 6 - r), row_letter(r));
        }
    }
}

TEST(Picture, EdgesAreFixedWhateverTheFrameHolds) {
    for (int n : {3, 7, 26}) {
        SCOPED_TRACE("size " + std::to_string(n));
        fresh_board(n);
        board[2][2] = 1;
        board[3][1] = 4;
        const std::string plain = capture_picture(n);
        // Frame cells with codes that would show other glyphs, including
        // marked codes as path marking leaves them; cells beyond the frame
        // with rubbish.
        const int codes[] = {0, 3, 4, 2, 1, 'A', 5, -1, 46};
        int k = 0;
        for (int r = 0; r < BOARD_DIM; r++)
            for (int c = 0; c < BOARD_DIM; c++) {
                bool playing = r >= 1 && r <= n && c >= 1 && c <= n;
                if (!playing)
                    board[r][c] = codes[k++ % 9];
            }
        EXPECT_EQ(capture_picture(n), plain);
        const std::vector<std::string> lines = split_lines(plain);
        ASSERT_EQ(lines.size(), static_cast<size_t>(n + 4));
        for (int r = 1; r <= n; r++) {
            EXPECT_EQ(element_at(lines[1 + r], n + 2 - r), circle) << "left edge, row " << r;
            EXPECT_EQ(element_at(lines[1 + r], 3 * n + 4 - r), circle) << "right edge, row " << r;
        }
        for (int c = 1; c <= n; c++) {
            EXPECT_EQ(element_at(lines[1], n + 2 + 2 * c), star) << "top edge, column " << c;
            EXPECT_EQ(element_at(lines[n + 2], n + 2 + 2 * c - (n + 1)), star)
                << "bottom edge, column " << c;
        }
    }
}

TEST(Picture, CellsShowTheirOwnCodesMarkedStonesIncluded) {
    const int n = 6;
    fresh_board(n);
    struct cell {
        int row, col, code;
        std::string glyph;
    };
    const cell cells[] = {
        {1, 1, 1, circle},       {1, 6, 2, star},         {2, 3, 3, black_circle},
        {4, 4, 4, black_star},   {6, 1, 3, black_circle}, {6, 6, 4, black_star},
        {5, 2, 257, circle},     {5, 3, 5, square},       {3, 5, 0, empty_cell},
    };
    for (const cell &c : cells)
        board[c.row][c.col] = c.code;
    const std::vector<std::string> lines = split_lines(capture_picture(n));
    ASSERT_EQ(lines.size(), static_cast<size_t>(n + 4));
    for (const cell &c : cells) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.col));
        EXPECT_EQ(element_at(lines[1 + c.row], n + 2 + 2 * c.col - c.row), c.glyph);
    }
    // The seats read a marked stone as a plain one; the picture does not.
    EXPECT_EQ(get_cell(1, 3, 2), 1);
    EXPECT_EQ(get_cell(1, 4, 4), 2);
}

TEST(Picture, DrawsTheSizeItIsGivenNotTheSettledOne) {
    fresh_board(3);
    const std::string at_three = capture_picture(3);
    board_size = 26;
    EXPECT_EQ(capture_picture(3), at_three);
    board_size = 3;
}
