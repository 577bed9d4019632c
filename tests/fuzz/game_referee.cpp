#include "tests/fuzz/game_referee.h"

#include <climits>
#include <cstdio>
#include <deque>

#include "tests/support/board_rules.h"
#include "tests/support/game_texts.h"
#include "tests/support/run_program.h"

namespace {

constexpr int SMALLEST = 3;  // the board sizes a game accepts
constexpr int LARGEST = 26;
constexpr int BUFFER = 100;  // bytes of the program's line buffer

// The glyphs' Shift_JIS bytes (tests/support/game_texts.h).
const std::string FULL_SPACE = sjis::wide_space;
const std::string EMPTY_GLYPH = sjis::empty_cell;
const std::string CIRCLE = sjis::circle;
const std::string STAR = sjis::star;
const std::string BLACK_CIRCLE = sjis::black_circle;
const std::string BLACK_STAR = sjis::black_star;
const std::string OPEN_PAREN = sjis::open_paren;
const std::string CLOSE_PAREN = sjis::close_paren;

// The names and glyphs of the two seats: seat 0 plays side 1, seat 1 side 2.
const char *const NAMES[2] = {"human", "kestrel"};
const std::string SIDE_GLYPHS[2] = {sjis::circle, sjis::star};

bool is_blank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// A board as the pictures show it: cell codes 0..4, [row][column], 1-based.
struct board_view {
    int code[LARGEST + 1][LARGEST + 1] = {};
    bool operator==(const board_view &other) const {
        for (int r = 0; r <= LARGEST; r++)
            for (int c = 0; c <= LARGEST; c++)
                if (code[r][c] != other.code[r][c])
                    return false;
        return true;
    }
};

// 0 for an empty cell, else the side whose stone it is, plain or marked.
int side_of(int code) { return code == 0 ? 0 : (code == 1 || code == 3) ? 1 : 2; }
bool is_marked(int code) { return code == 3 || code == 4; }

// The number of stones in the shortest chain of side's stones that joins the
// side's two edges (tests/support/board_rules.h); 0 when there is none. With
// only_marked, only the side's highlighted stones count.
int shortest_chain(const board_view &board, int n, int side, bool only_marked) {
    return ::shortest_chain(side, n, [&](int r, int c) {
        const int code = board.code[r][c];
        return side_of(code) == side && (!only_marked || is_marked(code));
    });
}

class referee {
  public:
    referee(const std::vector<std::string> &args, const std::string &input,
            const std::string &output, int exit_status)
        : args_(args), output_(output), exit_status_(exit_status), lines_(input) {}

    std::string run() {
        play();
        return error_;
    }

  private:
    std::vector<std::string> args_;
    const std::string &output_;
    const int exit_status_;
    line_feed lines_;
    std::size_t at_ = 0;  // the next output byte to check
    int n_ = 10;
    int pictures_ = 0;
    board_view previous_;  // the last picture read
    std::string error_;

    bool fail(const std::string &what) {
        if (error_.empty()) {
            error_ = what + " (output byte " + std::to_string(at_) + ", picture " +
                     std::to_string(pictures_) + ", board size " + std::to_string(n_) +
                     "); output there: \"" + escaped_bytes(output_.substr(at_, 60)) + "\"";
        }
        return false;
    }

    bool looking_at(const std::string &bytes) const {
        return output_.compare(at_, bytes.size(), bytes) == 0;
    }

    bool take(const std::string &bytes, const std::string &what) {
        if (!looking_at(bytes))
            return fail("expected " + what + " \"" + escaped_bytes(bytes) + "\"");
        at_ += bytes.size();
        return true;
    }

    // The end of the run: nothing after the last text, and exit status 1.
    bool finish(const std::string &last_text, const std::string &what) {
        if (!take(last_text, what))
            return false;
        if (at_ != output_.size())
            return fail("the output goes on after " + what);
        if (exit_status_ != 1)
            return fail("exit status " + std::to_string(exit_status_) + ", expected 1");
        return true;
    }

    std::string labels() const {
        std::string text;
        for (int c = 1; c <= n_; c++)
            text += column_label_text(c);
        return text;
    }

    std::string edge() const {
        std::string text;
        for (int c = 1; c <= n_; c++)
            text += STAR;
        return text;
    }

