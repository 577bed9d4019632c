// The turn loop, played in-process: the seat table's move functions are
// swapped for scripted ones that record the board they are shown, standard
// output is caught in a temporary file, and the final picture and message are
// read back from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/turn_loop.h"
#include "players/lane_walk.h"
#include "players/random_player.h"
#include "tests/support/board_rules.h"
#include "tests/support/game_texts.h"
#include "tests/support/output_capture.h"

namespace {

using grid = int[BOARD_DIM][BOARD_DIM];

// The Shift_JIS texts (tests/support/game_texts.h).
const std::string circle = sjis::circle;
const std::string star = sjis::star;

// --- Seats that record what they are shown ----------------------------------

// One call of a move function: who was called, with what, on which board.
struct call_record {
    int seat;
    int side;
    int col;
    int row;
    grid cells;
};
std::vector<call_record> calls;

using behaviour = int (*)(int side, int col, int row);
behaviour behaviours[SEATS];

template <int Seat>
int recording_move(int side, int col, int row) {
    calls.emplace_back();
    call_record &call = calls.back();
    call.seat = Seat;
    call.side = side;
    call.col = col;
    call.row = row;
    std::memcpy(call.cells, board, sizeof(grid));
    return behaviours[Seat](side, col, row);
}

// A scripted turn: place a stone, give up, or try a cell that is refused and
// then give up.
enum turn_kind { PLACE, GIVE_UP, TRY_AND_GIVE_UP };
struct turn {
    turn_kind kind;
    int col;
    int row;
};
std::vector<turn> scripts[SEATS];
std::size_t script_pos[SEATS];
std::vector<std::string> script_problems;

template <int Seat>
int scripted(int side, int, int) {
    if (script_pos[Seat] >= scripts[Seat].size()) {
        script_problems.push_back("seat " + std::to_string(Seat) + " called past its script");
        return 0;
    }
    const turn &t = scripts[Seat][script_pos[Seat]++];
    if (t.kind == GIVE_UP)
        return 0;
    int placed = put_stone(side, t.col, t.row);
    if (t.kind == TRY_AND_GIVE_UP) {
        if (placed)
            script_problems.push_back("a try meant to be refused was placed");
        return 0;
    }
    if (!placed)
        script_problems.push_back("seat " + std::to_string(Seat) + " could not place at column " +
                                  std::to_string(t.col) + ", row " + std::to_string(t.row));
    return placed;
}

// --- Independent views of the board -----------------------------------------

bool is_frame(int n, int r, int c) { return r == 0 || c == 0 || r == n + 1 || c == n + 1; }

// The side of a playing cell's code, plain or marked; 0 when empty.
int side_of(int code) { return code == 0 ? 0 : (code - 1) % 2 + 1; }

// Reads the cells of the final picture (the n + 4 lines before the last line
// of the output) back into codes: ・ 0, ○ 1, ☆ 2, ● 3, ★ 4.
bool read_final_picture(const std::string &output, int n, grid &cells, std::string &why) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            why = "the output does not end with a newline";
            return false;
        }
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < static_cast<std::size_t>(n + 5)) {
        why = "the output has only " + std::to_string(lines.size()) + " lines";
        return false;
    }
    const std::size_t first_row_line = lines.size() - 1 - (n + 4) + 2;
    const std::string glyphs[5] = {sjis::empty_cell, sjis::circle, sjis::star, sjis::black_circle,
                                   sjis::black_star};
    for (int r = 1; r <= n; r++) {
        const std::string &line = lines[first_row_line + r - 1];
        // n - r blanks, the row letter, the left edge, then the cells.
        const std::size_t cells_start = static_cast<std::size_t>(n - r) + 4;
        if (line.size() != cells_start + 2 * n + 4) {
            why = "row line " + std::to_string(r) + " has " + std::to_string(line.size()) + " bytes";
            return false;
        }
        for (int c = 1; c <= n; c++) {
            std::string glyph = line.substr(cells_start + 2 * (c - 1), 2);
            int code = -1;
            for (int k = 0; k < 5; k++)
                if (glyph == glyphs[k])
                    code = k;
            if (code < 0) {
                why = "row line " + std::to_string(r) + ", column " + std::to_string(c) +
                      " holds no cell glyph";
                return false;
            }
            cells[r][c] = code;
        }
    }
    return true;
}

