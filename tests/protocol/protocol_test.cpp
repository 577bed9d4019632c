// The boundary with other Hex programs, in-process: the cells' mapping
// against the test's own rules of both conventions, the command line parser
// by a table, and the engine's answers to whole conversations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "core/board.h"
#include "core/connection.h"
#include "core/game_course.h"
#include "core/options.h"
#include "falcon/settings.h"
#include "players/falcon.h"
#include "players/roster.h"
#include "protocol/cells.h"
#include "protocol/engine.h"
#include "protocol/engine_clock.h"
#include "protocol/sgf_record.h"
#include "tests/protocol/their_rules.h"
#include "tests/support/run_program.h"

namespace {

// The game's neighbours of (row, col), as the board model names them.
const int game_steps[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}, {1, 0}};
// Theirs of (x, y).
const int their_steps[6][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, 1}};

bool their_neighbours(int x1, int y1, int x2, int y2) {
    for (const auto &step : their_steps)
        if (x1 + step[0] == x2 && y1 + step[1] == y2)
            return true;
    return false;
}

TEST(Cells, TheMappingIsAOneToOneMapThatKeepsNeighbours) {
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        SCOPED_TRACE("size " + std::to_string(n));
        std::vector<std::vector<int>> hits(n + 1, std::vector<int>(n + 1, 0));
        for (int row = 1; row <= n; row++) {
            for (int col = 1; col <= n; col++) {
                int x = 0, y = 0;
                game_to_protocol(n, row, col, &x, &y);
                ASSERT_TRUE(1 <= x && x <= n && 1 <= y && y <= n);
                hits[y][x]++;
                int back_row = 0, back_col = 0;
                protocol_to_game(n, x, y, &back_row, &back_col);
                EXPECT_EQ(back_row, row);
                EXPECT_EQ(back_col, col);
                // Each of the game's six neighbours on the board is one of theirs.
                for (const auto &step : game_steps) {
                    const int r = row + step[0], c = col + step[1];
                    if (r < 1 || r > n || c < 1 || c > n)
                        continue;
                    int nx = 0, ny = 0;
                    game_to_protocol(n, r, c, &nx, &ny);
                    EXPECT_TRUE(their_neighbours(x, y, nx, ny))
                        << "(" << row << "," << col << ") and (" << r << "," << c << ")";
                }
            }
        }
        for (int y = 1; y <= n; y++)
            for (int x = 1; x <= n; x++)
                ASSERT_EQ(hits[y][x], 1) << "x " << x << ", y " << y;
    }
}

// A chain joins its edges on the game's board (the game's own detection)
// exactly when its image joins them in their convention (the search above),
// on random full boards of every size; stars are black, circles white.
TEST(Cells, AChainJoinsItsEdgesExactlyWhenItsImageDoes) {
    std::mt19937 random(20261214);
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        SCOPED_TRACE("size " + std::to_string(n));
        int black_wins = 0, white_wins = 0;
        for (int trial = 0; trial < 40; trial++) {
            // Around half the cells each; some boards lean to one colour.
            const int share = trial % 3 == 0 ? 40 : trial % 3 == 1 ? 50 : 60;
            their_board theirs = empty_their_board(n);
            setup_board(n, board);
            board_size = n;
            for (int y = 1; y <= n; y++) {
                for (int x = 1; x <= n; x++) {
                    const char colour = static_cast<int>(random() % 100) < share ? 'B' : 'W';
                    theirs[y][x] = colour;
                    int row = 0, col = 0;
                    protocol_to_game(n, x, y, &row, &col);
                    board[row][col] = colour == 'B' ? BLACK_SIDE : WHITE_SIDE;
                }
            }
            const bool black = their_chain(theirs, n, 'B');
            const bool white = their_chain(theirs, n, 'W');
            ASSERT_NE(black, white) << "a full board has exactly one winner";
            EXPECT_EQ(detect_connection(BLACK_SIDE, n) == 1, black) << "trial " << trial;
            EXPECT_EQ(detect_connection(WHITE_SIDE, n) == 1, white) << "trial " << trial;
            black_wins += black;
            white_wins += white;
        }
        EXPECT_GT(black_wins, 0);
        EXPECT_GT(white_wins, 0);
    }
}

