// The console seat: how a typed line reads as a move (parse_move), how lines
// are taken from standard input (read_move), and what the seat does with a
// move on a board (human_move: places, refuses with its message, asks again,
// gives up). The tests of read_move and human_move run the seat in a child
// process and are built where the system can fork (HEXGAME_POSIX_PROCESSES).
#include <gtest/gtest.h>


#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/console_seat.h"
#include "core/board.h"
#include "tests/support/game_texts.h"
#include "tests/support/run_program.h"

namespace {

// A byte string from a literal that may hold NUL bytes.
template <size_t N>
std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// A line shown with its control and non-ASCII bytes escaped, for traces.
std::string shown(const std::string &line) { return "\"" + escaped_bytes(line) + "\""; }

const int untouched = -424242;

struct parse_case {
    std::string line;  // as a read hands it over (newline kept)
    bool is_move;
    int col;  // when a move
    int row;  // when a move
};

void check_parse(const parse_case &c) {
    SCOPED_TRACE("line " + shown(c.line));
    int col = untouched;
    int row = untouched;
    const int result = parse_move(c.line.c_str(), &col, &row);
    if (!c.is_move) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(col, untouched) << "a line that is no move wrote the column";
        EXPECT_EQ(row, untouched) << "a line that is no move wrote the row";
        return;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
}

}  // namespace

// Every line of the seat's edge cases and what it reads as: a move with its
// column and row, or no move (and then nothing written). Each line once.
TEST(ParseMove, LinesAndWhatTheyReadAs) {
    const parse_case cases[] = {
        // The typed lines of the seat's table of edge cases.
        {"1a\n", true, 1, 1},
        {"A1\n", true, 1, 1},
        {"a1\n", true, 1, 1},
        {"1 a\n", false, 0, 0},       // the blank is taken as the letter
        {"a 1\n", true, 1, 1},        // the blank before the number is skipped
        {" 1a\n", true, 1, 1},        // leading blank skipped by the number
        {" a1\n", false, 0, 0},       // the blank is the letter, then no number
        {"12z\n", true, 12, 26},
        {"0a\n", true, 0, 1},
        {"27a\n", true, 27, 1},
        {"-1a\n", true, -1, 1},
        {"a-1\n", true, -1, 1},
        {"-1\n", false, 0, 0},        // the newline is no letter
        {"1\n", false, 0, 0},
        {"\n", false, 0, 0},
        {"1a junk\n", true, 1, 1},
        {"\x82\x50\x82\x81\n", false, 0, 0},  // full-width "１ａ"
        {"1k\n", true, 1, 11},
        // Signs, letters and line ends.
        {"-5z\n", true, -5, 26},  // a negative column with a letter
        {"-5\n", false, 0, 0},    // without a letter: not a move
        {"Z26\n", true, 26, 26},
        {"z12\n", true, 12, 26},
        {"+3c\n", true, 3, 3},
        {"-0a\n", true, 0, 1},    // minus zero is column 0, not a give-up
        {"\t2b\n", true, 2, 2},
        {"b\t2\n", true, 2, 2},
        {"2\tb\n", false, 0, 0},
        {"3c", true, 3, 3},       // the last line of the input, without newline
        {"3", false, 0, 0},       // a number alone, without newline
        {"12", false, 0, 0},      // read letter first: "1" is no letter
        {"c", false, 0, 0},
        {"", false, 0, 0},
        {"a\n", false, 0, 0},
        {"-a1\n", false, 0, 0},
        {"a-\n", false, 0, 0},
        // The bytes around the letter ranges are no letters.
        {"1@\n", false, 0, 0},
        {"1[\n", false, 0, 0},
        {"1`\n", false, 0, 0},
        {"1{\n", false, 0, 0},
        {"@1\n", false, 0, 0},
        {"{1\n", false, 0, 0},
        {"1A\n", true, 1, 1},
        {"1Z\n", true, 1, 26},
        {"1z\n", true, 1, 26},
        {"0x1\n", true, 0, 24},   // decimal only: 0, then the letter x
        // A NUL byte ends the text that is scanned, whatever follows it.
        {bytes("1\0a\n"), false, 0, 0},
        {bytes("\0" "3c\n"), false, 0, 0},
        {bytes("a\0" "1\n"), false, 0, 0},
        {bytes("1a\0junk\n"), true, 1, 1},
        {bytes("2b\0\x82\x50\n"), true, 2, 2},
        {bytes("-1\0a\n"), false, 0, 0},
        // Shift_JIS bytes never stand for a digit or a letter: a lead byte is
        // negative as a character, and trail bytes that look like ASCII letters are
        // never reached.
        {"\x82\x60\x82\x50\n", false, 0, 0},  // "Ａ１"
        {"1\x82\x60\n", false, 0, 0},         // 1 then "Ａ"
        {"1\x82\x61\n", false, 0, 0},         // 1 then "Ｂ", whose trail byte is 'a'
        {"\x82\x61" "3\n", false, 0, 0},      // "Ｂ" then 3
        {"\x82" "5\n", false, 0, 0},          // a lone lead byte then 5
        {"5\xc1\n", false, 0, 0},             // 5 then half-width "ﾁ" (0xc1 = 'A' + 128)
        {"\xc1" "5\n", false, 0, 0},
        {"5\xe1\n", false, 0, 0},             // 0xe1 = 'a' + 128
        // Columns beyond the 32-bit range clamp to its ends; they never wrap.
        {"2147483647a\n", true, INT_MAX, 1},
        {"2147483648a\n", true, INT_MAX, 1},   // stays positive
        {"4294967297a\n", true, INT_MAX, 1},   // never column 1
        {"4294967296a\n", true, INT_MAX, 1},   // never column 0
        {"99999999999999999999999999a\n", true, INT_MAX, 1},
        {"-2147483648a\n", true, INT_MIN, 1},
        {"-2147483649a\n", true, INT_MIN, 1},  // stays negative
        {"-4294967297a\n", true, INT_MIN, 1},  // negative: a give-up
        {"-4294967295a\n", true, INT_MIN, 1},  // never column 1
        {"a4294967297\n", true, INT_MAX, 1},
        {"a-4294967297\n", true, INT_MIN, 1},
    };
    for (const auto &c : cases)
        check_parse(c);
}

