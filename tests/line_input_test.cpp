// Number scanning for the size answer and the arguments: leading white space,
// an optional sign and decimal digits, with numbers beyond the 32-bit range
// clamped instead of wrapped.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/line_input.h"

namespace {

struct scan_case {
    std::string text;
    bool found;
    int value;        // when found
    size_t rest_at;   // when found: offset of the first byte after the number
};

const int untouched = 424242;

void check_scan(const scan_case &c) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    int value = untouched;
    const char *rest = nullptr;
    const int result = scan_int(c.text.c_str(), &value, &rest);
    if (!c.found) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(value, untouched) << "a text without a number changed the value";
        return;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(value, c.value);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(static_cast<size_t>(rest - c.text.c_str()), c.rest_at);

    // The same scan without asking for the rest.
    int again = untouched;
    EXPECT_EQ(scan_int(c.text.c_str(), &again), 1);
    EXPECT_EQ(again, c.value);
}

}  // namespace

TEST(ScanInt, BlanksSignsDigitsAndTrailingText) {
    const scan_case cases[] = {
        {"42", true, 42, 2},
        {"0", true, 0, 1},
        {"-0", true, 0, 2},
        {"+7", true, 7, 2},
        {"-5", true, -5, 2},
        {"007", true, 7, 3},
        {"  42", true, 42, 4},
        {"\t\n\v\f\r 9", true, 9, 7},
        {" -13", true, -13, 4},
        {"12abc", true, 12, 2},
        {"5x", true, 5, 1},
        {"26\n", true, 26, 2},
        {"1a\n", true, 1, 1},
        {"1 2", true, 1, 1},
        {"1.5", true, 1, 1},
        {"0x1A", true, 0, 1},  // decimal only: the x ends the number
        {"3-4", true, 3, 1},
        {"12\x82\x60", true, 12, 2},  // 12 then the full-width Ａ
    };
    for (const scan_case &c : cases)
        check_scan(c);
}

TEST(ScanInt, TextsWithoutANumber) {
    const scan_case cases[] = {
        {"", false, 0, 0},
        {"abc", false, 0, 0},
        {"-", false, 0, 0},
        {"+", false, 0, 0},
        {" - 1", false, 0, 0},
        {"+ 1", false, 0, 0},
        {"--1", false, 0, 0},
        {"+-1", false, 0, 0},
        {"x5", false, 0, 0},
        {"\n", false, 0, 0},
        {"     ", false, 0, 0},
        {"a1", false, 0, 0},
        {"\x82\x50", false, 0, 0},  // the full-width digit １
    };
    for (const scan_case &c : cases)
        check_scan(c);
}

TEST(ScanInt, NumbersBeyondThirtyTwoBitsAreClampedNotWrapped) {
    const std::string many_nines(200, '9');
    const std::string many_zeros(200, '0');
    const scan_case cases[] = {
        {"2147483647", true, INT_MAX, 10},
        {"2147483648", true, INT_MAX, 10},  // wrapping would give INT_MIN
        {"-2147483648", true, INT_MIN, 11},
        {"-2147483649", true, INT_MIN, 11},  // wrapping would give INT_MAX
        {"4294967297", true, INT_MAX, 10},   // wrapping would give 1
        {"4294967301", true, INT_MAX, 10},   // wrapping would give 5
        {"4294967296", true, INT_MAX, 10},   // wrapping would give 0
        {"-4294967295", true, INT_MIN, 11},  // wrapping would give 1
        {"-4294967296", true, INT_MIN, 11},  // wrapping would give 0
        {"9223372036854775807", true, INT_MAX, 19},
        {"9223372036854775808", true, INT_MAX, 19},
        {"18446744073709551617", true, INT_MAX, 20},  // 2^64 + 1
        {"-9223372036854775809", true, INT_MIN, 20},
        {"-18446744073709551615", true, INT_MIN, 21},
        {many_nines, true, INT_MAX, 200},
        {"-" + many_nines, true, INT_MIN, 201},
        {"+" + many_nines + "abc", true, INT_MAX, 201},
        {many_zeros + "5", true, 5, 201},  // long, yet small
        {"-" + many_zeros + "2147483648", true, INT_MIN, 211},
        {" 4294967301x", true, INT_MAX, 11},
    };
    for (const scan_case &c : cases)
        check_scan(c);
}

TEST(ScanInt, ReadsOnlyUpToTheTerminatingZero) {
    const char text[] = "4\0" "7";
    int value = untouched;
    const char *rest = nullptr;
    EXPECT_EQ(scan_int(text, &value, &rest), 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(rest, text + 1);

    const char starts_with_zero[] = "\0" "7";
    value = untouched;
    EXPECT_EQ(scan_int(starts_with_zero, &value), 0);
    EXPECT_EQ(value, untouched);
}
