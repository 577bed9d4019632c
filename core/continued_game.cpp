#include "core/continued_game.h"

#include <cstdio>

#include "console/line_input.h"
#include "console/terminal.h"
#include "core/board.h"
#include "core/connection.h"
#include "core/game_course.h"
#include "protocol/sgf_read.h"

namespace {

sgf_game continued;  // the record read, kept for the game
int laid_moves = 0;  // its moves on the board and in the course

// "hexgame: 棋譜を読めません：%.200s：%s\n"
const char not_read[] =
    "hexgame: \x8a\xfb\x95\x88\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x46%.200s\x81\x46%s\n";
// "もう勝負がついています"
const char already_won[] = "\x82\xe0\x82\xa4\x8f\x9f\x95\x89\x82\xaa\x82\xc2\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
// "盤の大きさが %d で、%.20s ではありません"
const char other_size[] =
    "\x94\xd5\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xaa %d \x82\xc5\x81\x41%.20s \x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// Why the reader refused a record, in the user's terms.
const char *reason_text(sgf_reason reason) {
    switch (reason) {
    case SGF_READ_OK: return "";
    // "ファイルを開けないか読めません"
    case SGF_CANNOT_OPEN:
        return "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xc8\x82\xa2\x82\xa9\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1";
    // "64 KiB を超えています"
    case SGF_TOO_LONG: return "64 KiB \x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
    // "ゼロのバイトがあります"
    case SGF_NUL_BYTE: return "\x83\x5b\x83\x8d\x82\xcc\x83\x6f\x83\x43\x83\x67\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "SGF の形ではありません"
    case SGF_NOT_SGF: return "SGF \x82\xcc\x8c\x60\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    // "変化か、二つ以上の対局があります"
    case SGF_VARIATIONS:
        return "\x95\xcf\x89\xbb\x82\xa9\x81\x41\x93\xf1\x82\xc2\x88\xc8\x8f\xe3\x82\xcc\x91\xce\x8b\xc7\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "長すぎる値があります"
    case SGF_VALUE_TOO_LONG: return "\x92\xb7\x82\xb7\x82\xac\x82\xe9\x92\x6c\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "Hex（GM[11]）の棋譜ではありません"
    case SGF_NOT_HEX:
        return "Hex\x81\x69GM[11]\x81\x6a\x82\xcc\x8a\xfb\x95\x88\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    // "盤の大きさが 3～26 の正方形ではありません"
    case SGF_BAD_SIZE:
        return "\x94\xd5\x82\xcc\x91\xe5\x82\xab\x82\xb3\x82\xaa 3\x81\x60" "26 \x82\xcc\x90\xb3\x95\xfb\x8c\x60\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    // "石を置く設定（AB、AW、AE）があります"
    case SGF_SETUP:
        return "\x90\xce\x82\xf0\x92\x75\x82\xad\x90\xdd\x92\xe8\x81\x69" "AB\x81\x41" "AW\x81\x41" "AE\x81\x6a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "読めないか、二度ある属性があります"
    case SGF_BAD_PROPERTY:
        return "\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x82\xa9\x81\x41\x93\xf1\x93\x78\x82\xa0\x82\xe9\x91\xae\x90\xab\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "読めない手があります"
    case SGF_BAD_MOVE: return "\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "盤の外の手があります"
    case SGF_OFF_BOARD: return "\x94\xd5\x82\xcc\x8a\x4f\x82\xcc\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "石のある所に打つ手があります"
    case SGF_OCCUPIED:
        return "\x90\xce\x82\xcc\x82\xa0\x82\xe9\x8f\x8a\x82\xc9\x91\xc5\x82\xc2\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "手番の違う手があります"
    case SGF_OUT_OF_TURN: return "\x8e\xe8\x94\xd4\x82\xcc\x88\xe1\x82\xa4\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "勝負がついた後の手があります"
    case SGF_AFTER_END:
        return "\x8f\x9f\x95\x89\x82\xaa\x82\xc2\x82\xa2\x82\xbd\x8c\xe3\x82\xcc\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "結果（RE）が手と合いません"
    case SGF_RESULT_CONFLICT:
        return "\x8c\x8b\x89\xca\x81\x69RE\x81\x6a\x82\xaa\x8e\xe8\x82\xc6\x8d\x87\x82\xa2\x82\xdc\x82\xb9\x82\xf1";
    }
    return "";
}

// Says on standard error why the record at path is not continued.
void refuse(const char *path, const char *why) {
    char notice[sizeof not_read + 200 + 96];
    std::snprintf(notice, sizeof notice, not_read, path, why);
    out_notice(notice);
}

// Puts the kept game's stones and swaps into the course of moves; a
// resignation or forfeit at its end is no move on the board and is left out.
void fill_course() {
    clear_course();
    for (int i = 0; i < continued.move_count; i++) {
        const sgf_move &move = continued.moves[i];
        if (move.kind == SGF_STONE)
            add_course_move(move.side, move.col, move.row);
        else if (move.kind == SGF_SWAP)
            add_course_swap(move.side, move.col, move.row);
    }
}

}  // namespace

int read_continued_game(const char *path, const char *size_argument) {
    const sgf_reason reason = read_sgf_file(path, &continued);
    if (reason != SGF_READ_OK) {
        refuse(path, reason_text(reason));
        return 0;
    }
    int size = 0;
    if (size_argument != nullptr && (!scan_int(size_argument, &size) || size != continued.size)) {
        char why[sizeof other_size + 40];
        std::snprintf(why, sizeof why, other_size, continued.size, size_argument);
        refuse(path, why);
        return 0;
    }
    // A game whose chain joined its edges has nothing left to play; one that
    // a side gave up (the input ended, a resignation) goes on from its stones.
    int first = 0;
    lay_continued_game(&first);
    for (int row = 1; row <= board_size; row++)  // detection reads plain stones only
        for (int col = 1; col <= board_size; col++)
            if (board[row][col] > 2)
                board[row][col] -= 2;
    const int won = detect_connection(1, board_size) || detect_connection(2, board_size);
    clear_course();
    fill_grid(EMPTY, BOARD_DIM, board);
    if (won) {
        refuse(path, already_won);
        return 0;
    }
    return 1;
}

const computer_player *continued_opponent() { return find_computer_player(continued.black_name); }

int lay_continued_game(int *first_seat) {
    board_size = continued.size;
    setup_board(board_size, board);
    fill_course();
    take_back_course(course_length);  // the whole course, laid on the board
    laid_moves = course_length;
    *first_seat = continued.first_side - 1;
    if (course_length == 0)
        return *first_seat;
    return 2 - course_moves[course_length - 1].side;  // the other side's seat
}

int continued_moves() { return laid_moves; }
