#include "protocol/analysis_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "falcon/analysis.h"
#include "falcon/inferior.h"
#include "falcon/play.h"
#include "falcon/search.h"
#include "falcon/solver.h"
#include "falcon/vc.h"
#include "players/falcon.h"
#include "protocol/cells.h"
#include "protocol/command_reader.h"
#include "protocol/engine_commands.h"
#include "protocol/engine_settings.h"
#include "protocol/game_commands.h"

namespace {

int display_side = BLACK_SIDE;  // the side to move of the search on display
int display_shown = 0;          // a paragraph was written for the command under way
long display_playouts = 0;      // the playouts the last paragraph showed

// Visits in at most four characters, to fit a cell's label: 950, 1.2k, 24k,
// 1.2M, 35M.
void compact_count(unsigned count, char *text, int size) {
    if (count < 1000)
        std::snprintf(text, static_cast<std::size_t>(size), "%u", count);
    else if (count < 9950)
        std::snprintf(text, static_cast<std::size_t>(size), "%.1fk", count / 1000.0);
    else if (count < 999500)
        std::snprintf(text, static_cast<std::size_t>(size), "%uk", (count + 500) / 1000);
    else if (count < 9950000)
        std::snprintf(text, static_cast<std::size_t>(size), "%.1fM", count / 1000000.0);
    else
        std::snprintf(text, static_cast<std::size_t>(size), "%uM", (count + 500000) / 1000000);
}

// A cell of the search's board in the Hex programs' text.
void format_search_cell(const fast_board *b, int cell, char *text) {
    format_cell(board_size, fast_row(b, cell), fast_col(b, cell), text);
}

// Lists a cell of b with its label ("e6 48"), a blank after the ones shown
// before.
void reply_labelled(const fast_board *b, int cell, const char *label, int *shown) {
    char text[CELL_TEXT_SIZE];
    format_search_cell(b, cell, text);
    reply((*shown)++ == 0 ? "%s %s" : " %s %s", text, label);
}

// The live display: HexGui's search paragraph ("gogui-gfx:", then its uct
// display on one line, then an empty line), written while a command
// searches: the principal variation, the visits of the most visited moves
// as labels, and the playouts so far.
void show_live_display(long playouts, int /*best_cell*/, const fast_board *b) {
    if (!engine_params.live_display)
        return;
    static int cells[FAST_CELLS];
    static root_candidate candidates[FAST_CELLS];
    const int length = principal_variation(cells, 12);
    std::fputs("gogui-gfx:\nuct VAR", stdout);
    // The variation's first mover is the side the search is for.
    int side = display_side;
    for (int i = 0; i < length; i++) {
        char cell[CELL_TEXT_SIZE];
        format_search_cell(b, cells[i], cell);
        std::printf(" %c %s", side == BLACK_SIDE ? 'B' : 'W', cell);
        side = 3 - side;
    }
    std::fputs(" INFLUENCE LABEL", stdout);
    const int count = root_candidates(candidates);
    for (int i = 0; i < count && i < 10; i++) {
        char cell[CELL_TEXT_SIZE];
        format_search_cell(b, candidates[i].cell, cell);
        char visits[16];
        compact_count(candidates[i].visits, visits, sizeof visits);
        std::printf(" %s %s", cell, visits);
    }
    std::printf(" TEXT playouts %ld\n\n", playouts);
    std::fflush(stdout);
    display_shown = 1;
    display_playouts = playouts;
}

}  // namespace

search_display live_display_for(int side) {
    display_side = side;
    display_shown = 0;
    return show_live_display;
}

void live_display_end() {
    if (!display_shown)
        return;
    display_shown = 0;
    // A paragraph without moves or labels: HexGui clears the last one's
    // marks. In its solver's form, which takes an empty variation (its uct
    // form needs a move there); the status line keeps the playouts, and
    // HexGui needs a text after TEXT.
    std::printf("gogui-gfx:\ndfpn VAR LABEL TEXT playouts %ld\n\n", display_playouts);
    std::fflush(stdout);
}

int analysis_side(const command_line &line, int *side) {
    if (!colour_argument(line, side))
        return 0;
    if (game_winner() != 0)
        return fail("game is over");
    return 1;
}