std::string last_line(const std::string &output) {
    if (output.size() < 2)
        return output;
    std::size_t before = output.rfind('\n', output.size() - 2);
    return before == std::string::npos ? output : output.substr(before + 1);
}

// Checks what every seat was shown: the frame as set up; on the first call
// of the game an empty board and (0, 0); on every later call exactly one
// marked cell, the stone the previous mover has just placed, whose column
// and row are the arguments, and every other stone plain and unchanged.
std::string check_calls(int n, int first_seat) {
    for (std::size_t k = 0; k < calls.size(); k++) {
        const call_record &call = calls[k];
        std::string where = "call " + std::to_string(k) + " (seat " + std::to_string(call.seat) + ")";
        int expected_seat = (first_seat + static_cast<int>(k)) % 2;
        if (call.seat != expected_seat || call.side != call.seat + 1)
            return where + ": wrong seat or side";
        for (int r = 0; r <= n + 1; r++)
            for (int c = 0; c <= n + 1; c++)
                if (is_frame(n, r, c) && call.cells[r][c] != frame_code(n, r, c))
                    return where + ": frame cell (" + std::to_string(r) + ", " + std::to_string(c) +
                           ") holds " + std::to_string(call.cells[r][c]);
        if (k == 0) {
            if (call.col != 0 || call.row != 0)
                return where + ": the first call does not get (0, 0)";
            for (int r = 1; r <= n; r++)
                for (int c = 1; c <= n; c++)
                    if (call.cells[r][c] != 0)
                        return where + ": the first call sees a stone";
            continue;
        }
        const call_record &previous = calls[k - 1];
        const int mover_side = previous.side;
        int new_stones = 0;
        for (int r = 1; r <= n; r++)
            for (int c = 1; c <= n; c++) {
                int now = call.cells[r][c];
                int before = previous.cells[r][c];
                std::string cell = " (" + std::to_string(r) + ", " + std::to_string(c) + ")";
                if (before == 0 && now != 0) {
                    new_stones++;
                    if (now != mover_side + 2)
                        return where + ": the new stone" + cell + " holds " + std::to_string(now);
                    if (call.col != c || call.row != r)
                        return where + ": arguments name column " + std::to_string(call.col) +
                               ", row " + std::to_string(call.row) + ", the new stone is" + cell;
                } else if (now != side_of(before)) {
                    // Stones stay, in their plain code: the one marked stone
                    // of the previous call has been turned back.
                    return where + ": cell" + cell + " went from " + std::to_string(before) + " to " +
                           std::to_string(now);
                }
            }
        if (new_stones != 1)
            return where + ": " + std::to_string(new_stones) + " new stones since the last call";
    }
    return "";
}

// Saves the globals that the tests change and puts them back afterwards.
class TurnLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int s = 0; s < SEATS; s++) {
            saved_moves_[s] = seat_moves[s];
            scripts[s].clear();
            script_pos[s] = 0;
            behaviours[s] = nullptr;
        }
        seat_moves[0] = recording_move<0>;
        seat_moves[1] = recording_move<1>;
        saved_walk_[0] = walk_fresh;
        saved_walk_[1] = walk_advance;
        saved_walk_[2] = walk_lane;
        saved_size_ = board_size;
        saved_last_[0] = last_col;
        saved_last_[1] = last_row;
        calls.clear();
        script_problems.clear();
    }
    void TearDown() override {
        for (int s = 0; s < SEATS; s++)
            seat_moves[s] = saved_moves_[s];
        walk_fresh = saved_walk_[0];
        walk_advance = saved_walk_[1];
        walk_lane = saved_walk_[2];
        board_size = saved_size_;
        last_col = saved_last_[0];
        last_row = saved_last_[1];
    }

    // Sets up size n and plays a game from first_seat, output caught.
    void play(int n, int first_seat) {
        board_size = n;
        setup_board(n, board);
        calls.clear();
        script_problems.clear();
        capture_standard_output();
        result_ = play_game(first_seat);
        output_ = collect_standard_output();
    }

    // The checks after every game here: the loop reports the game played,
    // each script was followed and played out, every seat was shown the
    // board it should see (check_calls), and the last line is the one
    // expected. Each failed check is a test failure; false when any failed.
    bool game_played_out(int n, int first_seat, const std::string &last_text) {
        bool held = true;
        auto check = [&held](bool ok) {
            held = held && ok;
            return ok;
        };
        EXPECT_TRUE(check(result_ == 1)) << "play_game returned " << result_;
        EXPECT_TRUE(check(script_problems.empty())) << script_problems.front();
        for (int s = 0; s < SEATS; s++)
            EXPECT_TRUE(check(script_pos[s] == scripts[s].size()))
                << "seat " << s << " played " << script_pos[s] << " of its " << scripts[s].size()
                << " scripted turns";
        const std::string calls_problem = check_calls(n, first_seat);
        EXPECT_TRUE(check(calls_problem.empty())) << calls_problem;
        const std::string last = last_line(output_);
        EXPECT_EQ(last, last_text);
        return check(last == last_text) && held;
    }

    void use_scripts(const std::vector<turn> &seat0, const std::vector<turn> &seat1) {
        scripts[0] = seat0;
        scripts[1] = seat1;
        script_pos[0] = script_pos[1] = 0;
        behaviours[0] = scripted<0>;
        behaviours[1] = scripted<1>;
    }

    int result_ = 0;
    std::string output_;

  private:
    move_function saved_moves_[SEATS] = {};
    int saved_walk_[3] = {};
    int saved_size_ = 0;
    int saved_last_[2] = {};
};

