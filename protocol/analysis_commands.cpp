#include "protocol/analysis_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "falcon/analysis.h"
#include "falcon/inferior.h"
#include "falcon/search.h"
#include "falcon/vc.h"
#include "players/falcon.h"
#include "protocol/cells.h"
#include "protocol/command_reader.h"
#include "protocol/engine_commands.h"
#include "protocol/engine_settings.h"
#include "protocol/game_commands.h"

namespace {

int display_side = BLACK_SIDE;  // the side to move of the search on display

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
        std::printf(" %s %u", cell, candidates[i].visits);
    }
    std::printf(" TEXT playouts %ld\n\n", playouts);
    std::fflush(stdout);
}

}  // namespace

search_display live_display_for(int side) {
    display_side = side;
    return show_live_display;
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
// the live display; playouts > 0 for a budget of its own.
search_result analyse(int side, long playouts) {
    const search_display display = live_display_for(side);
    interruptible_begin();
    const search_result found = falcon_analyse(side, playouts, display);
    interruptible_end();
    return found;
}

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

// The root's moves of a search for the command's colour, the most visited
// first (at most 20), each with its label: HexGui's pspairs.
int candidate_labels(const command_line &line, int visits) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    analyse(side, 0);
    static root_candidate candidates[FAST_CELLS];
    const int count = root_candidates(candidates);
    static fast_board shape;
    fast_setup(&shape, board_size);
    int shown = 0;
    for (int i = 0; i < count && shown < 20; i++) {
        if (candidates[i].visits == 0)
            continue;
        char label[16];
        if (visits)
            compact_count(candidates[i].visits, label, sizeof label);
        else
            std::snprintf(label, sizeof label, "%u",
                          static_cast<unsigned>(100.0 * candidates[i].wins / candidates[i].visits + 0.5));
        reply_labelled(&shape, candidates[i].cell, label, &shown);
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
    analyse(side, 0);
    static int cells[FAST_CELLS];
    const int length = principal_variation(cells, FAST_CELLS);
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
// sees, or has already a full connection.
int do_must_play(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    const fast_board *b = filled_connection(3 - side, &analysis_theirs);
    int shown = 0;
    if (!analysis_theirs.full && analysis_theirs.semi) {
        static vc_set empty_only;
        empty_only = analysis_theirs.must_play;
        const int n = b->size;
        for (int bit = 0; bit < n * n; bit++)
            if (b->cell[fast_cell(b, bit % n + 1, bit / n + 1)] != FAST_EMPTY)
                empty_only.bit[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
        reply_cells(b, &empty_only, -1, "", "M", &shown);
    }
    return 1;
}

