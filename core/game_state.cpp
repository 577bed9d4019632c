/*
 * Overwrites the board, seat and course globals in place, so one process can start another game.
 */
#include "core/game_state.h"

#include "console/console_seat.h"
#include "console/terminal.h"
#include "core/board.h"
#include "core/game_course.h"
#include "core/turn_loop.h"
#include "players/lane_walk.h"
#include "players/roster.h"

void reset_game() {
    // This clears the edge frame too: until setup_board writes it again, detect_connection finds
    // no start cells.
    fill_grid(EMPTY, BOARD_DIM, board);
    board_size = 10;
    last_row = 0;
    last_col = 0;
    seat_names[0] = "human";
    seat_names[1] = "kestrel";
    seat_moves[0] = human_move;
    seat_moves[1] = kestrel_move;
    seat_players[0] = nullptr;
    seat_players[1] = &computer_players[0];
    reset_computer_players();
    clear_course();
    forget_typed_ahead();
}
