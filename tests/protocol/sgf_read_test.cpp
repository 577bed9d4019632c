// The record reader: records the game writes (compose_record) read back
// move for move on every size, HexGui's form of a record, and a table of
// texts that must be refused, each with its reason and the caller's game
// left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/game_course.h"
#include "core/swap_rule.h"
#include "protocol/cells.h"
#include "protocol/sgf_read.h"
#include "protocol/sgf_record.h"
#include "tests/protocol/their_rules.h"

namespace {

sgf_reason read(const std::string &text, sgf_game *game) {
    return read_sgf(text.data(), static_cast<int>(text.size()), game);
}

// A game filled with a pattern, to see that a refusal leaves it untouched.
sgf_game marked_game() {
    sgf_game game;
    std::memset(&game, 0x5a, sizeof game);
    return game;
}

bool untouched(const sgf_game &game) {
    const sgf_game marked = marked_game();
    return std::memcmp(&game, &marked, sizeof game) == 0;
}

// A random game in the Hex programs' cells: stones until a chain joins its
// edges (their_chain, the tests' own rules) or, at random, a side gives up
// first; with the swap rule the second move swaps now and then. Returns the
// course as the turn loop would hold it and the winner.
struct random_game {
    int n;
    int first_side;
    std::vector<course_move> moves;
    int end;       // COURSE_PLAYING, _CONNECTED or _GAVE_UP
    int end_side;  // who joined or gave up
    bool input_ended;
};

random_game play_random_game(int n, std::mt19937 *random) {
    random_game game{n, (*random)() % 2 == 0 ? BLACK_SIDE : WHITE_SIDE, {}, COURSE_PLAYING, 0, false};
    their_board cells = empty_their_board(n);
    std::vector<std::pair<int, int>> empty;
    for (int x = 1; x <= n; x++)
        for (int y = 1; y <= n; y++)
            empty.emplace_back(x, y);
    std::shuffle(empty.begin(), empty.end(), *random);
    const int stop_at = static_cast<int>((*random)() % (n * n + 6));  // a give-up sometimes
    int side = game.first_side;
    while (true) {
        const int count = static_cast<int>(game.moves.size());
        if (count == stop_at) {
            game.end = (*random)() % 3 == 0 ? COURSE_PLAYING : COURSE_GAVE_UP;
            game.end_side = game.end == COURSE_GAVE_UP ? side : 0;
            game.input_ended = (*random)() % 2 == 0;
            return game;
        }
        const char colour = side == BLACK_SIDE ? 'B' : 'W';
        if (count == 1 && (*random)() % 3 == 0) {
            // The swap: the first stone (x, y) becomes the swapper's on (y, x).
            const int row = game.moves[0].row;
            const int col = game.moves[0].col;
            int x = 0, y = 0;
            game_to_protocol(n, row, col, &x, &y);
            cells[y][x] = '.';
            cells[x][y] = colour;
            int mirror_row = 0, mirror_col = 0;
            protocol_to_game(n, y, x, &mirror_row, &mirror_col);
            game.moves.push_back({side, mirror_col, mirror_row, 1});
            // The mirror cell is no longer empty, the first stone's is.
            for (auto &cell : empty)
                if (cell == std::make_pair(y, x))
                    cell = std::make_pair(x, y);
        } else {
            const auto cell = empty.back();
            empty.pop_back();
            cells[cell.second][cell.first] = colour;
            int row = 0, col = 0;
            protocol_to_game(n, cell.first, cell.second, &row, &col);
            game.moves.push_back({side, col, row, 0});
        }
        if (their_chain(cells, n, colour)) {
            game.end = COURSE_CONNECTED;
            game.end_side = side;
            return game;
        }
        side = 3 - side;
    }
}

// The game's record of it, as --record writes it.
std::string record_of(const random_game &game) {
    clear_course();
    for (const course_move &move : game.moves) {
        if (move.swap)
            add_course_swap(move.side, move.col, move.row);
        else
            add_course_move(move.side, move.col, move.row);
    }
    course_end = game.end;
    course_end_side = game.end_side;
    course_input_ended = game.input_ended ? 1 : 0;
    static char text[RECORD_SIZE];
    const int length = compose_record(text, sizeof text, game.n, "falcon", "you", game.first_side,
                                      "2027-01-03");
    clear_course();
    return length < 0 ? std::string() : std::string(text, static_cast<std::size_t>(length));
}

TEST(SgfRead, ReadsBackTheGamesOwnRecordsOfEverySize) {
    std::mt19937 random(36);
    int swaps = 0, chains = 0, give_ups = 0, unfinished = 0;
    for (int n = MIN_SIZE; n <= MAX_SIZE; n++) {
        for (int round = 0; round < 12; round++) {
            const random_game game = play_random_game(n, &random);
            const std::string text = record_of(game);
            swaps += game.moves.size() > 1 && game.moves[1].swap ? 1 : 0;
            chains += game.end == COURSE_CONNECTED ? 1 : 0;
            give_ups += game.end == COURSE_GAVE_UP ? 1 : 0;
            unfinished += game.end == COURSE_PLAYING ? 1 : 0;
            SCOPED_TRACE("size " + std::to_string(n) + ", round " + std::to_string(round) + ":\n" + text);
            ASSERT_FALSE(text.empty());
            sgf_game read_game = marked_game();
            ASSERT_EQ(read(text, &read_game), SGF_READ_OK) << sgf_reason_text(read(text, &read_game));
            EXPECT_EQ(read_game.size, n);
            EXPECT_STREQ(read_game.black_name, "falcon");
            EXPECT_STREQ(read_game.white_name, "you");
            EXPECT_EQ(read_game.first_side, game.first_side);
            ASSERT_EQ(read_game.move_count, static_cast<int>(game.moves.size()));
            for (int i = 0; i < read_game.move_count; i++) {
                const sgf_move &move = read_game.moves[i];
                EXPECT_EQ(move.kind, game.moves[i].swap ? SGF_SWAP : SGF_STONE) << "move " << i;
                EXPECT_EQ(move.side, game.moves[i].side) << "move " << i;
                EXPECT_EQ(move.row, game.moves[i].row) << "move " << i;
                EXPECT_EQ(move.col, game.moves[i].col) << "move " << i;
            }
            const int winner = game.end == COURSE_CONNECTED ? game.end_side
                               : game.end == COURSE_GAVE_UP ? 3 - game.end_side
                                                            : 0;
            EXPECT_EQ(read_game.winner, winner);
            const char reason = game.end != COURSE_GAVE_UP ? '\0' : game.input_ended ? 'F' : 'R';
            EXPECT_EQ(read_game.result_reason, reason);
        }
    }
    // The games met every kind of course.
    EXPECT_GT(swaps, 20);
    EXPECT_GT(chains, 20);
    EXPECT_GT(give_ups, 10);
    EXPECT_GT(unfinished, 5);
}

// HexGui's form: AP first, SZ after GM, lines broken where a line would pass
// 72 columns (between a node's ';' and its move too), a swap as
// "swap-pieces", and a resignation as a move.
TEST(SgfRead, ReadsHexGuisForm) {
    const std::string text =
        "(;FF[4]AP[HexGui:0.10.GIT]GM[11]SZ[5];B[b2];W[swap-pieces];B[c3];W[c2]\n"
        ";B[d1];W[a3];\n"
        "B[e1]C[a comment \\] with a bracket];W[resign])\n";
    sgf_game game = marked_game();
    ASSERT_EQ(read(text, &game), SGF_READ_OK);
    EXPECT_EQ(game.size, 5);
    EXPECT_STREQ(game.black_name, "");
    EXPECT_EQ(game.first_side, BLACK_SIDE);
    ASSERT_EQ(game.move_count, 8);
    // b2 is their (2, 2): the game's row 2, column 4; the swap keeps the
    // diagonal cell and makes it white's.
    EXPECT_EQ(game.moves[0].kind, SGF_STONE);
    EXPECT_EQ(game.moves[0].row, 2);
    EXPECT_EQ(game.moves[0].col, 4);
    EXPECT_EQ(game.moves[1].kind, SGF_SWAP);
    EXPECT_EQ(game.moves[1].side, WHITE_SIDE);
    EXPECT_EQ(game.moves[1].row, 2);
    EXPECT_EQ(game.moves[1].col, 4);
    EXPECT_EQ(game.moves[2].side, BLACK_SIDE);
    // e1: column 5, row 1, the game's (1, 1).
    EXPECT_EQ(game.moves[6].row, 1);
    EXPECT_EQ(game.moves[6].col, 1);
    EXPECT_EQ(game.moves[7].kind, SGF_RESIGN);
    EXPECT_EQ(game.moves[7].side, WHITE_SIDE);
    EXPECT_EQ(game.winner, BLACK_SIDE);
    EXPECT_EQ(game.result_reason, '\0');
}

TEST(SgfRead, TheSwapMirrorsAStoneOffTheDiagonal) {
    // a3 is their (1, 3); its mirror c1 is (3, 1). After the swap, a3 is
    // empty again and c1 white's: a black stone on c1 is refused, on a3 taken.
    sgf_game game = marked_game();
    ASSERT_EQ(read("(;GM[11]SZ[4];B[a3];W[swap-pieces];B[a3])", &game), SGF_READ_OK);
    int row = 0, col = 0;
    ASSERT_TRUE(parse_cell("c1", 4, &row, &col));
    EXPECT_EQ(game.moves[1].row, row);
    EXPECT_EQ(game.moves[1].col, col);
    EXPECT_EQ(read("(;GM[11]SZ[4];B[a3];W[swap-pieces];B[c1])", &game), SGF_OCCUPIED);
}

TEST(SgfRead, NamesKeepPrintableAsciiOnly) {
    sgf_game game = marked_game();
    ASSERT_EQ(read("(;GM[11]SZ[3]PB[kes\\]trel]PW[\x1b[31m\xe3\x81\x82])", &game), SGF_READ_OK);
    EXPECT_STREQ(game.black_name, "kes]trel");
    EXPECT_STREQ(game.white_name, "?[31m???");
    EXPECT_EQ(game.move_count, 0);
    EXPECT_EQ(game.winner, 0);
}

TEST(SgfRead, WhiteFirstAndResults) {
    struct result_case {
        const char *text;
        int first_side;
        int winner;
        char reason;
    };
    const result_case cases[] = {
        {"(;GM[11]SZ[3]PL[W];W[a1];B[b2])", WHITE_SIDE, 0, '\0'},
        {"(;GM[11]SZ[3]PL[B];B[b2])", BLACK_SIDE, 0, '\0'},
        {"(;GM[11]SZ[3]RE[W+R];B[b2])", BLACK_SIDE, WHITE_SIDE, 'R'},
        {"(;GM[11]SZ[3]RE[B+T])", BLACK_SIDE, BLACK_SIDE, 'T'},
        // A chain of black down column b, RE agreeing and RE absent.
        {"(;GM[11]SZ[3]RE[B+];B[b1];W[a1];B[b2];W[a2];B[b3])", BLACK_SIDE, BLACK_SIDE, '\0'},
        {"(;GM[11]SZ[3];B[b1];W[a1];B[b2];W[a2];B[b3])", BLACK_SIDE, BLACK_SIDE, '\0'},
        {"(;GM[11]SZ[3];B[b2];W[forfeit])", BLACK_SIDE, BLACK_SIDE, '\0'},
        // Root move after the root's properties, SZ in HexGui's N:N.
        {"(;B[c3]GM[11]SZ[3:3])", BLACK_SIDE, 0, '\0'},
    };
    for (const result_case &c : cases) {
        SCOPED_TRACE(c.text);
        sgf_game game = marked_game();
        ASSERT_EQ(read(c.text, &game), SGF_READ_OK) << sgf_reason_text(read(c.text, &game));
        EXPECT_EQ(game.first_side, c.first_side);
        EXPECT_EQ(game.winner, c.winner);
        EXPECT_EQ(game.result_reason, c.reason);
    }
}

TEST(SgfRead, RefusesWithItsReasonAndLeavesTheGameAlone) {
    struct refusal {
        std::string text;
        sgf_reason reason;
    };
    const std::string long_value(SGF_VALUE_LIMIT + 1, 'x');
    const refusal cases[] = {
        {"", SGF_NOT_SGF},
        {"hello", SGF_NOT_SGF},
        {"(GM[11]SZ[3])", SGF_NOT_SGF},
        {"(;GM[11]SZ[3]", SGF_NOT_SGF},
        {"(;GM[11]SZ[3];B[a1)", SGF_NOT_SGF},
        {"(;GM[11]SZ[3])x", SGF_NOT_SGF},
        {"(;GM[11]SZ[3]sz[3])", SGF_NOT_SGF},
        {"(;GM[11]SZ[3]B)", SGF_NOT_SGF},
        {"(;GM[11]SZ[3]ABCDEFGHIJ[1])", SGF_NOT_SGF},
        {std::string("(;GM[11]SZ[3]C[\0])", 18), SGF_NUL_BYTE},
        {std::string("\0(;GM[11]SZ[3])", 15), SGF_NUL_BYTE},
        {"(;GM[11]SZ[3];B[a1](;W[b2])(;W[c3]))", SGF_VARIATIONS},
        {"(;GM[11]SZ[3];B[a1])(;GM[11]SZ[3])", SGF_VARIATIONS},
        {"(;GM[11]SZ[3]C[" + long_value + "])", SGF_VALUE_TOO_LONG},
        {"(;GM[11]SZ[3]PB[" + std::string(SGF_NAME_SIZE, 'n') + "])", SGF_VALUE_TOO_LONG},
        {"(;SZ[3];B[a1])", SGF_NOT_HEX},
        {"(;GM[1]SZ[19];B[dd])", SGF_NOT_HEX},
        {"(;GM[11][11]SZ[3])", SGF_NOT_HEX},
        {"(;GM[11];B[a1])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[2])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[27])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[011])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[4294967301])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[5:6])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[-5])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[ 5])", SGF_BAD_SIZE},
        {"(;GM[11]SZ[3]AB[a1][b2])", SGF_SETUP},
        {"(;GM[11]SZ[3];AE[a1])", SGF_SETUP},
        {"(;GM[11]SZ[3];SZ[3])", SGF_BAD_PROPERTY},
        {"(;GM[11]GM[11]SZ[3])", SGF_BAD_PROPERTY},
        {"(;GM[11]SZ[3]PL[X])", SGF_BAD_PROPERTY},
        {"(;GM[11]SZ[3]RE[?])", SGF_BAD_PROPERTY},
        {"(;GM[11]SZ[3]RE[B+Resign])", SGF_BAD_PROPERTY},
        {"(;GM[11]SZ[3];B[])", SGF_BAD_MOVE},
        {"(;GM[11]SZ[3];B[pass])", SGF_BAD_MOVE},
        {"(;GM[11]SZ[3];B[a1];W[swap-sides])", SGF_BAD_MOVE},
        {"(;GM[11]SZ[3];B[a01])", SGF_BAD_MOVE},
        {"(;GM[11]SZ[3];B[a1][b2])", SGF_BAD_MOVE},
        {"(;GM[11]SZ[3];B[\xe3\x81\x82])", SGF_BAD_MOVE},
        {"(;GM[11]SZ[3];B[d1])", SGF_OFF_BOARD},
        {"(;GM[11]SZ[3];B[a4])", SGF_OFF_BOARD},
        {"(;GM[11]SZ[3];B[a4294967297])", SGF_OFF_BOARD},
        {"(;GM[11]SZ[26];B[z27])", SGF_OFF_BOARD},
        {"(;GM[11]SZ[3];B[b2];W[b2])", SGF_OCCUPIED},
        {"(;GM[11]SZ[3];B[b2];W[a1];B[B2])", SGF_OCCUPIED},
        {"(;GM[11]SZ[3];W[b2])", SGF_OUT_OF_TURN},
        {"(;GM[11]SZ[3]PL[W];B[b2])", SGF_OUT_OF_TURN},
        {"(;GM[11]SZ[3];B[b2];B[a1])", SGF_OUT_OF_TURN},
        {"(;GM[11]SZ[3];B[b2]W[a1])", SGF_OUT_OF_TURN},
        {"(;GM[11]SZ[3];W[swap-pieces])", SGF_OUT_OF_TURN},
        {"(;GM[11]SZ[3];B[a1];W[b1];B[swap-pieces])", SGF_OUT_OF_TURN},
        {"(;GM[11]SZ[3];B[b2];W[resign];B[a1])", SGF_AFTER_END},
        {"(;GM[11]SZ[3];B[b1];W[a1];B[b2];W[a2];B[b3];W[a3])", SGF_AFTER_END},
        {"(;GM[11]SZ[3]RE[W+];B[b1];W[a1];B[b2];W[a2];B[b3])", SGF_RESULT_CONFLICT},
        {"(;GM[11]SZ[3]RE[W+];B[b2];W[resign])", SGF_RESULT_CONFLICT},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.text.size() > 120 ? c.text.substr(0, 120) + "..." : c.text);
        sgf_game game = marked_game();
        EXPECT_EQ(read(c.text, &game), c.reason) << sgf_reason_text(read(c.text, &game));
        EXPECT_TRUE(untouched(game));
    }
}