// --- Forfeits ----------------------------------------------------------------

struct forfeit_case {
    const char *name;
    int n;
    int first_seat;
    std::vector<turn> seat0;
    std::vector<turn> seat1;
    int quitter;            // the seat that gives up
    std::string col_label;  // the column and row the message names
    std::string row_glyph;
};

std::string digit(int d) { return column_label_text(d); }       // ０..９
std::string letter(int row) { return row_letter_text(row); }  // Ａ..Ｚ
const std::string square = sjis::square;
const std::string diamond = sjis::diamond;

const forfeit_case forfeit_cases[] = {
    {"seat 0 gives up on the first call", 5, 0, {{GIVE_UP, 0, 0}}, {}, 0, digit(0), square},
    {"seat 1 gives up on the first call", 5, 1, {}, {{GIVE_UP, 0, 0}}, 1, digit(0), square},
    {"seat 0 gives up after seat 1's stone",
     5, 0,
     {{PLACE, 3, 3}, {GIVE_UP, 0, 0}},
     {{PLACE, 1, 1}},
     0, digit(1), letter(1)},
    {"seat 0 gives up later in a game seat 1 began",
     5, 1,
     {{PLACE, 5, 5}, {GIVE_UP, 0, 0}},
     {{PLACE, 2, 4}, {PLACE, 3, 1}},
     0, digit(3), letter(1)},
    {"seat 1 tries an occupied cell",
     10, 0,
     {{PLACE, 2, 3}},
     {{TRY_AND_GIVE_UP, 2, 3}},
     1, digit(2), letter(3)},
    {"seat 1 tries its own highlighted stone",
     10, 1,
     {{PLACE, 4, 4}},
     {{PLACE, 7, 2}, {TRY_AND_GIVE_UP, 7, 2}},
     1, digit(7), letter(2)},
    {"seat 1 tries column 0, row 0", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, 0, 0}}, 1, digit(0), square},
    {"seat 1 tries a negative column", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, -1, 5}}, 1, diamond,
     letter(5)},
    {"seat 1 tries column 11 of size 10", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, 11, 2}}, 1, "11",
     letter(2)},
    {"seat 1 tries row 26 of size 10", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, 10, 26}}, 1, "10",
     letter(26)},
    {"seat 1 tries column 26 of size 10", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, 26, 1}}, 1, "26",
     letter(1)},
    {"seat 1 tries column 27, row 27", 26, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, 27, 27}}, 1, diamond,
     square},
    // The row glyph is that of the character row + 64, taken in its low 8
    // bits: row -63 is character 1 (○), row 257 character 65 (Ａ).
    {"seat 1 tries row -63", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, 5, -63}}, 1, digit(5), circle},
    {"seat 1 tries row 257", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, 5, 257}}, 1, digit(5), letter(1)},
    {"seat 1 tries the extreme numbers", 10, 0, {{PLACE, 1, 1}}, {{TRY_AND_GIVE_UP, INT_MIN, INT_MAX}}, 1,
     diamond, square},
    {"seat 0 tries an occupied cell",
     4, 1,
     {{TRY_AND_GIVE_UP, 4, 2}},
     {{PLACE, 4, 2}},
     0, digit(4), letter(2)},
};