    // One picture of n + 4 lines, each checked for its length and every byte:
    // the exact blanks, labels, edges and row letters, and a glyph per cell.
    bool read_picture(board_view *shown) {
        pictures_++;
        const int n = n_;
        const std::size_t first_line = at_;
        for (int line = 0; line < n + 4; line++) {
            std::size_t newline = output_.find('\n', at_);
            if (newline == std::string::npos) {
                at_ = first_line;
                return fail("picture line " + std::to_string(line + 1) + " has no newline");
            }
            std::size_t length = newline - at_ + 1;
            std::size_t want = line == 0 ? 3 * n + 6
                             : line == 1 ? 3 * n + 5
                             : line <= n + 1 ? 3 * n + 9 - (line - 1)
                             : line == n + 2 ? 2 * n + 4
                                             : 2 * n + 3;
            if (length != want)
                return fail("picture line " + std::to_string(line + 1) + " is " +
                            std::to_string(length) + " bytes with its newline, expected " +
                            std::to_string(want));
            at_ = newline + 1;
        }
        at_ = first_line;
        const std::string blanks(n, ' ');
        if (!take(blanks + FULL_SPACE + FULL_SPACE + " " + labels() + "\n", "the top labels") ||
            !take(blanks + FULL_SPACE + FULL_SPACE + edge() + "\n", "the top edge"))
            return false;
        *shown = board_view();
        for (int r = 1; r <= n; r++) {
            if (!take(std::string(n - r, ' ') + row_letter_text(r) + CIRCLE,
                      "the start of row " + std::to_string(r)))
                return false;
            for (int c = 1; c <= n; c++) {
                static const std::string *const glyphs[] = {&EMPTY_GLYPH, &CIRCLE, &STAR,
                                                            &BLACK_CIRCLE, &BLACK_STAR};
                int code = 0;
                while (code < 5 && !looking_at(*glyphs[code]))
                    code++;
                if (code == 5)
                    return fail("no cell glyph at row " + std::to_string(r) + ", column " +
                                std::to_string(c));
                shown->code[r][c] = code;
                at_ += 2;
            }
            if (!take(CIRCLE + row_letter_text(r) + "\n", "the end of row " + std::to_string(r)))
                return false;
        }
        if (!take(FULL_SPACE + " " + edge() + "\n", "the bottom edge") ||
            !take(FULL_SPACE + labels() + "\n", "the bottom labels"))
            return false;
        // Stones stay: none disappears or changes side from one picture to
        // the next.
        for (int r = 1; r <= n; r++)
            for (int c = 1; c <= n; c++)
                if (side_of(previous_.code[r][c]) != 0 &&
                    side_of(previous_.code[r][c]) != side_of(shown->code[r][c]))
                    return fail("the stone at row " + std::to_string(r) + ", column " +
                                std::to_string(c) + " disappeared or changed side");
        previous_ = *shown;
        return true;
    }

    // A picture before the end of the game shows at most one highlighted
    // stone: the one placed last.
    bool check_not_final(const board_view &shown) {
        int marked = 0;
        for (int r = 1; r <= n_; r++)
            for (int c = 1; c <= n_; c++)
                marked += is_marked(shown.code[r][c]);
        if (marked > 1)
            return fail(std::to_string(marked) + " highlighted stones in a picture of a game "
                        "that goes on");
        return true;
    }

    bool same_board(const board_view &shown, const board_view &expected,
                    const std::string &when) {
        for (int r = 1; r <= n_; r++)
            for (int c = 1; c <= n_; c++)
                if (shown.code[r][c] != expected.code[r][c])
                    return fail("the picture " + when + " shows code " +
                                std::to_string(shown.code[r][c]) + " at row " +
                                std::to_string(r) + ", column " + std::to_string(c) +
                                ", expected " + std::to_string(expected.code[r][c]));
        return true;
    }

    // The final picture of a win: the same stones as plain, the winner's
    // shortest chain highlighted and nothing else.
    bool check_win_picture(const board_view &shown, const board_view &plain, int side) {
        int marked = 0;
        for (int r = 1; r <= n_; r++)
            for (int c = 1; c <= n_; c++) {
                int code = shown.code[r][c];
                if (side_of(code) != side_of(plain.code[r][c]))
                    return fail("the final picture changes the stone at row " +
                                std::to_string(r) + ", column " + std::to_string(c));
                if (is_marked(code) && side_of(code) != side)
                    return fail("the final picture highlights a stone of the losing side");
                marked += is_marked(code);
            }
        const int shortest = shortest_chain(plain, n_, side, false);
        if (marked != shortest)
            return fail(std::to_string(marked) + " stones highlighted after the win, but the "
                        "shortest winning chain has " + std::to_string(shortest));
        if (shortest_chain(shown, n_, side, true) != shortest)
            return fail("the highlighted stones do not form a chain joining the winner's edges");
        return true;
    }

