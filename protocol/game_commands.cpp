#include "protocol/game_commands.h"

#include <cstring>

#include "core/board.h"
#include "core/connection.h"
#include "core/game_course.h"
#include "core/swap_rule.h"
#include "falcon/settings.h"
#include "players/roster.h"
#include "protocol/analysis_commands.h"
#include "protocol/cells.h"
#include "protocol/command_reader.h"
#include "protocol/engine_clock.h"
#include "protocol/engine_commands.h"
#include "protocol/side_memory.h"

namespace {

// The computer player that answers genmove, for both colours.
const computer_player *engine_player = nullptr;

// Starts a game of size n: everything a fresh run has, and both walks.
void new_game(int n) {
    // The board, the players' states, the course of moves, as a fresh run.
    fill_grid(EMPTY, BOARD_DIM, board);
    last_row = 0;
    last_col = 0;
    reset_computer_players();
    clear_course();
    board_size = n;
    setup_board(n, board);
    start_side_memories(engine_player);
}

// The position changed otherwise than by a stone added.
void forget_position() {
    if (engine_player->forget != nullptr)
        engine_player->forget();
}

// Records a stone just placed, with the mover's state as it was before.
void add_move(int side, int col, int row, const seat_memory &before) {
    remember_stone(course_length, before);
    add_course_move(side, col, row);
}

// Records side's swap just made, with side's state before it; the first
// player's state, grown from the stone the swap took, starts afresh.
void record_swap(int side, const seat_memory &before) {
    remember_swap(side, course_length, before);
    add_course_swap(side, last_col, last_row);
    forget_position();  // nothing kept holds the swapped position
}

// Whether side may swap now. Black moves first in the Hex programs'
// games, so only white swaps: a position whose only stone is white's, with
// black to move, is what a controller sets up after a swap (HexGui sends
// clear_board and plays the swapped stone), and offers no second swap.
int may_swap_now(int side) { return side == WHITE_SIDE && swap_available(side); }

// A board size's number: digits only, at most two.
int small_number(const char *text, int *value) { return digits_number(text, 2, value); }

// The other side's last stone, as the turn loop hands it to a seat.
void last_stone_of(int side, int *col, int *row) {
    *col = 0;
    *row = 0;
    for (int i = course_length - 1; i >= 0; i--) {
        if (course_moves[i].side == side) {
            *col = course_moves[i].col;
            *row = course_moves[i].row;
            return;
        }
    }
}

// The player's move for side, asked as the turn loop asks a seat: side's
// state (before) swapped in first and the player's state kept as side's
// after; timed by the controller's clock when it has one; shown on the live
// display and interruptible while it searches. Returns whether it placed a
// stone (at last_col, last_row).
int player_move(int side, const seat_memory &before) {
    if (engine_player->restore != nullptr)
        engine_player->restore(&before, side);
    int previous_col = 0;
    int previous_row = 0;
    last_stone_of(opponent_of(side), &previous_col, &previous_row);
    falcon_config.time_ms_override = clock_budget_ms(side);
    // Only falcon searches: the other players answer at once.
    const int searches = engine_player->searches;
    falcon_config.display = live_display_for(side);
    if (searches)
        interruptible_begin();
    const int placed = engine_player->move(side, previous_col, previous_row);
    if (searches)
        interruptible_end();
    live_display_end();
    falcon_config.display = nullptr;
    falcon_config.time_ms_override = 0;
    keep_side_memory(engine_player, side);
    return placed;
}

// The column letters of a board of size n, a blank between two.
void reply_column_letters(int n) {
    for (int x = 1; x <= n; x++)
        reply(x == 1 ? "%c" : " %c", 'a' + x - 1);
}

}  // namespace

void start_engine_game() {
    engine_player = find_computer_player(session_start.opponent);
    if (engine_player == nullptr)
        engine_player = &computer_players[0];
    new_game(ENGINE_START_SIZE);
}

// Only one side can have joined its edges: a chain joining one pair of edges
// cuts every chain between the other two.
int game_winner() {
    if (detect_connection(BLACK_SIDE, board_size))
        return BLACK_SIDE;
    if (detect_connection(WHITE_SIDE, board_size))
        return WHITE_SIDE;
    return 0;
}