TEST(Cells, CellTexts) {
    struct cell_case {
        const char *text;
        int n;
        int ok;
        int row, col;
    };
    const cell_case cases[] = {
        {"a1", 5, 1, 1, 5},    // top-left there, row 1's last column here
        {"e1", 5, 1, 1, 1},    // the game's 1a
        {"A1", 5, 1, 1, 5},    // either case
        {"c3", 5, 1, 3, 3},    // the centre stays
        {"a5", 5, 1, 5, 5},
        {"e5", 5, 1, 5, 1},
        {"z26", 26, 1, 26, 1},
        {"a26", 26, 1, 26, 26},
        {"k10", 11, 1, 10, 1},
        {"f1", 5, 0, 0, 0},    // beyond the columns
        {"a6", 5, 0, 0, 0},    // beyond the rows
        {"a0", 5, 0, 0, 0},
        {"a01", 5, 0, 0, 0},   // a leading zero
        {"a+1", 5, 0, 0, 0},
        {"a-1", 5, 0, 0, 0},
        {"a", 5, 0, 0, 0},
        {"1a", 5, 0, 0, 0},    // the dialogue's order is not theirs
        {"a1x", 5, 0, 0, 0},
        {"a100", 26, 0, 0, 0},
        {"a4294967297", 26, 0, 0, 0},
        {"", 5, 0, 0, 0},
        {"\x82\x60" "1", 5, 0, 0, 0},  // a full-width A
        {"[1", 5, 0, 0, 0},    // the byte after Z
        {"`1", 5, 0, 0, 0},    // the byte before a
    };
    for (const cell_case &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" on size " + std::to_string(c.n));
        int row = -7, col = -7;
        ASSERT_EQ(parse_cell(c.text, c.n, &row, &col), c.ok);
        if (c.ok) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(col, c.col);
        } else {
            EXPECT_EQ(row, -7);
            EXPECT_EQ(col, -7);
        }
    }
    // Every cell of every size reads back from its own text.
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++)
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                char text[CELL_TEXT_SIZE];
                format_cell(n, row, col, text);
                int r = 0, c = 0;
                ASSERT_EQ(parse_cell(text, n, &r, &c), 1) << text;
                ASSERT_EQ(r, row);
                ASSERT_EQ(c, col);
            }
}