TEST_F(TurnLoop, ForfeitNamesTheLastAttemptAndKeepsTheHighlight) {
    for (const forfeit_case &f : forfeit_cases) {
        SCOPED_TRACE(f.name);
        use_scripts(f.seat0, f.seat1);
        play(f.n, f.first_seat);

        game_played_out(f.n, f.first_seat, forfeit_text(f.quitter, f.col_label, f.row_glyph));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().seat, f.quitter);

        // The final picture shows the board the quitter was shown: the other
        // seat's last stone still highlighted. Nothing changed after it.
        grid picture;
        std::string why;
        ASSERT_TRUE(read_final_picture(output_, f.n, picture, why)) << why;
        for (int r = 1; r <= f.n; r++)
            for (int c = 1; c <= f.n; c++) {
                EXPECT_EQ(picture[r][c], calls.back().cells[r][c]) << "picture at (" << r << ", " << c << ")";
                EXPECT_EQ(board[r][c], calls.back().cells[r][c]) << "board at (" << r << ", " << c << ")";
            }
        // Which stone is highlighted, told directly from the script.
        const std::vector<turn> &other_script = f.quitter == 0 ? f.seat1 : f.seat0;
        int highlighted = 0;
        for (int r = 1; r <= f.n; r++)
            for (int c = 1; c <= f.n; c++)
                highlighted += picture[r][c] >= 3;
        if (!other_script.empty() && other_script.front().kind == PLACE) {
            const turn *last = nullptr;
            for (const turn &t : other_script)
                if (t.kind == PLACE)
                    last = &t;
            EXPECT_EQ(highlighted, 1);
            EXPECT_EQ(picture[last->row][last->col], 2 - f.quitter + 2) << "the other seat's last stone";
        } else {
            EXPECT_EQ(highlighted, 0);
        }
    }
}

// The worked game of size 5 with the real lane walk as seat 1: the user's
// stone at 3c, the walk's first stone at 1a, then the user gives up.
TEST_F(TurnLoop, ForfeitAfterTheLaneWalksFirstStone) {
    use_scripts({{PLACE, 3, 3}, {GIVE_UP, 0, 0}}, {});
    behaviours[1] = kestrel_move;
    walk_fresh = 1;
    play(5, 0);

    game_played_out(5, 0, forfeit_text(0, digit(1), letter(1)));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].col, 1);
    EXPECT_EQ(calls[2].row, 1);
    grid picture;
    std::string why;
    ASSERT_TRUE(read_final_picture(output_, 5, picture, why)) << why;
    for (int r = 1; r <= 5; r++)
        for (int c = 1; c <= 5; c++) {
            int want = 0;
            if (r == 1 && c == 1)
                want = 4;  // ★ the walk's stone, still highlighted
            if (r == 3 && c == 3)
                want = 1;  // ○ turned back when the walk moved
            EXPECT_EQ(picture[r][c], want) << "picture at (" << r << ", " << c << ")";
        }
}

// --- Wins --------------------------------------------------------------------

struct win_case {
    const char *name;
    int n;
    int first_seat;
    std::vector<turn> seat0;
    std::vector<turn> seat1;
    int winner;
    std::vector<std::pair<int, int>> chain;  // (row, column) of the highlighted stones
};