TEST(SgfRead, RefusesATextOverItsLimitAndAMegabyteProperty) {
    sgf_game game = marked_game();
    std::string text = "(;GM[11]SZ[3]C[" + std::string(SGF_TEXT_LIMIT, ' ') + "])";
    EXPECT_EQ(read(text, &game), SGF_TOO_LONG);
    // Just within the limit, the same comment is only too long a value.
    text = "(;GM[11]SZ[3]C[" + std::string(SGF_TEXT_LIMIT - 18, ' ') + "])";
    ASSERT_LE(text.size(), static_cast<std::size_t>(SGF_TEXT_LIMIT));
    EXPECT_EQ(read(text, &game), SGF_VALUE_TOO_LONG);
    // Long texts of spaces and comments within the bounds are read.
    text = "(;GM[11]SZ[3]" + std::string(30000, '\n') + ";C[" + std::string(SGF_VALUE_LIMIT, 'c') + "];B[a1])";
    EXPECT_EQ(read(text, &game), SGF_READ_OK);

    const std::string path = testing::TempDir() + "sgf_read_megabyte.sgf";
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string head = "(;FF[4]GM[11]SZ[5]PB[";
    std::fwrite(head.data(), 1, head.size(), file);
    const std::string name(1 << 20, 'm');
    std::fwrite(name.data(), 1, name.size(), file);
    std::fputs("];B[a1])\n", file);
    std::fclose(file);
    game = marked_game();
    EXPECT_EQ(read_sgf_file(path.c_str(), &game), SGF_TOO_LONG);
    EXPECT_TRUE(untouched(game));
    std::remove(path.c_str());
    EXPECT_EQ(read_sgf_file(path.c_str(), &game), SGF_CANNOT_OPEN);
    EXPECT_TRUE(untouched(game));
}

TEST(SgfRead, ReadsAFileTheGameWrote) {
    const std::string path = testing::TempDir() + "sgf_read_record.sgf";
    std::mt19937 random(7);
    const random_game played = play_random_game(11, &random);
    const std::string text = record_of(played);
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    sgf_game game = marked_game();
    EXPECT_EQ(read_sgf_file(path.c_str(), &game), SGF_READ_OK);
    EXPECT_EQ(game.size, 11);
    EXPECT_EQ(game.move_count, static_cast<int>(played.moves.size()));
    std::remove(path.c_str());
}

TEST(SgfRead, EveryReasonHasItsOwnText) {
    std::vector<std::string> seen;
    for (int reason = SGF_READ_OK; reason <= SGF_RESULT_CONFLICT; reason++) {
        const std::string text = sgf_reason_text(static_cast<sgf_reason>(reason));
        SCOPED_TRACE(reason);
        EXPECT_NE(text, "?");
        for (const std::string &other : seen)
            EXPECT_NE(text, other);
        seen.push_back(text);
    }
}

}  // namespace
