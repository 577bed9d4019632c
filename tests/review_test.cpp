// The review of a recorded game through the real program: a 5 x 5 game
// between kestrel and falcon, played here, whose review must name the move
// of kestrel's that lost as the tests' exhaustive solver finds it; the same
// review again by seed; hostile records refused with status 2 and nothing
// reviewed; and no progress line on a pipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "players/roster.h"
#include "protocol/cells.h"
#include "tests/support/hex_solver.h"
#include "tests/support/run_program.h"

namespace {

const std::string program = HEXGAME_PROGRAM;

// "敗着：" and "転機：", each with its number of the move: "%d 手目、".
const std::string losing_label = "\x94\x73\x92\x85\x81\x46";
const std::string turning_label = "\x93\x5d\x8b\x40\x81\x46";
const std::string move_number_tail = " \x8e\xe8\x96\xda\x81\x41";
// "☆ kestrel の "
const std::string kestrel_move = "\x81\x99 kestrel \x82\xcc ";
// "棋譜を読めません"
const std::string refused_text = "\x8a\xfb\x95\x88\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1";

std::string write_file(const std::string &name, const std::string &bytes) {
    const std::string path = testing::TempDir() + name;
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return path;
}

// A game of kestrel (black, the stars, first) against falcon on the game's
// board, both as the roster has them; its moves as the game's cells. The
// first opening moves are falcon's for both sides, so that kestrel's
// mistakes come late enough for the exhaustive solver to judge them
// quickly (a 5 x 5 position with a handful of stones takes it minutes).
struct played_game {
    std::vector<std::pair<int, int>> moves;  // (row, col), kestrel's first
    int winner = 0;                          // the game's side
    std::string record;
};

played_game play_kestrel_against_falcon(int n, unsigned seed, int opening) {
    played_game game;
    players_seed_given = 1;
    players_seed = seed;
    reset_computer_players();
    board_size = n;
    setup_board(n, board);
    const computer_player *players[3] = {nullptr, find_computer_player("falcon"), find_computer_player("kestrel")};
    solver_position position;
    position.n = n;
    position.cells.assign(static_cast<std::size_t>(n * n), 0);
    int side = 2;
    int last_col = 0, last_row = 0;
    std::string text = "(;FF[4]GM[11]SZ[" + std::to_string(n) + "]PB[kestrel]PW[falcon]\n";
    while (game.winner == 0 && static_cast<int>(game.moves.size()) < n * n) {
        const computer_player *player =
            static_cast<int>(game.moves.size()) < opening ? players[1] : players[side];
        if (player->move(side, last_col, last_row) == 0)
            break;
        last_col = ::last_col;
        last_row = ::last_row;
        game.moves.emplace_back(last_row, last_col);
        position.cells[static_cast<std::size_t>((last_row - 1) * n + last_col - 1)] = side;
        char cell[CELL_TEXT_SIZE];
        format_cell(n, last_row, last_col, cell);
        text += std::string(";") + (side == 2 ? "B" : "W") + "[" + cell + "]\n";
        if (solver_connected(position, side))
            game.winner = side;
        side = 3 - side;
    }
    game.record = text + ")\n";
    setup_board(n, board);
    return game;
}

// The number and cell of kestrel's last move that turned a won position
// into a lost one, by the exhaustive solver, from the first move after the
// opening on; 0 when there is none. *won_after_opening: whether kestrel,
// to move then, had a won game.
int losing_move(const played_game &game, int n, int opening, std::string *cell, bool *won_after_opening) {
    solver_position position;
    position.n = n;
    position.cells.assign(static_cast<std::size_t>(n * n), 0);
    int found = 0;
    int side = 2;
    for (std::size_t i = 0; i < game.moves.size(); i++) {
        if (static_cast<int>(i) < opening) {
            const auto move = game.moves[i];
            position.cells[static_cast<std::size_t>((move.first - 1) * n + move.second - 1)] = side;
            side = 3 - side;
            if (static_cast<int>(i) == opening - 1)
                *won_after_opening = solver_winner(position, side) == side;
            continue;
        }
        const bool won_before = solver_winner(position, side) == side;
        const auto move = game.moves[i];
        position.cells[static_cast<std::size_t>((move.first - 1) * n + move.second - 1)] = side;
        const bool won_after = solver_winner(position, 3 - side) == side;
        if (side == 2 && won_before && !won_after) {
            found = static_cast<int>(i) + 1;
            *cell = std::to_string(move.second) + static_cast<char>('a' + move.first - 1);
        }
        side = 3 - side;
    }
    return found;
}

TEST(Review, NamesTheMoveOfKestrelsThatLostAsTheExhaustiveSolverFindsIt) {
    const int n = 5;
    const int opening = 8;
    int reviewed = 0;
    for (unsigned seed = 1; seed <= 6 && reviewed < 2; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const played_game game = play_kestrel_against_falcon(n, seed, opening);
        SCOPED_TRACE(game.record);
        if (game.winner != 1)
            continue;  // falcon must have won for kestrel to have lost
        std::string cell;
        bool won_after_opening = false;
        const int number = losing_move(game, n, opening, &cell, &won_after_opening);
        if (!won_after_opening)
            continue;  // kestrel was lost from its first move on
        // Kestrel had a won game and lost it: one of its moves gave the win away.
        ASSERT_GT(number, opening);
        const std::string path = write_file("review_5x5.sgf", game.record);
        const program_run run = run_program(program, {"--review=" + path, "--seed=" + std::to_string(seed)}, "", 120);
        ASSERT_EQ(run.exit_status, 0) << run.output;
        const std::string named = losing_label + std::to_string(number) + move_number_tail + kestrel_move + cell;
        EXPECT_NE(run.output.find(named), std::string::npos) << "expected move " << number << " at " << cell
                                                              << "\n" << run.output;
        // One move named as the turning point, and no other.
        EXPECT_EQ(run.output.find(turning_label), std::string::npos);
        EXPECT_EQ(run.output.find(losing_label), run.output.rfind(losing_label));
        reviewed++;
        std::remove(path.c_str());
    }
    EXPECT_GT(reviewed, 0) << "falcon won none of the games";
}

TEST(Review, RepeatsBySeedAndShowsNoProgressOnAPipe) {
    const std::string record =
        "(;FF[4]GM[11]SZ[6]PB[falcon]PW[you]\n;B[c3];W[d4];B[b5];W[swap-pieces])\n";
    // The swap is not the second move: refused. The same game without it is
    // reviewed, twice alike.
    const std::string bad = write_file("review_bad_swap.sgf", record);
    EXPECT_EQ(run_program(program, {"--review=" + bad}, "", 60, true).exit_status, 2);
    const std::string path = write_file("review_6x6.sgf",
                                        "(;FF[4]GM[11]SZ[6]PB[falcon]PW[you]\n;B[c3];W[swap-pieces];B[d4];W[b5];B[resign])\n");
    const program_run first = run_program(program, {"--review=" + path, "--seed=9"}, "", 120, true);
    const program_run second = run_program(program, {"--review=" + path, "--seed=9"}, "", 120, true);
    ASSERT_EQ(first.exit_status, 0);
    EXPECT_EQ(first.output, second.output);
    EXPECT_EQ(first.errors, "");  // no progress line with standard error on a pipe
    // Every move has its line, the swap named as such: "   2  ○ you          入れ替え".
    EXPECT_NE(first.output.find("   2  \x81\x9b you          \x93\xfc\x82\xea\x91\xd6\x82\xa6"), std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("   4  \x81\x9b you          5e"), std::string::npos) << first.output;
    // HexGui's resignation as a move: its line, and the result says so:
    // "   5  ☆ falcon       投了", "結果：○ you の勝ち（投了）".
    EXPECT_NE(first.output.find("   5  \x81\x99 falcon       \x93\x8a\x97\xb9"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("\x8c\x8b\x89\xca\x81\x46\x81\x9b you \x82\xcc\x8f\x9f\x82\xbf\x81\x69\x93\x8a\x97\xb9\x81\x6a\n"),
              std::string::npos)
        << first.output;
    std::remove(path.c_str());
    std::remove(bad.c_str());
}

TEST(Review, RefusesHostileRecordsWithStatus2AndReviewsNothing) {
    struct hostile {
        const char *name;
        std::string bytes;
        const char *reason;  // part of the message's reason, in Shift_JIS
    };
    const std::string megabyte(1 << 20, 'x');
    const hostile cases[] = {
        // "盤の大きさ"
        {"wrong_size", "(;FF[4]GM[11]SZ[27];B[a1])", "\x94\xd5\x82\xcc\x91\xe5\x82\xab\x82\xb3"},
        // "ヘックス"
        {"foreign_game", "(;FF[4]GM[1]SZ[19];B[dd];W[pp])", "\x83\x77\x83\x62\x83\x4e\x83\x58"},
        // "64 KiB"
        {"megabyte_property", "(;FF[4]GM[11]SZ[5]C[" + megabyte + "];B[a1])", "64 KiB"},
        // "ゼロのバイト"
        {"nul_byte", std::string("(;FF[4]GM[11]SZ[5];B[a1\0])", 26), "\x83\x5b\x83\x8d\x82\xcc\x83\x6f\x83\x43\x83\x67"},
        // "石のあるマス"
        {"occupied_cell", "(;FF[4]GM[11]SZ[5];B[c3];W[c3])", "\x90\xce\x82\xcc\x82\xa0\x82\xe9\x83\x7d\x83\x58"},
        // "変化図"
        {"variations", "(;FF[4]GM[11]SZ[5];B[c3](;W[b2])(;W[d4]))", "\x95\xcf\x89\xbb\x90\x7d"},
        // "盤の外"
        {"off_the_board", "(;FF[4]GM[11]SZ[5];B[f1])", "\x94\xd5\x82\xcc\x8a\x4f"},
        // "SGF の棋譜ではありません"
        {"not_sgf", "hello", "SGF \x82\xcc\x8a\xfb\x95\x88"},
    };
    for (const hostile &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file(std::string("review_") + c.name + ".sgf", c.bytes);
        const program_run run = run_program(program, {"--review=" + path}, "", 60, true);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find(refused_text), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        std::remove(path.c_str());
    }
    // A file that is not there, and a review asked of a protocol session.
    const program_run missing = run_program(program, {"--review=" + testing::TempDir() + "no_such.sgf"}, "", 60, true);
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.output, "");
    const std::string path = write_file("review_ok.sgf", "(;FF[4]GM[11]SZ[3];B[b2])");
    const program_run htp = run_program(program, {"--htp", "--review=" + path}, "", 60, true);
    EXPECT_EQ(htp.exit_status, 2);
    EXPECT_EQ(htp.output, "");
    const program_run record = run_program(program, {"--review=" + path, "--record=" + path + ".out"}, "", 60, true);
    EXPECT_EQ(record.exit_status, 2);
    EXPECT_EQ(record.output, "");
    std::remove(path.c_str());
}

}  // namespace