// The analysis commands a graphical board offers in its menu, in HexGui's
// form TYPE/Label/command; %m is the colour to move.
int do_analyze_commands(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    reply("param/falcon settings/param\n"
          "pspairs/falcon win rates/falcon-candidates %%m\n"
          "pspairs/falcon visits/falcon-visits %%m\n"
          "var/falcon variation/falcon-variation %%m\n"
          "pspairs/falcon inferior cells/falcon-inferior\n"
          "pspairs/falcon connection/falcon-vc %%m\n"
          "pspairs/falcon must-play/falcon-must-play %%m\n"
          "string/falcon solve/dfpn-solve-state %%m\n"
          "plist/falcon winning moves/dfpn-solver-find-winning %%m\n"
          "var/falcon proof variation/dfpn-get-pv %%m");
    return 1;
}

namespace {

// A search of the position for side, interruptible as genmove is, shown on
// the live display. When the search proves who wins, the solver is asked
// too, within the solve budget but no longer than a move's think time (at
// least a second), so that its table holds the proof's line and the proven
// moves; *solved says whether it proved the position. An interrupt stops
// both.
search_result analyse(int side, int *solved) {
    const search_display display = live_display_for(side);
    interruptible_begin();
    const search_result found = falcon_analyse(side, 0, display);
    *solved = 0;
    if (found.proven != 0 && !search_interrupt_pending()) {
        static fast_board b;
        fast_copy_game(&b);
        long ms = settings_think_ms(&falcon_config);
        ms = ms > 1000 ? ms : 1000;
        ms = ms < engine_params.solve_ms ? ms : engine_params.solve_ms;
        solver_state *solver = play_solver(&falcon_config.solver, board_size);
        *solved = solver_solve(solver, &b, side, engine_params.solve_nodes, ms).winner != 0;
    }
    interruptible_end();
    live_display_end();
    return found;
}

// A move's proof for the side to move (+1 wins, -1 loses, 0 not known): in
// a position proven lost every move loses; a move the tree proved winning
// wins; else the solver's table says, when the solver proved the position.
// (The tree also marks the moves its knowledge leaves out, which are not all
// lost, so its other marks are not shown as proofs.)
int move_proof(const root_candidate &move, const search_result &found, int solved, int side) {
    if (found.proven < 0)
        return -1;
    if (move.proof > 0)
        return 1;
    if (!solved)
        return 0;
    static fast_board b;
    fast_copy_game(&b);
    return solver_move_known(play_solver(&falcon_config.solver, board_size), &b, side, move.cell);
}

// The root's moves of a search for the command's colour, each with its
// label, at most 20: HexGui's pspairs. The moves proven winning first, then
// the others the most visited first, then the moves proven losing (the
// search's own move first among them), every proven move listed even when
// no playout went through it.
int candidate_labels(const command_line &line, int visits) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    int solved = 0;
    const search_result found = analyse(side, &solved);
    static root_candidate candidates[FAST_CELLS];
    static root_candidate ordered[FAST_CELLS];
    static int proofs[FAST_CELLS];
    const int count = root_candidates(candidates);
    // The first move of the solver's line wins too (its table may hold it as
    // the position's best move only).
    int line_first = -1;
    if (solved && found.proven > 0) {
        static fast_board b;
        static int line_cells[FAST_CELLS];
        fast_copy_game(&b);
        if (solver_principal_variation(play_solver(&falcon_config.solver, board_size), &b, side, line_cells,
                                       FAST_CELLS) > 0)
            line_first = line_cells[0];
    }
    for (int i = 0; i < count; i++)
        proofs[i] = candidates[i].cell == line_first ? 1 : move_proof(candidates[i], found, solved, side);
    int kept = 0;
    for (int group = 1; group >= -1; group--) {
        // The search's own move leads the lost ones: the one genmove plays.
        if (group == -1)
            for (int i = 0; i < count; i++)
                if (proofs[i] == -1 && candidates[i].cell == found.cell) {
                    ordered[kept] = candidates[i];
                    ordered[kept++].proof = -1;
                }
        for (int i = 0; i < count; i++) {
            if (proofs[i] != group || (group == -1 && candidates[i].cell == found.cell))
                continue;
            if (group == 0 && candidates[i].visits == 0)
                continue;
            ordered[kept] = candidates[i];
            ordered[kept++].proof = group;
        }
    }
    static fast_board shape;
    fast_setup(&shape, board_size);
    int shown = 0;
    for (int i = 0; i < kept && shown < 20; i++) {
        const root_candidate &move = ordered[i];
        char label[16];
        if (move.proof != 0)
            std::snprintf(label, sizeof label, "%s", move.proof > 0 ? (visits ? "win" : "100") : (visits ? "lost" : "0"));
        else if (visits)
            compact_count(move.visits, label, sizeof label);
        else {
            // 100 and 0 are kept for the proven moves: a rate is 1 to 99.
            unsigned rate = static_cast<unsigned>(100.0 * move.wins / move.visits + 0.5);
            rate = rate < 1 ? 1 : rate > 99 ? 99 : rate;
            std::snprintf(label, sizeof label, "%u", rate);
        }
        reply_labelled(&shape, move.cell, label, &shown);
    }
    return 1;
}

}  // namespace