TEST(Cells, ColourWords) {
    const std::pair<const char *, int> cases[] = {
        {"b", BLACK_SIDE}, {"B", BLACK_SIDE}, {"black", BLACK_SIDE}, {"BLACK", BLACK_SIDE},
        {"bLaCk", BLACK_SIDE}, {"w", WHITE_SIDE}, {"W", WHITE_SIDE}, {"white", WHITE_SIDE},
        {"White", WHITE_SIDE}, {"", 0}, {"bl", 0}, {"blackx", 0}, {"x", 0}, {"wh", 0},
        {"whites", 0}, {"1", 0}, {"\xc2\x62", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_colour(c.first), c.second) << "\"" << c.first << "\"";
}

// ---------------------------------------------------------------------------
// The command line parser.

struct parse_case {
    std::string bytes;
    int kind;
    int id;
    int word_count;
    std::vector<std::string> words;  // the stored words
};

TEST(CommandLine, ParsesLinesTheProtocolsWay) {
    const std::string long_line(2000, 'x');
    const parse_case cases[] = {
        {"name", LINE_COMMAND, -1, 1, {"name"}},
        {"12 name", LINE_COMMAND, 12, 1, {"name"}},
        {"007 name", LINE_COMMAND, 7, 1, {"name"}},
        {"0 name", LINE_COMMAND, 0, 1, {"name"}},
        {"999999999 name", LINE_COMMAND, 999999999, 1, {"name"}},
        {"0000000000001 name", LINE_COMMAND, 1, 1, {"name"}},  // zeros before the digits
        {"1000000000 name", LINE_BAD_ID, -1, 0, {}},
        {"4294967297 name", LINE_BAD_ID, -1, 0, {}},
        {"12", LINE_COMMAND, 12, 0, {}},  // an id alone
        {"-5 name", LINE_COMMAND, -1, 2, {"-5", "name"}},
        {"+5 name", LINE_COMMAND, -1, 2, {"+5", "name"}},
        {"12name", LINE_COMMAND, -1, 1, {"12name"}},
        {"  \t play\t\tb  a1  ", LINE_COMMAND, -1, 3, {"play", "b", "a1"}},
        {"play b a1\r", LINE_COMMAND, -1, 3, {"play", "b", "a1"}},
        {"", LINE_EMPTY, -1, 0, {}},
        {"   \t ", LINE_EMPTY, -1, 0, {}},
        {"# interrupt", LINE_EMPTY, -1, 0, {}},
        {"  # a comment", LINE_EMPTY, -1, 0, {}},
        {"name # the rest", LINE_COMMAND, -1, 1, {"name"}},
        {"name#", LINE_COMMAND, -1, 1, {"name"}},
        {"3 #", LINE_COMMAND, 3, 0, {}},
        {std::string("na\0me", 5), LINE_COMMAND, -1, 1, {"name"}},  // control bytes go
        {std::string("\0", 1), LINE_EMPTY, -1, 0, {}},
        {"na\x01m\x1f" "e\x7f", LINE_COMMAND, -1, 1, {"name"}},
        {"\x82\xa0 name", LINE_COMMAND, -1, 2, {"\x82\xa0", "name"}},  // non-ASCII stays
        {"\xff", LINE_COMMAND, -1, 1, {"\xff"}},
        {"a b c d e f g h i j", LINE_COMMAND, -1, 10, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"5 a b c d e f g h i", LINE_COMMAND, 5, 9, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"5 a b c d e f g h", LINE_COMMAND, 5, 8, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {long_line, LINE_COMMAND, -1, 1, {std::string(COMMAND_LINE_SIZE, 'x')}},  // capped
    };
    for (const parse_case &c : cases) {
        SCOPED_TRACE("line \"" + c.bytes.substr(0, 40) + "\"");
        static command_line line;
        ASSERT_EQ(parse_command_line(c.bytes.data(), static_cast<int>(c.bytes.size()), &line), c.kind);
        EXPECT_EQ(line.kind, c.kind);
        if (c.kind != LINE_COMMAND)
            continue;
        EXPECT_EQ(line.id, c.id);
        EXPECT_EQ(line.word_count, c.word_count);
        ASSERT_EQ(c.words.size(), static_cast<std::size_t>(std::min(c.word_count, MAX_WORDS)));
        for (std::size_t i = 0; i < c.words.size(); i++)
            EXPECT_EQ(std::string(line.words[i]), c.words[i]) << "word " << i;
    }
}

// ---------------------------------------------------------------------------
// The engine in-process: each string of commands is one session.

std::string ask(const std::string &line, int overlong = 0) {
    return engine_answer(line.data(), static_cast<int>(line.size()), overlong);
}

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_settings();
        start_engine_session();
    }
    void TearDown() override { reset_settings(); }
};