// boardsize N, or boardsize N N as Hex programs send it: a square board only.
int do_boardsize(const command_line &line) {
    if (!arguments_are(line, 1) && !arguments_are(line, 2))
        return fail("wrong number of arguments");
    int size = 0;
    int other = 0;
    if (!small_number(line.words[1], &size) || size < MIN_SIZE || size > MAX_SIZE)
        return fail("unacceptable size");
    if (line.word_count == 3 && (!small_number(line.words[2], &other) || other != size))
        return fail("unacceptable size");
    new_game(size);
    return 1;
}

int do_clear_board(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    new_game(board_size);
    return 1;
}

int do_play(const command_line &line) {
    if (!arguments_are(line, 2))
        return fail("wrong number of arguments");
    const int side = parse_colour(line.words[1]);
    if (side == 0)
        return fail("invalid color");
    const int swapping = std::strcmp(line.words[2], "swap-pieces") == 0;
    int row = 0;
    int col = 0;
    if (!swapping && !parse_cell(line.words[2], board_size, &row, &col))
        return fail("invalid coordinate");
    // A stone after the end of the game is placed too, as controllers expect
    // (the board is a board): they draw it, and take it back with undo.
    if (swapping) {
        if (!may_swap_now(side))
            return fail("swap not allowed");
        make_swap(side);
        record_swap(side, side_memory_of(side));
        return 1;
    }
    if (get_cell(side, col, row) != EMPTY)
        return fail("cell occupied");
    put_stone(side, col, row);
    add_move(side, col, row, side_memory_of(side));
    return 1;
}

int do_genmove(const command_line &line) {
    int side = 0;
    if (!colour_argument(line, &side))
        return 0;
    // Also when the board is full: a full board always holds a winner. The
    // side that lost resigns, as controllers expect of it.
    const int won = game_winner();
    if (won != 0) {
        if (won == side)
            return fail("game is over");
        reply("resign");
        return 1;
    }
    // A player that can want to swap may (falcon); the others never do.
    const int may_swap = engine_player->wants_swap != nullptr && may_swap_now(side);
    const seat_memory before = side_memory_of(side);
    if (!player_move(side, before)) {
        reply("resign");
        return 1;
    }
    // The search was of the first stone's position with side to move: when
    // side does worse there than the first player, it takes the stone over.
    if (may_swap && engine_player->wants_swap()) {
        swap_instead(side);
        record_swap(side, before);
        reply("swap-pieces");
        return 1;
    }
    add_move(side, last_col, last_row, before);
    char cell[CELL_TEXT_SIZE];
    format_cell(board_size, last_row, last_col, cell);
    reply("%s", cell);
    return 1;
}

int do_undo(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    if (course_length == 0)
        return fail("cannot undo");
    if (course_moves[course_length - 1].swap) {
        take_back_memory(course_moves[course_length - 1].side, course_length - 1, 1);
        unmake_swap();
        forget_position();
        return 1;
    }
    course_length--;
    const course_move &move = course_moves[course_length];
    board[move.row][move.col] = EMPTY;
    take_back_memory(move.side, course_length, 0);
    forget_position();  // a game taken back starts the next search afresh
    return 1;
}

// The board as Hex programs draw it: a1 top-left, each row half a cell to
// the right of the row above; X black, O white, . empty.
int do_showboard(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    const int n = board_size;
    reply("\n   ");
    reply_column_letters(n);
    for (int y = 1; y <= n; y++) {
        reply("\n%*s%2d", y - 1, "", y);
        for (int x = 1; x <= n; x++) {
            int row = 0;
            int col = 0;
            protocol_to_game(n, x, y, &row, &col);
            const int cell = get_cell(0, col, row);
            reply(" %c", cell == BLACK_SIDE ? 'X' : cell == WHITE_SIDE ? 'O' : '.');
        }
        reply(" %d", y);
    }
    reply("\n%*s", n + 2, "");
    reply_column_letters(n);
    return 1;
}

int do_final_score(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    const int side = game_winner();
    if (side == 0)
        return fail("no winner yet");
    reply(side == BLACK_SIDE ? "B+" : "W+");
    return 1;
}