// Against the scanning patterns themselves: on every short line over an
// alphabet of digits, signs, blanks, letters and a Shift_JIS lead byte, the
// answer is the one the "%d%c" then "%c%d" rule gives with the C library's
// sscanf (numbers stay short, so sscanf has no overflow to get wrong).
TEST(ParseMove, AgreesWithTheScanningPatternsOnShortLines) {
    auto by_patterns = [](const char *line, int *col, int *row) {
        int number = 0;
        char letter = 0;
        if (std::sscanf(line, "%d%c", &number, &letter) != 2 &&
            std::sscanf(line, "%c%d", &letter, &number) != 2)
            return 0;
        const int ch = static_cast<signed char>(letter);
        if (ch >= 'A' && ch <= 'Z')
            *row = ch - 'A' + 1;
        else if (ch >= 'a' && ch <= 'z')
            *row = ch - 'a' + 1;
        else
            return 0;
        *col = number;
        return 1;
    };
    const std::string alphabet = "07-+ \taZx@\n\x82";
    const size_t symbols = alphabet.size();
    int compared = 0;
    int moves = 0;
    int failures = 0;
    for (size_t length = 0; length <= 5; length++) {
        size_t total = 1;
        for (size_t i = 0; i < length; i++)
            total *= symbols;
        for (size_t index = 0; index < total; index++) {
            std::string line;
            for (size_t i = 0, rest = index; i < length; i++, rest /= symbols)
                line += alphabet[rest % symbols];
            int want_col = untouched, want_row = untouched;
            int got_col = untouched, got_row = untouched;
            const int want = by_patterns(line.c_str(), &want_col, &want_row);
            const int got = parse_move(line.c_str(), &got_col, &got_row);
            compared++;
            moves += want;
            if (want != got || (want == 1 && (want_col != got_col || want_row != got_row))) {
                ADD_FAILURE() << "line " << shown(line) << ": the patterns read "
                              << (want ? "a move" : "no move") << " (" << want_col << ", "
                              << want_row << "), parse_move " << (got ? "a move" : "no move")
                              << " (" << got_col << ", " << got_row << ")";
                if (++failures == 20)
                    return;
            }
        }
    }
    // The alphabet must give both answers many times, or the test proves little.
    EXPECT_GT(moves, 1000);
    EXPECT_GT(compared - moves, 1000);
}