// The lane walk's state under play, undo and clear_board.
TEST_F(Engine, TheLaneWalkKeepsOneWalkPerColour) {
    // Size 5. Black's walk: advance is the row, lane the game's column,
    // lane 1 is their column e. White's walk: advance is the game's column
    // (their e, d, ...), lane the row.
    const std::pair<const char *, const char *> steps[] = {
        {"boardsize 5", "= \n\n"},
        {"genmove b", "= e1\n\n"},  // black opens on lane 1
        {"genmove w", "= e2\n\n"},  // white's lane 1 is e1, taken: lane 2
        // Black's walk grows from e1, not from white's e2: e2 is taken, so
        // ahead and one lane up: the game's row 2, column 2.
        {"genmove b", "= d2\n\n"},
        // White's walk from e2: ahead (their d2) is taken, ahead and a lane
        // up (row 3 of the game's column 2) is free.
        {"genmove w", "= d3\n\n"},
        // Taking back white's d3 takes white's walk back to e2: the same
        // answer again.
        {"undo", "= \n\n"},
        {"genmove w", "= d3\n\n"},
        // Two undos take back both walks' last stones: black is at e1 again
        // and answers d2 again, not from a stone that is gone.
        {"undo", "= \n\n"},
        {"undo", "= \n\n"},
        {"genmove b", "= d2\n\n"},
        // A stone played for black is not the walk's: it grows from d2.
        // Ahead of d2 is the game's row 3, column 2: their d3.
        {"play b c3", "= \n\n"},
        {"genmove b", "= d3\n\n"},
        // clear_board starts both walks again.
        {"clear_board", "= \n\n"},
        {"genmove w", "= e1\n\n"},
        {"genmove b", "= d1\n\n"},  // black's lane 1 (e1) is taken
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.first);
        EXPECT_EQ(ask(step.first), step.second);
    }
}

TEST_F(Engine, TheLaneWalkWalksTheSameWayAsInTheDialogue) {
    // The walk's worked example of a win (size 5, the console seat first),
    // through the protocol. The dialogue's cells map to theirs by column
    // n + 1 - c, row r: 1a is e1, 2c is d3, 3c c3, 4b b2, 3d c4, 4e b5.
    // The walk answered 2a 2b 3b 4c 4d 5e there: d1 d2 c2 b3 b4 a5 here.
    const std::pair<const char *, const char *> steps[] = {
        {"boardsize 5 5", "= \n\n"}, {"play w e1", "= \n\n"}, {"genmove b", "= d1\n\n"},
        {"play w d3", "= \n\n"},     {"genmove b", "= d2\n\n"}, {"play w c3", "= \n\n"},
        {"genmove b", "= c2\n\n"},   {"play w b2", "= \n\n"},  {"genmove b", "= b3\n\n"},
        {"play w c4", "= \n\n"},     {"genmove b", "= b4\n\n"}, {"final_score", "? no winner yet\n\n"},
        {"play w b5", "= \n\n"},     {"genmove b", "= a5\n\n"}, {"final_score", "= B+\n\n"},
        {"genmove w", "= resign\n\n"},  {"genmove b", "? game is over\n\n"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.first);
        EXPECT_EQ(ask(step.first), step.second);
    }
}

// Every failed command leaves the board, the course and the walks alone:
// the picture and the next genmove are the same as without it.
TEST_F(Engine, AFailedCommandChangesNothing) {
    const char *const bad[] = {
        "boardsize 2", "boardsize 27", "boardsize 5 6", "boardsize x", "boardsize", "boardsize 5 5 5",
        "boardsize -5", "boardsize 05x", "boardsize 4294967301", "play b", "play x a1", "play b f1",
        "play b a1", "play b a0", "play b c3 c4", "genmove", "genmove x", "genmove b w", "undo 1",
        "clear_board 5", "showboard 1", "final_score", "name x", "quit now", "known_command",
        "unknown_thing", "Play b b1", "1000000000 play b b1",
    };
    const std::string setup[] = {"boardsize 5", "play b a1", "genmove w"};
    for (const char *command : bad) {
        SCOPED_TRACE(command);
        start_engine_session();
        for (const std::string &line : setup)
            ASSERT_EQ(ask(line)[0], '=') << line;
        const std::string before = ask("showboard");
        const std::string answer = ask(command);
        EXPECT_EQ(answer[0], '?') << answer;
        EXPECT_EQ(ask("showboard"), before);
        EXPECT_EQ(engine_quit, 0);
        // The walk goes on as it would have: white's walk from e1 steps
        // ahead, to the game's column 2 of row 1.
        EXPECT_EQ(ask("genmove w"), "= d1\n\n");
    }
    // The same command too long to read whole is refused as well.
    start_engine_session();
    const std::string before = ask("showboard");
    const std::string cut = "play b c3 " + std::string(COMMAND_LINE_SIZE - 10, ' ');
    EXPECT_EQ(ask(cut, 1), "? line too long\n\n");
    EXPECT_EQ(ask("showboard"), before);
}