    void play() {
        // A lone "--" ends the options: the arguments after it are the size
        // and the first seat, whatever they begin with.
        const bool options_ended = !args_.empty() && args_[0] == "--";
        if (options_ended)
            args_.erase(args_.begin());
        // --help and --version as argument 1: their text, status 0, no game.
        // (The transcripts check the whole texts byte for byte.)
        if (!options_ended && !args_.empty() && (args_[0] == "--help" || args_[0] == "--version")) {
            // "使い方：hexgame" begins the usage.
            const std::string start = args_[0] == "--help"
                                          ? "\x8e\x67\x82\xa2\x95\xfb\x81\x46hexgame"
                                          : "hexgame ";
            if (!take(start, "the text of " + args_[0]))
                return;
            if (output_.empty() || output_.back() != '\n' ||
                output_.find(size_prompt_text()) != std::string::npos)
                fail("the text of " + args_[0] + " does not end its line, or a game follows");
            else if (exit_status_ != 0)
                fail("exit status " + std::to_string(exit_status_) + " after " + args_[0] +
                     ", expected 0");
            return;
        }
        // Any other first argument that begins with "--" (the fuzz target runs
        // only the options the start-up refuses): nothing on standard output,
        // the refusal and the usage go to standard error, status 2.
        if (!options_ended && !args_.empty() && args_[0].compare(0, 2, "--") == 0) {
            if (!output_.empty())
                fail("standard output after the refused option " + args_[0]);
            else if (exit_status_ != 2)
                fail("exit status " + std::to_string(exit_status_) + " after the refused option " +
                     args_[0] + ", expected 2");
            return;
        }
        // The size: argument 1 when it is a number in range, else the prompt.
        int value = 0;
        bool settled = false;
        if (!args_.empty() && referee_scan_int(args_[0].c_str(), &value)) {
            n_ = value;
            settled = n_ >= SMALLEST && n_ <= LARGEST;
        }
        while (!settled) {
            if (!take(size_prompt_text(), "the size prompt"))
                return;
            std::string answer;
            if (!lines_.next(&answer)) {
                finish("\n", "a newline after the size prompt at the end of input");
                return;
            }
            if (referee_scan_int(answer.c_str(), &value))
                n_ = value;
            settled = n_ >= SMALLEST && n_ <= LARGEST;
        }
        const int first = args_.size() >= 2 && referee_scan_int(args_[1].c_str(), &value) &&
                                  value == 1
                              ? 1
                              : 0;
        if (!take(seating_text(first), "the seating line"))
            return;

        board_view board;                // the cells as the driver holds them
        int last_col = 0, last_row = 0;  // the latest placement, as a forfeit names it
        int walk_col = 0, walk_row = 0;  // the computer seat's last stone, 0 before one
        int seat = first;
        bool picture_read = false;
        board_view shown;
        for (;;) {
            if (seat == 1) {
                // The computer seat's move shows in the next picture.
                if (!read_picture(&shown))
                    return;
                if (looking_at(SIDE_GLYPHS[1] + OPEN_PAREN + NAMES[1] + CLOSE_PAREN + "\x82\xaa")) {
                    // It gave up: its refused attempt was on its own last stone.
                    if (walk_col == 0)
                        fail("the computer seat gave up before its first stone");
                    else if (same_board(shown, board, "after the computer seat gives up"))
                        finish(forfeit_text(1, walk_col, walk_row),
                               "the forfeit message of the computer seat");
                    return;
                }
                board_view after = board;
                int new_row = 0, new_col = 0, new_stones = 0;
                for (int r = 1; r <= n_; r++)
                    for (int c = 1; c <= n_; c++) {
                        if (after.code[r][c] == 3)
                            after.code[r][c] = 1;  // the other seat's last stone turned back
                        if (after.code[r][c] == 0 && shown.code[r][c] != 0) {
                            if (side_of(shown.code[r][c]) != 2)
                                return (void)fail("a circle appeared on the computer seat's turn");
                            new_row = r;
                            new_col = c;
                            new_stones++;
                        }
                    }
                if (new_stones != 1)
                    return (void)fail(std::to_string(new_stones) +
                                      " new stones after one move of the computer seat");
                after.code[new_row][new_col] = 2;
                last_col = walk_col = new_col;
                last_row = walk_row = new_row;
                if (shortest_chain(after, n_, 2, false) > 0) {
                    if (check_win_picture(shown, after, 2))
                        finish(win_text(1), "the win message of the computer seat");
                    return;
                }
                after.code[new_row][new_col] = 4;
                if (!same_board(shown, after, "after the computer seat's move") ||
                    !check_not_final(shown))
                    return;
                board = after;
                picture_read = true;
                seat = 0;
                continue;
            }

            // One attempt of the console seat: picture, prompt, one line.
            if (!picture_read && !read_picture(&shown))
                return;
            picture_read = false;
            if (!same_board(shown, board, "before the move prompt") || !check_not_final(shown) ||
                !take(move_prompt_text(), "the move prompt"))
                return;
            std::string line;
            int col = 0, row = 0;
            bool gives_up = false;
            if (!lines_.next(&line)) {
                // No line comes: the seat ends the prompt's line and gives up.
                if (!take("\n", "a newline after the move prompt at the end of input"))
                    return;
                gives_up = true;
            } else if (!referee_parse_move(line.c_str(), &col, &row))
                continue;         // not a move: asked again, with no message
            else if (col < 0)
                gives_up = true;
            if (gives_up) {
                if (read_picture(&shown) &&
                    same_board(shown, board, "after the console seat gives up"))
                    finish(forfeit_text(0, last_col, last_row),
                           "the forfeit message of the console seat");
                return;
            }
            if (col < 1 || col > n_ || row > n_ || board.code[row][col] != 0) {
                if (!take(refusal_text(), "the refusal"))
                    return;
                continue;
            }
            board_view after = board;
            for (int r = 1; r <= n_; r++)
                for (int c = 1; c <= n_; c++)
                    if (after.code[r][c] == 4)
                        after.code[r][c] = 2;  // the other seat's last stone turned back
            after.code[row][col] = 1;
            last_col = col;
            last_row = row;
            if (shortest_chain(after, n_, 1, false) > 0) {
                if (read_picture(&shown) && check_win_picture(shown, after, 1))
                    finish(win_text(0), "the win message of the console seat");
                return;
            }
            after.code[row][col] = 3;
            board = after;
            seat = 1;
        }
    }
};

}  // namespace