#if HEXGAME_POSIX_PROCESSES

namespace {

// Runs body in a child process (tests/support/run_program.h) whose standard
// input is the given bytes; body's report and the child's output come back.
program_run run_with_input(const std::string &input, const std::function<std::string()> &body) {
    return run_in_child(body, input);
}

// read_move called until it has given no line twice; each result in words.
std::string read_moves() {
    std::string report;
    int no_line = 0;
    while (no_line < 2) {
        int col = untouched;
        int row = untouched;
        const int got = read_move(&col, &row);
        if (!report.empty())
            report += " | ";
        if (got == MOVE_READ)
            report += "move " + std::to_string(col) + " " + std::to_string(row);
        else if (got == MOVE_UNREADABLE)
            report += "unreadable";
        else if (got == MOVE_NO_INPUT)
            report += "no line", no_line++;
        else
            report += "result " + std::to_string(got), no_line = 2;
    }
    return report;
}

struct read_case {
    const char *what;
    std::string input;
    std::string reads;  // read_move's answers, as read_moves words them
};

}  // namespace

TEST(ReadMove, OneLinePerReadUntilTheInputEnds) {
    const std::string blanks97(97, ' ');
    const read_case cases[] = {
        {"no input at all", "", "no line | no line"},
        {"a move, then the end", "3c\n", "move 3 3 | no line | no line"},
        {"the last line without newline", "3c\n4d", "move 3 3 | move 4 4 | no line | no line"},
        {"a line that is no move", "xyz\n-1\n", "unreadable | unreadable | no line | no line"},
        {"a give-up reads as a move", "-5z\n", "move -5 26 | no line | no line"},
        {"full-width digit and letter", "\x82\x50\x82\x81\n1a\n",
         "unreadable | move 1 1 | no line | no line"},
        {"a NUL byte: the rest of its line goes with it", bytes("1\0a\n2b\n"),
         "unreadable | move 2 2 | no line | no line"},
        {"a NUL byte after a move", bytes("1a\0" "3c\n4d\n"),
         "move 1 1 | move 4 4 | no line | no line"},
        // 150 bytes with the newline: the first 99 are one line, and the rest
        // is the next line.
        {"a 150-byte line", blanks97 + "2b" + "4d" + std::string(48, 'x') + "\n",
         "move 2 2 | move 4 4 | no line | no line"},
        // A NUL byte ends the scanned text but not the read: 99 bytes go.
        {"a NUL byte in a long line", bytes("5e\0") + std::string(96, 'y') + "6f" +
                                          std::string(30, 'y') + "\n",
         "move 5 5 | move 6 6 | no line | no line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": input " + shown(c.input));
        const program_run run = run_with_input(c.input, read_moves);
        ASSERT_EQ(run.exit_status, 0) << "the child ended by signal " << run.signal;
        EXPECT_EQ(run.report, c.reads);
    }
}

namespace {

const std::string move_prompt = move_prompt_text();
const std::string refusal = refusal_text();

// The seat's output as a string of events: P for a board picture (size + 4
// lines, starting with the top label line) followed at once by the prompt,
// R for the refusal message, N for the newline that ends the prompt's line
// when the input has ended, X for anything else.
std::string seat_events(const std::string &output, int size) {
    const std::string label_start = std::string(size, ' ') + "\x81\x40\x81\x40 ";
    std::string events;
    size_t pos = 0;
    while (pos < output.size()) {
        if (output[pos] == '\n') {
            events += 'N';
            pos++;
            continue;
        }
        if (output.compare(pos, refusal.size(), refusal) == 0) {
            events += 'R';
            pos += refusal.size();
            continue;
        }
        const size_t prompt_at = output.find(move_prompt, pos);
        if (prompt_at == std::string::npos)
            return events + 'X';
        const std::string picture = output.substr(pos, prompt_at - pos);
        size_t lines = 0;
        for (char ch : picture)
            lines += ch == '\n';
        const bool whole = picture.compare(0, label_start.size(), label_start) == 0 &&
                           !picture.empty() && picture.back() == '\n' &&
                           lines == static_cast<size_t>(size) + 4;
        events += whole ? 'P' : 'X';
        pos = prompt_at + move_prompt.size();
    }
    return events;
}

struct stone {
    int col;
    int row;
    int code;
};

// Sets up a board, runs human_move(side 1) once and reports its result, the
// last attempted placement and every playing cell that changed.
std::string one_turn(int size, const std::vector<stone> &stones) {
    board_size = size;
    setup_board(size, board);
    for (const auto &s : stones)
        board[s.row][s.col] = s.code;
    int before[BOARD_DIM][BOARD_DIM];
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            before[r][c] = board[r][c];
    last_col = -77;
    last_row = -88;
    const int result = human_move(1, 0, 0);
    std::string report = "result " + std::to_string(result) + " last " + std::to_string(last_col) +
                         " " + std::to_string(last_row) + " changed";
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            if (board[r][c] != before[r][c])
                report += " " + std::to_string(c) + "," + std::to_string(r) + "=" +
                          std::to_string(board[r][c]);
    return report;
}

struct turn_case {
    const char *what;
    int size;
    std::vector<stone> stones;
    std::string input;
    std::string events;  // see seat_events
    int placed_col;      // 0: nothing placed
    int placed_row;
    int result;
};

std::string expected_report(const turn_case &c) {
    if (c.placed_col == 0)
        return "result " + std::to_string(c.result) + " last -77 -88 changed";
    return "result " + std::to_string(c.result) + " last " + std::to_string(c.placed_col) + " " +
           std::to_string(c.placed_row) + " changed " + std::to_string(c.placed_col) + "," +
           std::to_string(c.placed_row) + "=1";
}

void check_turns(const std::vector<turn_case> &cases) {
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", size " + std::to_string(c.size) + ", input " +
                     shown(c.input));
        const int size = c.size;
        const std::vector<stone> stones = c.stones;
        const program_run run = run_with_input(c.input, [size, stones] { return one_turn(size, stones); });
        ASSERT_EQ(run.exit_status, 0) << "the child ended by signal " << run.signal;
        EXPECT_EQ(run.report, expected_report(c));
        EXPECT_EQ(seat_events(run.output, c.size), c.events);
    }
}

}  // namespace