// Every player of the roster plays either colour to the end of the game:
// each answer is an empty cell (the test's own board) or resign, and the
// winner the engine names is the one the test's own search finds.
TEST_F(Engine, EveryPlayerPlaysEitherColourToTheEnd) {
    for (int p = 0; p < computer_player_count; p++) {
        for (int n : {3, 4, 6, 9}) {
            for (int first = 0; first < 2; first++) {
                const char *name = computer_players[p].name;
                SCOPED_TRACE(std::string(name) + ", size " + std::to_string(n) +
                             (first ? ", white first" : ", black first"));
                reset_settings();
                session_start.opponent = name;
                players_seed_given = 1;
                players_seed = static_cast<unsigned>(n * 2 + first);
                falcon_config.level = 1;
                falcon_config.think_ms = 10;
                start_engine_session();
                ASSERT_EQ(ask("boardsize " + std::to_string(n)), "= \n\n");
                their_board theirs = empty_their_board(n);
                char colour = first ? 'W' : 'B';
                int moves = 0;
                for (;;) {
                    ASSERT_LE(moves, n * n);
                    const std::string answer = ask(std::string("genmove ") + colour);
                    ASSERT_EQ(answer.substr(0, 2), "= ");
                    const std::string cell = answer.substr(2, answer.size() - 4);
                    if (cell == "resign") {
                        EXPECT_EQ(ask("final_score"), "? no winner yet\n\n");
                        break;
                    }
                    ASSERT_TRUE(cell.size() >= 2 && cell[0] >= 'a' && cell[0] < 'a' + n) << cell;
                    const int x = cell[0] - 'a' + 1;
                    const int y = std::stoi(cell.substr(1));
                    ASSERT_TRUE(y >= 1 && y <= n) << cell;
                    ASSERT_EQ(theirs[y][x], '.') << cell << " is taken";
                    theirs[y][x] = colour;
                    moves++;
                    if (their_chain(theirs, n, colour)) {
                        EXPECT_EQ(ask("final_score"), std::string("= ") + colour + "+\n\n");
                        // The loser resigns; the winner has no move.
                        EXPECT_EQ(ask(std::string("genmove ") + (colour == 'B' ? 'W' : 'B')), "= resign\n\n");
                        EXPECT_EQ(ask(std::string("genmove ") + colour), "? game is over\n\n");
                        break;
                    }
                    EXPECT_EQ(ask("final_score"), "? no winner yet\n\n");
                    colour = colour == 'B' ? 'W' : 'B';
                }
            }
        }
    }
}

// A player that cannot place a stone answers resign, and nothing changes.
TEST_F(Engine, APlayerThatGivesUpResigns) {
    // The walk's worked example of a give-up (size 5, the console seat
    // first): the user's 1a 3c 2d 3d 1d are e1 c3 d4 c4 e4 here, the walk's
    // 2a 2b 2c 1c are d1 d2 d3 e3; then it finds no free cell.
    const std::pair<const char *, const char *> steps[] = {
        {"boardsize 5", "= \n\n"}, {"play w e1", "= \n\n"}, {"genmove b", "= d1\n\n"},
        {"play w c3", "= \n\n"},   {"genmove b", "= d2\n\n"}, {"play w d4", "= \n\n"},
        {"genmove b", "= d3\n\n"}, {"play w c4", "= \n\n"},   {"genmove b", "= e3\n\n"},
        {"play w e4", "= \n\n"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.first);
        ASSERT_EQ(ask(step.first), step.second);
    }
    const std::string before = ask("showboard");
    EXPECT_EQ(ask("7 genmove b"), "=7 resign\n\n");
    EXPECT_EQ(ask("showboard"), before);
    EXPECT_EQ(ask("final_score"), "? no winner yet\n\n");
    // undo takes back white's e4, so the walk can step ahead from e3.
    EXPECT_EQ(ask("undo"), "= \n\n");
    EXPECT_EQ(ask("genmove black"), "= e4\n\n");
}

