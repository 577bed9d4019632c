// Fuzz target: the record reader. Any bytes are read as a record; a refusal
// must leave the caller's game as it was, and a game read must hold: a size
// within 3..26, printable names, moves that alternate from the first side,
// each stone on an empty cell of the board (a swap only as the second move,
// on the first stone's mirror cell), a resignation or forfeit only last, and
// the same game on a second reading. A game read is then written as the
// game's own record and read again: the same size, side and moves.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_course.h"
#include "core/swap_rule.h"
#include "protocol/sgf_read.h"
#include "protocol/sgf_record.h"
#include "tests/fuzz/stdio_swap.h"

namespace {

sgf_game first_reading;
sgf_game second_reading;
sgf_game record_reading;
char record_text[RECORD_SIZE];

bool printable(const char *name) {
    for (const char *p = name; *p != '\0'; p++)
        if (*p < 0x20 || *p > 0x7e)
            return false;
    return std::strlen(name) < static_cast<std::size_t>(SGF_NAME_SIZE);
}

void check_game(const sgf_game &game, const std::string &input) {
    if (game.size < 3 || game.size > 26)
        fuzz_failure("size " + std::to_string(game.size), input);
    if (!printable(game.black_name) || !printable(game.white_name))
        fuzz_failure("a name with a byte that is not printable ASCII", input);
    if (game.first_side != 1 && game.first_side != 2)
        fuzz_failure("first side " + std::to_string(game.first_side), input);
    if (game.move_count < 0 || game.move_count > MAX_MOVES)
        fuzz_failure("move count " + std::to_string(game.move_count), input);
    int cells[28][28] = {};
    for (int i = 0; i < game.move_count; i++) {
        const sgf_move &move = game.moves[i];
        const std::string where = "move " + std::to_string(i) + ": ";
        const int to_move = i % 2 == 0 ? game.first_side : 3 - game.first_side;
        if (move.side != to_move)
            fuzz_failure(where + "out of turn", input);
        if (move.kind == SGF_RESIGN || move.kind == SGF_FORFEIT) {
            if (i != game.move_count - 1 || move.row != 0 || move.col != 0)
                fuzz_failure(where + "a give-up that is not the last move", input);
            continue;
        }
        if (move.row < 1 || move.row > game.size || move.col < 1 || move.col > game.size)
            fuzz_failure(where + "off the board", input);
        if (move.kind == SGF_SWAP) {
            int row = 0, col = 0;
            if (i != 1 || game.moves[0].kind != SGF_STONE)
                fuzz_failure(where + "a swap that is not the second move", input);
            swap_mirror(game.size, game.moves[0].row, game.moves[0].col, &row, &col);
            if (row != move.row || col != move.col)
                fuzz_failure(where + "a swap off the mirror cell", input);
            cells[game.moves[0].row][game.moves[0].col] = 0;
        } else if (move.kind != SGF_STONE) {
            fuzz_failure(where + "kind " + std::to_string(move.kind), input);
        } else if (cells[move.row][move.col] != 0) {
            fuzz_failure(where + "on an occupied cell", input);
        }
        cells[move.row][move.col] = move.side;
    }
    if (game.winner < 0 || game.winner > 2)
        fuzz_failure("winner " + std::to_string(game.winner), input);
}

// The game as the course of moves, written by the record's composer.
int compose(const sgf_game &game) {
    clear_course();
    int given_up = 0;
    for (int i = 0; i < game.move_count; i++) {
        const sgf_move &move = game.moves[i];
        if (move.kind == SGF_SWAP)
            add_course_swap(move.side, move.col, move.row);
        else if (move.kind == SGF_STONE)
            add_course_move(move.side, move.col, move.row);
        else
            given_up = move.side;
    }
    if (given_up != 0) {
        course_end = COURSE_GAVE_UP;
        course_end_side = given_up;
    }
    const int length = compose_record(record_text, sizeof record_text, game.size, game.black_name,
                                      game.white_name, game.first_side, "2027-01-03");
    clear_course();
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    const int length = size > static_cast<std::size_t>(SGF_TEXT_LIMIT) + 1
                           ? SGF_TEXT_LIMIT + 1
                           : static_cast<int>(size);
    std::memset(&first_reading, 0x5a, sizeof first_reading);
    std::memcpy(&second_reading, &first_reading, sizeof first_reading);
    const sgf_reason reason = read_sgf(input.data(), length, &first_reading);
    if (reason != SGF_READ_OK) {
        if (std::memcmp(&first_reading, &second_reading, sizeof first_reading) != 0)
            fuzz_failure("a refused record changed the caller's game", input);
        return 0;
    }
    check_game(first_reading, input);
    if (read_sgf(input.data(), length, &second_reading) != SGF_READ_OK ||
        std::memcmp(&first_reading, &second_reading, sizeof first_reading) != 0)
        fuzz_failure("a second reading gives another game", input);
    // Names with ']' or '\\' are not escaped by the composer, which writes
    // only the players' own names; such games are not written back.
    if (std::strpbrk(first_reading.black_name, "]\\") != nullptr ||
        std::strpbrk(first_reading.white_name, "]\\") != nullptr)
        return 0;
    const int record_length = compose(first_reading);
    if (record_length < 0)
        fuzz_failure("the game does not fit in a record", input);
    if (read_sgf(record_text, record_length, &record_reading) != SGF_READ_OK)
        fuzz_failure("the game's own record of it is refused:\n" + std::string(record_text), input);
    const bool given_up = first_reading.move_count > 0 &&
                          first_reading.moves[first_reading.move_count - 1].kind >= SGF_RESIGN;
    const int stones = first_reading.move_count - (given_up ? 1 : 0);
    if (record_reading.size != first_reading.size ||
        record_reading.first_side != first_reading.first_side ||
        record_reading.move_count != stones ||
        std::memcmp(record_reading.moves, first_reading.moves,
                    static_cast<std::size_t>(stones) * sizeof(sgf_move)) != 0)
        fuzz_failure("the game's own record of it reads as another game", input);
    return 0;
}