bool referee_scan_int(const char *text, int *value, std::size_t *end) {
    std::size_t at = 0;
    while (is_blank(text[at]))
        at++;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-')
        negative = text[at++] == '-';
    if (text[at] < '0' || text[at] > '9')
        return false;
    long long magnitude = 0;
    for (; text[at] >= '0' && text[at] <= '9'; at++)
        if (magnitude <= 1LL << 32)  // already beyond the range: stop growing
            magnitude = magnitude * 10 + (text[at] - '0');
    long long number = negative ? -magnitude : magnitude;
    *value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    if (end != nullptr)
        *end = at;
    return true;
}

bool referee_parse_move(const char *text, int *col, int *row) {
    int number = 0;
    std::size_t end = 0;
    char letter = '\0';
    if (referee_scan_int(text, &number, &end) && text[end] != '\0') {
        letter = text[end];  // "%d%c": the byte right after the digits
    } else {
        if (text[0] == '\0' || !referee_scan_int(text + 1, &number))
            return false;
        letter = text[0];  // "%c%d": any first byte, then a number
    }
    if (letter >= 'A' && letter <= 'Z')
        *row = letter - 'A' + 1;
    else if (letter >= 'a' && letter <= 'z')
        *row = letter - 'a' + 1;
    else
        return false;
    *col = number;
    return true;
}

bool line_feed::next(std::string *text) {
    if (at_ >= input_.size())
        return false;
    std::size_t end = at_;
    const std::size_t limit = at_ + (BUFFER - 1);
    while (end < input_.size() && end < limit)
        if (input_[end++] == '\n')
            break;
    const std::string raw = input_.substr(at_, end - at_);
    at_ = end;
    *text = raw.substr(0, raw.find('\0'));
    return true;
}

std::string referee_check_run(const std::vector<std::string> &args, const std::string &input,
                              const std::string &output, int exit_status) {
    return referee(args, input, output, exit_status).run();
}