// Today's date, as the record writes it: year, month, day.
std::string today_as_year_month_day() {
    const std::time_t now = std::time(nullptr);
    const std::tm *today = std::localtime(&now);
    if (today == nullptr)
        return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", today->tm_year + 1900, today->tm_mon + 1,
                  today->tm_mday);
    return text;
}

// The record of a game carries the day it was played in DT as year, month,
// day, with the month in the middle (one of the two days around the write,
// should it cross midnight).
TEST(Record, TheDateIsYearMonthDay) {
    const std::string path = testing::TempDir() + "hexgame_record_date.sgf";
    std::remove(path.c_str());
    board_size = 5;
    ASSERT_EQ(open_record(path.c_str()), 1) << path;
    const std::string before = today_as_year_month_day();
    ASSERT_EQ(finish_record("kestrel", "human", 1), 1);
    const std::string after = today_as_year_month_day();
    std::ifstream file(path, std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::remove(path.c_str());
    const std::size_t at = record.find("DT[");
    ASSERT_NE(at, std::string::npos) << record;
    const std::string date = record.substr(at + 3, record.find(']', at) - at - 3);
    EXPECT_TRUE(date == before || date == after) << "DT[" << date << "], today is " << before;
}

// The value of the record's RE property, "" when it has none; "?" when it
// has more than one.
std::string result_of(const std::string &record) {
    const std::size_t at = record.find("RE[");
    if (at == std::string::npos)
        return "";
    if (record.find("RE[", at + 1) != std::string::npos)
        return "?";
    return record.substr(at + 3, record.find(']', at) - at - 3);
}

// The result line of the record, for every way a game ends: the side whose
// chain joined its edges wins (B+, W+); when a side gives up the other one
// wins, by resignation (+R) or, when the console seat's input ended, by
// forfeit (+F); a game not ended has no result.
TEST(Record, TheResultSaysWhoWonAndHow) {
    struct result_case {
        const char *what;
        int end, side, input_ended;
        const char *expected;
    };
    const result_case cases[] = {
        {"black joins its edges", COURSE_CONNECTED, BLACK_SIDE, 0, "B+"},
        {"white joins its edges", COURSE_CONNECTED, WHITE_SIDE, 0, "W+"},
        {"black gives up", COURSE_GAVE_UP, BLACK_SIDE, 0, "W+R"},
        {"white gives up", COURSE_GAVE_UP, WHITE_SIDE, 0, "B+R"},
        {"white's input ends", COURSE_GAVE_UP, WHITE_SIDE, 1, "B+F"},
        {"black's input ends", COURSE_GAVE_UP, BLACK_SIDE, 1, "W+F"},
        {"not ended", COURSE_PLAYING, 0, 0, ""},
    };
    for (const result_case &k : cases) {
        SCOPED_TRACE(k.what);
        clear_course();
        add_course_move(BLACK_SIDE, 1, 1);
        add_course_move(WHITE_SIDE, 2, 2);
        course_end = k.end;
        course_end_side = k.side;
        course_input_ended = k.input_ended;
        char text[RECORD_SIZE];
        const int length = compose_record(text, sizeof text, 5, "black", "white", BLACK_SIDE, "2027-01-03");
        ASSERT_GT(length, 0);
        const std::string record(text, static_cast<std::size_t>(length));
        EXPECT_EQ(result_of(record), k.expected) << record;
        // The result is a property of the root, before the first move.
        if (*k.expected != 0) {
            EXPECT_LT(record.find("RE["), record.find(";B[")) << record;
        }
    }
    clear_course();
}

// The same for whole games of the program, each ending its own way (the
// worked games of the lane walk, size 5, and one whose input ends), the
// record read back from its file.
TEST(Record, EveryWayAGameEndsGivesItsResult) {
    struct game_case {
        const char *what;
        std::vector<std::string> args;
        std::string input;
        const char *expected;
    };
    const game_case cases[] = {
        {"the walk joins its edges", {"5"}, "1a\n2c\n3c\n4b\n3d\n4e\n", "B+"},
        {"the user joins its edges", {"5"}, "4e\n1d\n2d\n3d\n4d\n5e\n", "W+"},
        {"the walk finds no cell and gives up", {"5"}, "1a\n3c\n2d\n3d\n1d\n", "W+R"},
        {"the user gives up", {"5", "1"}, "-1a\n", "B+R"},
        {"the user's input ends", {"7", "1"}, "", "B+F"},
    };
    const std::string path = testing::TempDir() + "hexgame_record_result.sgf";
    for (const game_case &k : cases) {
        SCOPED_TRACE(k.what);
        std::remove(path.c_str());
        std::vector<std::string> args = {"--record=" + path};
        args.insert(args.end(), k.args.begin(), k.args.end());
        const program_run run = run_program(HEXGAME_PROGRAM, args, k.input);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, 1);
        std::string record;
        ASSERT_NO_THROW(record = read_file_bytes(path));
        EXPECT_EQ(result_of(record), k.expected) << record;
    }
    std::remove(path.c_str());
}

}  // namespace