// A line that names no cell of the board is refused with the message, the
// board is drawn again and the next line read; at the end of the input the
// seat gives up. Nothing is placed and the last placement is not touched.
TEST(HumanMove, RefusesCellsOffTheBoardOrTaken) {
    check_turns({
        {"row k lies beyond size 10", 10, {}, "1k\n", "PRPN", 0, 0, 0},
        {"row k, then a cell on the board", 10, {}, "1k\n1a\n", "PRP", 1, 1, 1},
        {"row z lies beyond size 25", 25, {}, "12z\n", "PRPN", 0, 0, 0},
        {"column 0", 10, {}, "0a\n", "PRPN", 0, 0, 0},
        {"minus zero is column 0", 10, {}, "-0a\n", "PRPN", 0, 0, 0},
        {"column 27 on the largest board", 26, {}, "27a\n", "PRPN", 0, 0, 0},
        {"column 11 on size 10", 10, {}, "11a\n", "PRPN", 0, 0, 0},
        {"a stone of the other side", 10, {{1, 1, 2}}, "1a\n", "PRPN", 0, 0, 0},
        {"a highlighted stone of the other side", 10, {{1, 1, 4}}, "1a\n", "PRPN", 0, 0, 0},
        {"an own stone", 10, {{1, 1, 1}}, "a1\n", "PRPN", 0, 0, 0},
        {"an own highlighted stone", 10, {{1, 1, 3}}, "A1\n", "PRPN", 0, 0, 0},
        {"three refusals in a row", 5, {{2, 2, 2}}, "2b\n6a\n0e\n3c\n", "PRPRPRP", 3, 3, 1},
    });
}

// Columns beyond the 32-bit range: a huge positive number is refused, it
// never wraps round to a column on the board; a huge negative one gives up.
TEST(HumanMove, HugeColumnsNeverPlaceAStone) {
    check_turns({
        {"4294967297 would wrap to 1", 10, {}, "4294967297a\n", "PRPN", 0, 0, 0},
        {"2147483648 would wrap negative", 10, {}, "2147483648a\n", "PRPN", 0, 0, 0},
        {"4294967298, letter first", 10, {}, "b4294967298\n", "PRPN", 0, 0, 0},
        {"-4294967297 would wrap to -1", 10, {}, "-4294967297a\n", "P", 0, 0, 0},
        {"-4294967295 would wrap to 1", 10, {}, "-4294967295a\n", "P", 0, 0, 0},
    });
}