// falcon-candidates COLOUR: each move's win rate in percent ("e6 48").
int do_candidates(const command_line &line) { return candidate_labels(line, 0); }

// falcon-visits COLOUR: each move's playouts, in four characters ("e6 24k").
int do_visits(const command_line &line) { return candidate_labels(line, 1); }

// falcon-variation COLOUR: the principal variation of a search for COLOUR,
// its cells only, the first COLOUR's and then in turn ("g4 h3 f3"), as
// HexGui's var reads it (it colours and numbers them itself).
int do_variation(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    int solved = 0;
    const search_result found = analyse(side, &solved);
    static int cells[FAST_CELLS];
    int length = 0;
    if (solved) {
        // A proven position: the proof's line, as the solver's table holds it.
        static fast_board b;
        fast_copy_game(&b);
        length = solver_principal_variation(play_solver(&falcon_config.solver, board_size), &b, side, cells,
                                            FAST_CELLS);
    }
    if (length == 0)
        length = principal_variation(cells, FAST_CELLS);
    // A position proven without a move searched (the other side's
    // connection already holds): the move the search chose, genmove's.
    if (length == 0 && found.cell >= 0)
        cells[length++] = found.cell;
    static fast_board shape;
    fast_setup(&shape, board_size);
    for (int i = 0; i < length; i++) {
        char cell[CELL_TEXT_SIZE];
        format_search_cell(&shape, cells[i], cell);
        reply(i == 0 ? "%s" : " %s", cell);
    }
    return 1;
}

// falcon-inferior: the cells the fill-in gives a colour (dead cells and
// captured pairs), each labelled with the colour it gets ("c3 B").
int do_inferior(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    static fast_board before;
    static fast_board filled;
    fast_copy_game(&before);
    std::memcpy(&filled, &before, sizeof filled);
    inferior_fill(&filled, 1);
    int shown = 0;
    for (int row = 1; row <= board_size; row++)
        for (int col = 1; col <= board_size; col++) {
            const int cell = fast_cell(&before, col, row);
            if (before.cell[cell] != FAST_EMPTY || filled.cell[cell] == FAST_EMPTY)
                continue;
            reply_labelled(&before, cell, filled.cell[cell] == BLACK_SIDE ? "B" : "W", &shown);
        }
    return 1;
}

namespace {

// The virtual connections of both sides on the game's board, filled in.
vc_state analysis_vc;
vc_result analysis_mine;
vc_result analysis_theirs;

// Lists the cells of a set with one label each; the key, if any, first.
void reply_cells(const fast_board *b, const vc_set *cells, int key, const char *key_label, const char *label,
                 int *shown) {
    const int n = b->size;
    if (key >= 0)
        reply_labelled(b, key, key_label, shown);
    for (int bit = 0; bit < n * n; bit++) {
        const int cell = fast_cell(b, bit % n + 1, bit / n + 1);
        if (!vc_has(cells, bit) || cell == key)
            continue;
        reply_labelled(b, cell, label, shown);
    }
}

// The connection falcon finds between side's edges on the game's board,
// filled in, into found; the board it was found on.
const fast_board *filled_connection(int side, vc_result *found) {
    static fast_board b;
    fast_copy_game(&b);
    inferior_fill(&b, 1);
    vc_compute(&analysis_vc, &b, side, found);
    return &b;
}

}  // namespace