// The controller's clock sets falcon's time per move; undo and a new game
// drop the tree kept between moves.
TEST_F(Engine, TheControllersClockAndTheKeptTree) {
    session_start.opponent = "falcon";
    falcon_config.level = MAX_LEVEL;
    falcon_config.threads = 1;
    players_seed_given = 1;
    players_seed = 4;
    falcon_config.think_ms = 200;
    start_engine_session();
    ASSERT_EQ(ask("boardsize 9"), "= \n\n");
    // No clock: the think time, less what stays in hand.
    ASSERT_EQ(ask("genmove b").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.time_limit_ms, settings_move_ms(&falcon_config));
    // Main time: 3 s over max(10, 80 / 3 = 26) moves, a tenth in hand.
    ASSERT_EQ(ask("time_settings 600 0 0"), "= \n\n");
    ASSERT_EQ(ask("time_left w 3 0"), "= \n\n");
    ASSERT_EQ(ask("genmove w").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.time_limit_ms, 3000 / 26 - 3000 / 26 / 10);
    // Black's own clock: 1 s over max(10, 79 / 3 = 26) moves.
    ASSERT_EQ(ask("time_left b 1 0"), "= \n\n");
    ASSERT_EQ(ask("genmove b").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.time_limit_ms, 1000 / 26 - 1000 / 26 / 10);
    // Byo-yomi: 2 s for 4 stones.
    ASSERT_EQ(ask("time_left w 2 4"), "= \n\n");
    ASSERT_EQ(ask("genmove w").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.time_limit_ms, 500 - 50);
    EXPECT_GT(falcon_last_search.kept_visits, 0) << "white's tree from its last move";
    // Undo drops the kept tree.
    ASSERT_EQ(ask("undo"), "= \n\n");
    ASSERT_EQ(ask("genmove w").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.kept_visits, 0);
    // Without a limit the think time holds again.
    ASSERT_EQ(ask("time_settings 0 0 0"), "= \n\n");
    ASSERT_EQ(ask("genmove b").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.time_limit_ms, settings_move_ms(&falcon_config));
}