// A negative column with a letter gives up at once, with no message; without
// a letter the line is no move and the seat asks again.
TEST(HumanMove, GivesUpOnANegativeColumnWithALetter) {
    check_turns({
        {"-5z", 10, {}, "-5z\n2b\n", "P", 0, 0, 0},
        {"a-1", 10, {}, "a-1\n", "P", 0, 0, 0},
        {"-1a on a taken cell", 10, {{1, 1, 2}}, "-1a\n", "P", 0, 0, 0},
        {"-5 alone, then the end", 10, {}, "-5\n", "PPN", 0, 0, 0},
        {"-5 alone, then -5z", 10, {}, "-5\n-5z\n", "PP", 0, 0, 0},
    });
}

// A line that is no move draws the board and asks again, with no message.
TEST(HumanMove, AsksAgainAfterALineThatIsNoMove) {
    check_turns({
        {"no input: the seat gives up", 10, {}, "", "PN", 0, 0, 0},
        {"blank between number and letter", 10, {}, "1 a\n", "PPN", 0, 0, 0},
        {"empty line, then a move", 10, {}, "\n4d\n", "PP", 4, 4, 1},
        {"full-width digit and letter", 10, {}, "\x82\x50\x82\x81\n", "PPN", 0, 0, 0},
        {"a Shift_JIS letter after the number", 10, {}, "1\x82\x60\nb1\n", "PP", 1, 2, 1},
        {"a NUL byte between number and letter", 10, {}, bytes("1\0a\n"), "PPN", 0, 0, 0},
        {"a NUL byte at the start hides the move", 10, {}, bytes("\0" "3c\n"), "PPN", 0, 0, 0},
        {"five lines that are no moves", 3, {},
         "x\n1\n \n a1\n1 a\nc3\n", "PPPPPP", 3, 3, 1},
    });
}

TEST(HumanMove, PlacesOnAnEmptyCellOfTheBoard) {
    check_turns({
        {"12z on the largest board", 26, {}, "12z\n", "P", 12, 26, 1},
        {"letter first", 10, {}, "c7\n", "P", 7, 3, 1},
        {"text after the letter is ignored", 10, {}, "1a junk\n", "P", 1, 1, 1},
        {"the last cell of the largest board", 26, {}, "26Z\n", "P", 26, 26, 1},
        {"next to other stones", 3, {{1, 1, 2}, {2, 1, 4}, {1, 2, 1}}, "2b\n", "P", 2, 2, 1},
        {"the last line without newline", 10, {}, "5e", "P", 5, 5, 1},
        {"a NUL byte after the move", 10, {}, bytes("2b\0" "9i\n"), "P", 2, 2, 1},
        // 150 bytes with the newline: the first 99 name column 9, refused on
        // size 5; the rest of the line is read at once as the next line.
        {"a 150-byte line", 5, {},
         std::string(97, ' ') + "9a" + "3c" + std::string(48, 'x') + "\n", "PRP", 3, 3, 1},
    });
}

// The seat keeps nothing between turns: what a turn leaves unread, such as
// the rest of a long line, is the next turn's first line.
TEST(HumanMove, WhatATurnLeavesUnreadIsReadOnTheNextTurn) {
    const std::string input = std::string(97, ' ') + "2b" + "3c" + std::string(48, 'x') + "\n";
    const program_run run = run_with_input(input, [] {
        board_size = 5;
        setup_board(5, board);
        std::string report;
        for (int turn = 0; turn < 3; turn++) {
            const int result = human_move(1, 0, 0);
            report += "result " + std::to_string(result) + " at " + std::to_string(last_col) + " " +
                      std::to_string(last_row) + "; ";
        }
        report += "2b=" + std::to_string(board[2][2]) + " 3c=" + std::to_string(board[3][3]);
        return report;
    });
    ASSERT_EQ(run.exit_status, 0) << "the child ended by signal " << run.signal;
    EXPECT_EQ(run.report, "result 1 at 2 2; result 1 at 3 3; result 0 at 3 3; 2b=1 3c=1");
    EXPECT_EQ(seat_events(run.output, 5), "PPPN");
}

#endif  // HEXGAME_POSIX_PROCESSES