const win_case win_cases[] = {
    // Side 1 joins left and right along row 2; its stone at row 4 and side
    // 2's stones, the last one included, end up plain.
    {"seat 0 wins across row 2",
     4, 0,
     {{PLACE, 1, 4}, {PLACE, 1, 2}, {PLACE, 2, 2}, {PLACE, 3, 2}, {PLACE, 4, 2}},
     {{PLACE, 1, 3}, {PLACE, 2, 3}, {PLACE, 3, 3}, {PLACE, 4, 4}},
     0,
     {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
    // Side 2 joins top and bottom down column 2, moving first.
    {"seat 1 wins down column 2",
     4, 1,
     {{PLACE, 4, 1}, {PLACE, 4, 2}, {PLACE, 3, 4}},
     {{PLACE, 2, 1}, {PLACE, 2, 2}, {PLACE, 2, 3}, {PLACE, 2, 4}},
     1,
     {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
    // The winning stone is the first one the winner places in its home
    // column: the chain along row 3 is completed from the goal side.
    {"seat 0 wins with its first stone of column 1",
     3, 1,
     {{PLACE, 3, 3}, {PLACE, 2, 3}, {PLACE, 1, 3}},
     {{PLACE, 1, 1}, {PLACE, 2, 1}, {PLACE, 3, 1}},
     0,
     {{3, 1}, {3, 2}, {3, 3}}},
};

TEST_F(TurnLoop, WinHighlightsOnlyTheWinningChain) {
    for (const win_case &w : win_cases) {
        SCOPED_TRACE(w.name);
        use_scripts(w.seat0, w.seat1);
        play(w.n, w.first_seat);

        game_played_out(w.n, w.first_seat, win_text(w.winner));

        grid picture;
        std::string why;
        ASSERT_TRUE(read_final_picture(output_, w.n, picture, why)) << why;
        // Every scripted stone is there in its plain code, except the chain.
        grid expected = {};
        for (int s = 0; s < SEATS; s++)
            for (const turn &t : (s == 0 ? w.seat0 : w.seat1))
                expected[t.row][t.col] = s + 1;
        for (const auto &x : w.chain)
            expected[x.first][x.second] = w.winner + 3;
        for (int r = 1; r <= w.n; r++)
            for (int c = 1; c <= w.n; c++) {
                EXPECT_EQ(picture[r][c], expected[r][c]) << "picture at (" << r << ", " << c << ")";
                EXPECT_EQ(board[r][c], expected[r][c]) << "board at (" << r << ", " << c << ")";
            }
    }
}

// Many games between two seats of the random strategy, every size: what each
// seat is shown, that the game ends with the move completing the first chain,
// and that the final picture highlights one shortest chain of the winner and
// nothing else. (The strategy's own checks are in random_player_test.cpp.)
TEST_F(TurnLoop, RandomGamesKeepEveryInvariant) {
    random_fresh = 0;  // the generator is seeded here, not from the clock
    std::srand(7771u);
    behaviours[0] = random_move;
    behaviours[1] = random_move;
    int wins_by_seat[2] = {0, 0};
    for (int game = 0; game < 240; game++) {
        const int n = MIN_SIZE + game % (MAX_SIZE - MIN_SIZE + 1);
        const int first = (game / 2) % 2;
        SCOPED_TRACE("game " + std::to_string(game) + ", size " + std::to_string(n));
        play(n, first);

        ASSERT_FALSE(calls.empty());
        const int winner = calls.back().seat;
        const int side = winner + 1;
        ASSERT_TRUE(game_played_out(n, first, win_text(winner)));
        wins_by_seat[winner]++;

        // No chain of either side before the winning move.
        for (const call_record &call : calls)
            for (int s = 1; s <= 2; s++)
                ASSERT_EQ(shortest_chain(s, n, [&](int r, int c) { return side_of(call.cells[r][c]) == s; }),
                          0)
                    << "side " << s << " already had a chain";

        grid picture;
        std::string why;
        ASSERT_TRUE(read_final_picture(output_, n, picture, why)) << why;
        int marked = 0;
        int new_stones = 0;
        for (int r = 1; r <= n; r++)
            for (int c = 1; c <= n; c++) {
                ASSERT_EQ(picture[r][c], board[r][c]);
                // The board the winner was shown, plus its winning stone;
                // every stone keeps its side.
                const int shown = calls.back().cells[r][c];
                if (shown == 0 && board[r][c] != 0) {
                    new_stones++;
                    ASSERT_EQ(side_of(board[r][c]), side);
                } else {
                    ASSERT_EQ(side_of(board[r][c]), side_of(shown));
                }
                if (board[r][c] >= 3) {
                    ASSERT_EQ(board[r][c], side + 2) << "a highlighted stone of the loser";
                    marked++;
                }
            }
        int best = shortest_chain(side, n, [&](int r, int c) { return side_of(board[r][c]) == side; });
        int along_marks = shortest_chain(side, n, [&](int r, int c) { return board[r][c] == side + 2; });
        ASSERT_EQ(new_stones, 1);
        ASSERT_GT(best, 0);
        EXPECT_EQ(along_marks, best) << "the highlighted stones hold no shortest chain";
        EXPECT_EQ(marked, best) << "highlighted stones beyond the chain";
    }
    // Both seats won some of these games.
    EXPECT_GT(wins_by_seat[0], 0);
    EXPECT_GT(wins_by_seat[1], 0);
}

}  // namespace
