// Fuzz target: the move line. Any bytes, taken (1) as one line given to the
// parser and (2) as standard input read line by line through read_move,
// which adds the 100-byte buffer and NUL bytes in the middle of a line.
//
// Reference: the standard sscanf patterns "%d%c" and "%c%d" themselves, on a
// copy of the text in which a number beyond the 32-bit range has been
// replaced by the limit it clamps to, so sscanf only ever sees numbers it
// can convert. A second reference is the referee's own digit loop.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console_seat.h"
#include "tests/fuzz/game_referee.h"
#include "tests/support/run_program.h"
#include "tests/fuzz/stdio_swap.h"

namespace {

bool is_blank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// The text with the number that "%d" would scan at offset from brought into
// the 32-bit range: when its digits exceed the range, they are replaced by
// those of the limit on the number's side.
std::string within_range(const std::string &text, std::size_t from) {
    std::size_t at = from;
    while (at < text.size() && is_blank(text[at]))
        at++;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::size_t digits = at;
    while (at < text.size() && is_digit(text[at]))
        at++;
    std::size_t significant = digits;
    while (significant < at && text[significant] == '0')
        significant++;
    const std::string number = text.substr(significant, at - significant);
    const std::string limit = negative ? "2147483648" : "2147483647";
    const bool beyond = number.size() > limit.size() ||
                        (number.size() == limit.size() && number > limit);
    if (!beyond)
        return text;
    return text.substr(0, digits) + limit + text.substr(at);
}

// The move as the sscanf patterns read it.
bool sscanf_move(const std::string &text, int *col, int *row) {
    int number = 0;
    char letter = '\0';
    const std::string first = within_range(text, 0);
    if (std::sscanf(first.c_str(), "%d%c", &number, &letter) != 2) {
        if (text.empty())
            return false;
        const std::string second = within_range(text, 1);
        if (std::sscanf(second.c_str(), "%c%d", &letter, &number) != 2)
            return false;
    }
    const int code = static_cast<signed char>(letter);
    if (code >= 'A' && code <= 'Z')
        *row = code - 'A' + 1;
    else if (code >= 'a' && code <= 'z')
        *row = code - 'a' + 1;
    else
        return false;
    *col = number;
    return true;
}

// True when the text holds a run of digits whose value lies beyond the
// 32-bit range, the only way a column may show digits that are not typed.
bool has_huge_number(const std::string &text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!is_digit(text[at])) {
            at++;
            continue;
        }
        while (at < text.size() && text[at] == '0')
            at++;
        std::size_t start = at;
        while (at < text.size() && is_digit(text[at]))
            at++;
        if (at - start >= 10)
            return true;
    }
    return false;
}

// One line given straight to the parser.
void check_line(const std::string &text, const std::string &input) {
    int col = -77, row = -77;
    const int got = parse_move(text.c_str(), &col, &row);
    int want_col = 0, want_row = 0;
    const bool want = sscanf_move(text, &want_col, &want_row);
    int own_col = 0, own_row = 0;
    const bool own = referee_parse_move(text.c_str(), &own_col, &own_row);
    if (want != own || (want && (want_col != own_col || want_row != own_row)))
        fuzz_failure("the two references disagree on the line \"" + escaped_bytes(text) + "\"",
                     input);
    if (got != (want ? 1 : 0))
        fuzz_failure(std::string("parse_move ") + (got ? "accepts" : "refuses") +
                         " a line that the sscanf patterns " + (want ? "accept" : "refuse"),
                     input);
    if (!got) {
        if (col != -77 || row != -77)
            fuzz_failure("parse_move changed its results on a line that is no move", input);
        return;
    }
    if (col != want_col || row != want_row)
        fuzz_failure("parse_move reads column " + std::to_string(col) + ", row " +
                         std::to_string(row) + "; the sscanf patterns read column " +
                         std::to_string(want_col) + ", row " + std::to_string(want_row),
                     input);
    // Properties that hold whatever the reference says.
    if (row < 1 || row > 26)
        fuzz_failure("row " + std::to_string(row) + " outside 1..26", input);
    if (text.find(static_cast<char>('A' + row - 1)) == std::string::npos &&
        text.find(static_cast<char>('a' + row - 1)) == std::string::npos)
        fuzz_failure("row " + std::to_string(row) + " but its letter is not in the line", input);
    const long long wide = col;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    const bool clamped = (col == INT_MAX || col == INT_MIN) && has_huge_number(text);
    if (text.find(digits) == std::string::npos && !clamped)
        fuzz_failure("column " + std::to_string(col) + " but its digits are not in the line",
                     input);
}

// The same bytes as standard input: read_move takes them line by line,
// as a 100-byte buffer does, and each line up to a NUL.
void check_stream(const std::string &input) {
    feed_standard_input(input);
    line_feed lines(input);
    std::string text;
    int reads = 0;
    while (lines.next(&text)) {
        int col = 0, row = 0;
        const int got = read_move(&col, &row);
        int want_col = 0, want_row = 0;
        const bool want = referee_parse_move(text.c_str(), &want_col, &want_row);
        const int want_result = want ? MOVE_READ : MOVE_UNREADABLE;
        if (got != want_result || (want && (col != want_col || row != want_row)))
            fuzz_failure("read " + std::to_string(reads + 1) + " of the input gives " +
                             std::to_string(got) + " (" + std::to_string(col) + ", " +
                             std::to_string(row) + ") for the line \"" + escaped_bytes(text) +
                             "\", expected " + std::to_string(want_result),
                         input);
        reads++;
    }
    int col = 0, row = 0;
    for (int again = 0; again < 2; again++)
        if (read_move(&col, &row) != MOVE_NO_INPUT)
            fuzz_failure("a read after the last line does not report the end of input", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    // A line with a NUL byte is parsed as its text up to the NUL.
    check_line(input.substr(0, input.find('\0')), input);
    check_stream(input);
    return 0;
}
