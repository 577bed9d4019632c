#include "protocol/solve_commands.h"

#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "falcon/board.h"
#include "falcon/play.h"
#include "falcon/search.h"
#include "falcon/settings.h"
#include "falcon/solver.h"
#include "platform/clock.h"
#include "protocol/analysis_commands.h"
#include "protocol/cells.h"
#include "protocol/command_reader.h"
#include "protocol/engine_commands.h"
#include "protocol/engine_settings.h"
#include "protocol/game_commands.h"

namespace {

// The run's solver (falcon/play.h), ready for the game's board.
solver_state *solver_for_board() { return play_solver(&falcon_config.solver, board_size); }

// How a solve that proved nothing ended, after "cannot prove a winner" or
// "no winner proven": " within 5000 nodes", " within 60.000 s", or
// ": interrupted".
void ending_text(int nodes_spent, char *text, int size) {
    const std::size_t room = static_cast<std::size_t>(size);
    if (search_interrupt_pending())
        std::snprintf(text, room, ": interrupted");
    else if (nodes_spent)
        std::snprintf(text, room, " within %ld nodes", engine_params.solve_nodes);
    else
        std::snprintf(text, room, " within %ld.%03ld s", engine_params.solve_ms / 1000, engine_params.solve_ms % 1000);
}

// The last solve's position, budget and finding, so that HexGui's second
// try at a position it could not solve (gogui-gfx-analyze) answers at once.
struct solve_memory {
    int valid;
    int size;
    int side;
    int winner;  // 0: not proven
    long nodes_budget, ms_budget;
    int nodes_spent;  // the solve ended on its nodes, not its time
    int interrupted;  // the solve was interrupted (kept for HexGui's second try only)
    signed char cells[MAX_SIZE * MAX_SIZE];
};
solve_memory last_solve;

// Whether the board and budget are the last solve's, for side; fills the
// memory with them when not.
int same_as_last_solve(int side) {
    int same = last_solve.valid && last_solve.size == board_size && last_solve.side == side &&
               last_solve.nodes_budget == engine_params.solve_nodes && last_solve.ms_budget == engine_params.solve_ms;
    for (int row = 1; row <= board_size; row++) {
        for (int col = 1; col <= board_size; col++) {
            const signed char cell = static_cast<signed char>(get_cell(0, col, row));
            signed char &kept = last_solve.cells[(row - 1) * board_size + (col - 1)];
            same = same && kept == cell;
            kept = cell;
        }
    }
    last_solve.size = board_size;
    last_solve.side = side;
    last_solve.nodes_budget = engine_params.solve_nodes;
    last_solve.ms_budget = engine_params.solve_ms;
    return same;
}

// The winner of the game's position with side to move: the game's when it
// is won, else the one the solver proves within the budget; 0 for none, with
// how the solve ended in ending (room for size). A second try (HexGui's,
// right after a solve it was refused) takes an interrupted solve of the
// same position as its answer, so that Stop stops; a first try solves
// again.
int solve(int side, char *ending, int size, int second_try) {
    ending[0] = '\0';
    int proven_winner = game_winner();
    if (proven_winner != 0)
        return proven_winner;
    const int was_interrupted = last_solve.valid && last_solve.interrupted;
    if (same_as_last_solve(side) && (!was_interrupted || second_try)) {
        if (was_interrupted)
            std::snprintf(ending, static_cast<std::size_t>(size), ": interrupted");
        else if (last_solve.winner == 0)
            ending_text(last_solve.nodes_spent, ending, size);
        return last_solve.winner;
    }
    last_solve.valid = 0;
    static fast_board b;
    fast_copy_game(&b);
    solver_state *s = solver_for_board();
    interruptible_begin();
    const solver_result r = solver_solve(s, &b, side, engine_params.solve_nodes, engine_params.solve_ms);
    const int nodes_spent = engine_params.solve_nodes > 0 && r.nodes >= engine_params.solve_nodes;
    if (r.winner == 0)
        ending_text(nodes_spent, ending, size);
    // An interrupted solve proves less than the budget may: kept only for
    // the second try.
    last_solve.interrupted = r.winner == 0 && search_interrupt_pending();
    last_solve.valid = 1;
    interruptible_end();
    last_solve.winner = r.winner;
    last_solve.nodes_spent = nodes_spent;
    return r.winner;
}

// Writes cells of falcon's board, blank between them.
void reply_cells_in_turn(const fast_board *b, const int *cells, int count) {
    for (int i = 0; i < count; i++) {
        char text[CELL_TEXT_SIZE];
        format_cell(board_size, fast_row(b, cells[i]), fast_col(b, cells[i]), text);
        reply(i == 0 ? "%s" : " %s", text);
    }
}

}  // namespace

void forget_last_solve() {
    last_solve.valid = 0;
    play_solver_forget();
}

// dfpn-solve-state COLOUR: the winner of the position with COLOUR to move,
// "black" or "white", when the solver proves it within the budget; else an
// error that says how the solve ended.
int do_solve(const command_line &line) {
    int side = 0;
    if (!colour_argument(line, &side))
        return 0;
    char ending[48];
    const int proven_winner = solve(side, ending, sizeof ending, 0);
    if (proven_winner == 0)
        return fail("cannot prove a winner%s", ending);
    reply(proven_winner == BLACK_SIDE ? "black" : "white");
    return 1;
}

// gogui-gfx-analyze COLOUR: HexGui's second try after a solve it could not
// get, whose answer it shows in its status line: the same finding as a text
// ("black wins", or "no winner proven within 60.000 s"), taken from the last
// solve when the position and the budget are the same (an interrupted one
// too: "no winner proven: interrupted").
int do_solve_text(const command_line &line) {
    int side = 0;
    if (!colour_argument(line, &side))
        return 0;
    char ending[48];
    const int proven_winner = solve(side, ending, sizeof ending, 1);
    if (proven_winner == 0)
        reply("no winner proven%s", ending);
    else
        reply(proven_winner == BLACK_SIDE ? "black wins" : "white wins");
    return 1;
}

// dfpn-solver-find-winning COLOUR: every move that wins for COLOUR to move,
// each proven by the solver ("c3 d2"; nothing when the position is lost),
// all within the solve budget; an error when the budget left a move
// undecided.
int do_find_winning(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    static fast_board b;
    fast_copy_game(&b);
    solver_state *s = solver_for_board();
    static int moves[FAST_CELLS];
    int count = 0;
    interruptible_begin();
    const double start = monotonic_ms();
    const int decided =
        solver_winning_moves(s, &b, side, engine_params.solve_nodes, engine_params.solve_ms, moves, &count);
    char ending[48];
    ending_text(engine_params.solve_nodes > 0 && monotonic_ms() - start < engine_params.solve_ms, ending, sizeof ending);
    interruptible_end();
    if (!decided)
        return fail("cannot decide every move%s", ending);
    reply_cells_in_turn(&b, moves, count);
    return 1;
}

// dfpn-get-pv COLOUR: the proof's principal variation of the position with
// COLOUR to move, its first move COLOUR's ("d4 c5 ..."), once the solver
// proves the winner within the budget; else the solve's error.
int do_proof_variation(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    char ending[48];
    if (solve(side, ending, sizeof ending, 0) == 0)
        return fail("cannot prove a winner%s", ending);
    static fast_board b;
    fast_copy_game(&b);
    static int cells[FAST_CELLS];
    const int length = solver_principal_variation(solver_for_board(), &b, side, cells, FAST_CELLS);
    reply_cells_in_turn(&b, cells, length);
    return 1;
}