// falcon-vc COLOUR: the connection falcon finds between COLOUR's edges on
// the filled-in board: a full one's carrier ("F"), or a semi's key ("K") and
// carrier ("S"); nothing when it finds none.
int do_vc(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    const fast_board *b = filled_connection(side, &analysis_mine);
    int shown = 0;
    if (analysis_mine.full)
        reply_cells(b, &analysis_mine.full_carrier, -1, "", "F", &shown);
    else if (analysis_mine.semi)
        reply_cells(b, &analysis_mine.semi_carrier, analysis_mine.key, "K", "S", &shown);
    return 1;
}

// falcon-must-play COLOUR: where COLOUR must play to stop the other side's
// threats (the cells common to the carriers of its semis between its edges),
// each labelled "M"; nothing when the other side threatens nothing falcon
// sees. When the other side has a full connection already, the position is
// lost: the cells where that connection lies (its carrier, and the cells the
// fill-in gives that side) are each labelled "lost".
int do_must_play(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    const fast_board *b = filled_connection(3 - side, &analysis_theirs);
    static fast_board game;
    fast_copy_game(&game);
    const int n = b->size;
    static vc_set shown_cells;
    shown_cells = vc_set{};
    if (analysis_theirs.full) {
        shown_cells = analysis_theirs.full_carrier;
        for (int bit = 0; bit < n * n; bit++)
            if (b->cell[vc_cell_of(b, bit)] == 3 - side)
                vc_add(&shown_cells, bit);
    } else if (analysis_theirs.semi) {
        shown_cells = analysis_theirs.must_play;
    }
    // Only the game's empty cells: its stones say nothing new.
    for (int bit = 0; bit < n * n; bit++)
        if (game.cell[vc_cell_of(&game, bit)] != FAST_EMPTY)
            shown_cells.bit[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
    int shown = 0;
    reply_cells(&game, &shown_cells, -1, "", analysis_theirs.full ? "lost" : "M", &shown);
    return 1;
}

// vc-build COLOUR, HexGui's Hint: the cells not worth playing for COLOUR to
// move, each with HexGui's label: the fill-in's dead cells ("fdb", "fdw":
// dead, given to black or white) and captured ones ("fcb", "fcw": the
// captured pairs and what they leave dead); COLOUR's vulnerable moves
// ("iv[c3]": the other side's stone on c3 leaves it dead); and, when the
// other side threatens to connect, the cells outside the region where COLOUR
// must play ("x"), from falcon's connections on the filled-in board.
int do_vc_build(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    static fast_board game;
    static fast_board dead_only;
    fast_copy_game(&game);
    std::memcpy(&dead_only, &game, sizeof dead_only);
    inferior_fill(&dead_only, 0);
    const fast_board *filled = filled_connection(3 - side, &analysis_theirs);
    static fast_board trial;
    std::memcpy(&trial, filled, sizeof trial);
    const int n = game.size;
    int shown = 0;
    for (int bit = 0; bit < n * n; bit++) {
        const int cell = vc_cell_of(&game, bit);
        if (game.cell[cell] != FAST_EMPTY)
            continue;
        char label[16];
        if (filled->cell[cell] != FAST_EMPTY) {
            const int dead = dead_only.cell[cell] != FAST_EMPTY;
            std::snprintf(label, sizeof label, "f%c%c", dead ? 'd' : 'c', filled->cell[cell] == BLACK_SIDE ? 'b' : 'w');
        } else {
            const int killer = inferior_killer(&trial, cell, 3 - side, 0);
            if (killer >= 0) {
                char killer_text[CELL_TEXT_SIZE];
                format_search_cell(&game, killer, killer_text);
                std::snprintf(label, sizeof label, "iv[%s]", killer_text);
            } else if (!analysis_theirs.full && analysis_theirs.semi && !vc_has(&analysis_theirs.must_play, bit)) {
                std::snprintf(label, sizeof label, "x");
            } else {
                continue;
            }
        }
        reply_labelled(&game, cell, label, &shown);
    }
    return 1;
}