// Either clock command alone gives the moves their time: time_settings
// without time_left the whole main time's share with the byo-yomi's on top
// of it, time_left without time_settings the side's own share of what it
// has left. On 9 x 9 the share is of max(10, 81 / 3 = 27) moves.
TEST_F(Engine, EitherClockCommandAloneTimesTheMoves) {
    struct clock_case {
        const char *what;
        std::vector<const char *> commands;
        long black_ms, white_ms;  // 0: no clock, the think time holds
    };
    const clock_case cases[] = {
        {"main time and byo-yomi", {"time_settings 600 30 5"}, 600000 / 27 + 30000 / 5, 600000 / 27 + 30000 / 5},
        {"main time alone", {"time_settings 600 0 0"}, 600000 / 27, 600000 / 27},
        {"byo-yomi alone", {"time_settings 0 30 5"}, 30000 / 5, 30000 / 5},
        {"white's time left in main time", {"time_left w 30 0"}, 0, 30000 / 27},
        {"black's time left in byo-yomi", {"time_left b 20 4"}, 20000 / 4, 0},
        {"time left on top of the settings", {"time_settings 600 30 5", "time_left w 60 0"},
         600000 / 27 + 30000 / 5, 60000 / 27 + 30000 / 5},
        {"no time at all", {"time_settings 0 0 0"}, 0, 0},
    };
    for (const clock_case &k : cases) {
        SCOPED_TRACE(k.what);
        start_engine_session();
        ASSERT_EQ(ask("boardsize 9"), "= \n\n");
        for (const char *command : k.commands)
            ASSERT_EQ(ask(command), "= \n\n") << command;
        EXPECT_EQ(clock_budget_ms(BLACK_SIDE), k.black_ms);
        EXPECT_EQ(clock_budget_ms(WHITE_SIDE), k.white_ms);
    }
    // The whole way to falcon's search, on 3 x 3 (ten moves' share), which
    // it proves at once: the limit is the budget less the 100 ms in hand.
    session_start.opponent = "falcon";
    falcon_config.threads = 1;
    players_seed_given = 1;
    players_seed = 4;
    start_engine_session();
    ASSERT_EQ(ask("boardsize 3"), "= \n\n");
    ASSERT_EQ(ask("time_settings 600 30 5"), "= \n\n");
    ASSERT_EQ(ask("genmove b").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.time_limit_ms, 600000 / 10 + 30000 / 5 - 100);
    start_engine_session();
    ASSERT_EQ(ask("boardsize 3"), "= \n\n");
    ASSERT_EQ(ask("time_left w 30 0"), "= \n\n");
    ASSERT_EQ(ask("play b b2"), "= \n\n");
    ASSERT_EQ(ask("genmove w").substr(0, 2), "= ");
    EXPECT_EQ(falcon_last_search.time_limit_ms, 30000 / 10 - 100);
}

// A move's share of the controller's clock is capped as param's think time
// is (an hour): a time left of eleven days for three stones, or a byo-yomi
// of that much for one, gives a move an hour, not 333,333 s.
TEST_F(Engine, TheClocksShareOfAMoveIsCappedAtAnHour) {
    const struct {
        const char *settings;
        const char *left;
        long expected_ms;
    } cases[] = {
        {"time_settings 999999 0 0", "time_left b 999999.999 3", MAX_THINK_MS},
        {"time_settings 0 999999.999 1", "time_left b 999999.999 1", MAX_THINK_MS},
        {"time_settings 999999 999999 1", "time_left b 999999 0", MAX_THINK_MS},
        {"time_settings 7200 0 0", "time_left b 7200 0", 7200000 / 40},
        {"time_settings 0 30 3", "time_left b 30 3", 10000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.settings) + "; " + c.left);
        start_engine_session();
        ASSERT_EQ(ask(c.settings), "= \n\n");
        ASSERT_EQ(ask(c.left), "= \n\n");
        EXPECT_EQ(clock_budget_ms(BLACK_SIDE), c.expected_ms);
    }
}
