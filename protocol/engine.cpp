#include "protocol/engine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "core/connection.h"
#include "core/game_course.h"
#include "core/swap_rule.h"
#include "falcon/analysis.h"
#include "falcon/inferior.h"
#include "falcon/search.h"
#include "falcon/settings.h"
#include "falcon/vc.h"
#include "platform/clock.h"
#include "players/falcon.h"
#include "players/roster.h"
#include "protocol/cells.h"
#include "protocol/command_reader.h"
#include "protocol/engine_clock.h"
#include "protocol/engine_commands.h"
#include "protocol/engine_settings.h"

#ifndef HEXGAME_VERSION
#define HEXGAME_VERSION "unknown"
#endif

int engine_quit = 0;  // quit was answered
session_settings session_start{};  // how the next session starts

namespace {

int display_side = BLACK_SIDE;  // the side to move of the search on display

// The computer player that answers genmove, for both colours.
const computer_player *engine_player = nullptr;

// A player may keep state of its own between moves (the lane walk: its last
// stone, and one walk per run). Here it may play both colours, over many
// games, with stones added and taken back under it, so its state is kept per
// side and swapped in for each genmove:
// - each colour has a state of its own, as in a dialogue game of its own;
// - play adds a stone and leaves both as they are (a stone played for the
//   player's colour is not the player's: the walk does not grow from it);
// - undo puts back the state of the colour whose move it takes back, as it
//   was before that move, so genmove, undo, genmove answers the same cell;
// - boardsize and clear_board start both afresh.
// So a walk's last stone is always on the board: only undo takes a stone
// away, and taking back the walk's stone takes the walk back too.
seat_memory fresh_memory;                 // a player's state at the start of a game
seat_memory side_memory[3];               // the states of sides 1 and 2
seat_memory memory_before_move[MAX_MOVES];  // the mover's state before each move
// A swap takes the first stone away, and with it the first player's state
// grown from it: that starts afresh, and undo puts it back.
seat_memory memory_before_swap;

// Room for a result: the largest board's picture is under 2500 bytes.
constexpr int RESULT_SIZE = 4096;
char result[RESULT_SIZE];
int result_length = 0;
// The framed answer: "=" or "?", the id, a blank, the result, an empty line.
char answer[RESULT_SIZE + 32];

// Appends to the result; what would not fit is cut off.
void reply_list(const char *format, std::va_list arguments) {
    const int room = RESULT_SIZE - result_length;
    const int length = std::vsnprintf(result + result_length, static_cast<std::size_t>(room),
                                      format, arguments);
    if (length > 0)
        result_length += length < room ? length : room - 1;
}

bool is_blank(char ch) { return ch == ' '; }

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
    fresh_memory = seat_memory{};
    if (engine_player->save != nullptr)
        engine_player->save(&fresh_memory);
    for (seat_memory &memory : side_memory)
        memory = fresh_memory;
}

// The position changed otherwise than by a stone added.
void forget_position() {
    if (engine_player->forget != nullptr)
        engine_player->forget();
}

// The side whose stones join its edges; 0 while neither does. Both cannot:
// a chain joining one pair of edges cuts every chain between the other two.
int winner() {
    if (detect_connection(BLACK_SIDE, board_size))
        return BLACK_SIDE;
    if (detect_connection(WHITE_SIDE, board_size))
        return WHITE_SIDE;
    return 0;
}

// Records a stone just placed, with the mover's state as it was before.
void add_move(int side, int col, int row, const seat_memory &before) {
    memory_before_move[course_length] = before;
    add_course_move(side, col, row);
}

// Records side's swap just made, with side's state before it; the first
// player's state, grown from the stone the swap took, starts afresh.
void record_swap(int side, const seat_memory &before) {
    memory_before_swap = side_memory[3 - side];
    side_memory[3 - side] = fresh_memory;
    memory_before_move[course_length] = before;
    add_course_swap(side, last_col, last_row);
    forget_position();  // nothing kept holds the swapped position
}

// A cell of the search's board in the Hex programs' text.
void format_search_cell(const fast_board *b, int cell, char *text) {
    format_cell(board_size, fast_row(b, cell), fast_col(b, cell), text);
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

// A number of digits only, without sign, at most two digits: board sizes.
int small_number(const char *text, int *value) {
    int number = 0;
    int count = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9' || ++count > 2)
            return 0;
        number = number * 10 + (*p - '0');
    }
    if (count == 0)
        return 0;
    *value = number;
    return 1;
}

// The handlers. Each reads its own arguments, writes its result and returns
// 1, or returns fail(message) having changed nothing.

int do_protocol_version(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    reply("2");
    return 1;
}

int do_name(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    reply("hexgame");
    return 1;
}

int do_version(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    reply("%s", HEXGAME_VERSION);
    return 1;
}

int do_known_command(const command_line &line);
int do_list_commands(const command_line &line);

int do_quit(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    engine_quit = 1;
    return 1;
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
    if (winner() != 0)
        return fail("game is over");
    if (swapping) {
        if (!swap_available(side))
            return fail("swap not allowed");
        make_swap(side);
        record_swap(side, side_memory[side]);
        return 1;
    }
    if (get_cell(side, col, row) != EMPTY)
        return fail("cell occupied");
    put_stone(side, col, row);
    add_move(side, col, row, side_memory[side]);
    return 1;
}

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

int do_genmove(const command_line &line) {
    if (!arguments_are(line, 1))
        return fail("wrong number of arguments");
    const int side = parse_colour(line.words[1]);
    if (side == 0)
        return fail("invalid color");
    // Also when the board is full: a full board always holds a winner. The
    // side that lost resigns, as controllers expect of it.
    const int won = winner();
    if (won != 0) {
        if (won == side)
            return fail("game is over");
        reply("resign");
        return 1;
    }
    // A player that can want to swap may (falcon); the others never do.
    const int may_swap = engine_player->wants_swap != nullptr && swap_available(side);
    const seat_memory before = side_memory[side];
    if (engine_player->restore != nullptr)
        engine_player->restore(&before, side);
    int previous_col = 0;
    int previous_row = 0;
    last_stone_of(opponent_of(side), &previous_col, &previous_row);
    falcon_config.time_ms_override = clock_budget_ms(side);
    // Only falcon searches: the other players answer at once.
    const int searches = engine_player->searches;
    display_side = side;
    falcon_config.display = show_live_display;
    if (searches)
        interruptible_begin();
    const int placed = engine_player->move(side, previous_col, previous_row);
    if (searches)
        interruptible_end();
    falcon_config.display = nullptr;
    falcon_config.time_ms_override = 0;
    if (engine_player->save != nullptr)
        engine_player->save(&side_memory[side]);
    if (!placed) {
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
        const int side = course_moves[course_length - 1].side;
        side_memory[side] = memory_before_move[course_length - 1];
        side_memory[3 - side] = memory_before_swap;
        unmake_swap();
        forget_position();
        return 1;
    }
    course_length--;
    const course_move &move = course_moves[course_length];
    board[move.row][move.col] = EMPTY;
    side_memory[move.side] = memory_before_move[course_length];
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
    for (int x = 1; x <= n; x++)
        reply(x == 1 ? "%c" : " %c", 'a' + x - 1);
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
    for (int x = 1; x <= n; x++)
        reply(x == 1 ? "%c" : " %c", 'a' + x - 1);
    return 1;
}

int do_final_score(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    const int side = winner();
    if (side == 0)
        return fail("no winner yet");
    reply(side == BLACK_SIDE ? "B+" : "W+");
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
          "string/falcon solve/dfpn-solve-state %%m");
    return 1;
}

// A search of the position for side, interruptible as genmove is, shown on
// the live display; playouts > 0 for a budget of its own.
search_result analyse(int side, long playouts) {
    display_side = side;
    interruptible_begin();
    const search_result found = falcon_analyse(side, playouts, show_live_display);
    interruptible_end();
    return found;
}

// The colour argument of an analysis command on a game still going.
int analysis_side(const command_line &line, int *side) {
    if (!arguments_are(line, 1))
        return fail("wrong number of arguments");
    *side = parse_colour(line.words[1]);
    if (*side == 0)
        return fail("invalid color");
    if (winner() != 0)
        return fail("game is over");
    return 1;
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
        char cell[CELL_TEXT_SIZE];
        format_search_cell(&shape, candidates[i].cell, cell);
        char label[16];
        if (visits)
            compact_count(candidates[i].visits, label, sizeof label);
        else
            std::snprintf(label, sizeof label, "%u",
                          static_cast<unsigned>(100.0 * candidates[i].wins / candidates[i].visits + 0.5));
        reply(shown == 0 ? "%s %s" : " %s %s", cell, label);
        shown++;
    }
    return 1;
}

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
            char text[CELL_TEXT_SIZE];
            format_search_cell(&before, cell, text);
            reply(shown++ == 0 ? "%s %s" : " %s %s", text, filled.cell[cell] == BLACK_SIDE ? "B" : "W");
        }
    return 1;
}

// The virtual connections of both sides on the game's board, filled in.
vc_state analysis_vc;
vc_result analysis_mine;
vc_result analysis_theirs;

// Lists the cells of a set with one label each; the key, if any, first.
void reply_cells(const fast_board *b, const vc_set *cells, int key, const char *key_label, const char *label,
                 int *shown) {
    const int n = b->size;
    if (key >= 0) {
        char text[CELL_TEXT_SIZE];
        format_search_cell(b, key, text);
        reply((*shown)++ == 0 ? "%s %s" : " %s %s", text, key_label);
    }
    for (int bit = 0; bit < n * n; bit++) {
        const int cell = fast_cell(b, bit % n + 1, bit / n + 1);
        if (!vc_has(cells, bit) || cell == key)
            continue;
        char text[CELL_TEXT_SIZE];
        format_search_cell(b, cell, text);
        reply((*shown)++ == 0 ? "%s %s" : " %s %s", text, label);
    }
}

// falcon-vc COLOUR: the connection falcon finds between COLOUR's edges on
// the filled-in board: a full one's carrier ("F"), or a semi's key ("K") and
// carrier ("S"); nothing when it finds none.
int do_vc(const command_line &line) {
    int side = 0;
    if (!analysis_side(line, &side))
        return 0;
    static fast_board b;
    fast_copy_game(&b);
    inferior_fill(&b, 1);
    vc_compute(&analysis_vc, &b, side, &analysis_mine);
    int shown = 0;
    if (analysis_mine.full)
        reply_cells(&b, &analysis_mine.full_carrier, -1, "", "F", &shown);
    else if (analysis_mine.semi)
        reply_cells(&b, &analysis_mine.semi_carrier, analysis_mine.key, "K", "S", &shown);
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
    static fast_board b;
    fast_copy_game(&b);
    inferior_fill(&b, 1);
    vc_compute(&analysis_vc, &b, 3 - side, &analysis_theirs);
    int shown = 0;
    if (!analysis_theirs.full && analysis_theirs.semi) {
        static vc_set empty_only;
        empty_only = analysis_theirs.must_play;
        const int n = b.size;
        for (int bit = 0; bit < n * n; bit++)
            if (b.cell[fast_cell(&b, bit % n + 1, bit / n + 1)] != FAST_EMPTY)
                empty_only.bit[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
        reply_cells(&b, &empty_only, -1, "", "M", &shown);
    }
    return 1;
}

// The last solve's position and finding, so that HexGui's second try at a
// position it could not solve (gogui-gfx-analyze) answers at once.
struct solve_memory {
    int valid;
    int size;
    int side;
    int winner;  // 0: not proven
    long playouts;
    signed char cells[MAX_SIZE * MAX_SIZE];
};
solve_memory last_solve;

// Whether the board is the one of the last solve, for side; fills the memory
// with the board when not.
int same_as_last_solve(int side) {
    int same = last_solve.valid && last_solve.size == board_size && last_solve.side == side &&
               last_solve.playouts == engine_params.solve_playouts;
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
    last_solve.playouts = engine_params.solve_playouts;
    return same;
}

// The winner of the position with side to move: the game's when it is won,
// else the one falcon's search proves within the solve budget; 0 for none.
int solve(int side) {
    int proven_winner = winner();
    if (proven_winner != 0)
        return proven_winner;
    if (same_as_last_solve(side))
        return last_solve.winner;
    last_solve.valid = 0;
    const search_result found = analyse(side, engine_params.solve_playouts);
    // An interrupted search proves less than the budget may: not kept.
    if (found.proven != 0)
        proven_winner = found.proven > 0 ? side : 3 - side;
    last_solve.winner = proven_winner;
    last_solve.valid = proven_winner != 0 || found.playouts >= engine_params.solve_playouts;
    return proven_winner;
}

// dfpn-solve-state COLOUR: the winner of the position with COLOUR to move,
// "black" or "white", when falcon's search proves it within the solve
// budget; else an error that says it cannot.
int do_solve(const command_line &line) {
    if (!arguments_are(line, 1))
        return fail("wrong number of arguments");
    const int side = parse_colour(line.words[1]);
    if (side == 0)
        return fail("invalid color");
    const int proven_winner = solve(side);
    if (proven_winner == 0)
        return fail("cannot prove a winner within %ld playouts", engine_params.solve_playouts);
    reply(proven_winner == BLACK_SIDE ? "black" : "white");
    return 1;
}

// gogui-gfx-analyze COLOUR: HexGui's second try after a solve it could not
// get, whose answer it shows in its status line: the same finding as a text
// ("black wins", or "no winner proven within N playouts"), taken from the
// last solve when the position is the same.
int do_solve_text(const command_line &line) {
    if (!arguments_are(line, 1))
        return fail("wrong number of arguments");
    const int side = parse_colour(line.words[1]);
    if (side == 0)
        return fail("invalid color");
    const int proven_winner = solve(side);
    if (proven_winner == 0)
        reply("no winner proven within %ld playouts", engine_params.solve_playouts);
    else
        reply(proven_winner == BLACK_SIDE ? "black wins" : "white wins");
    return 1;
}

struct command_entry {
    const char *name;
    int (*handler)(const command_line &line);
};

const command_entry commands[] = {
    {"protocol_version", do_protocol_version},
    {"name", do_name},
    {"version", do_version},
    {"known_command", do_known_command},
    {"list_commands", do_list_commands},
    {"quit", do_quit},
    {"boardsize", do_boardsize},
    {"clear_board", do_clear_board},
    {"play", do_play},
    {"genmove", do_genmove},
    {"undo", do_undo},
    {"showboard", do_showboard},
    {"final_score", do_final_score},
    {"hexgui-analyze_commands", do_analyze_commands},
    {"time_settings", do_time_settings},
    {"time_left", do_time_left},
    {"param", do_param},
    {"param_dfpn", do_param_dfpn},
    {"falcon-candidates", do_candidates},
    {"falcon-visits", do_visits},
    {"falcon-variation", do_variation},
    {"falcon-inferior", do_inferior},
    {"falcon-vc", do_vc},
    {"falcon-must-play", do_must_play},
    {"dfpn-solve-state", do_solve},
    {"gogui-gfx-analyze", do_solve_text},
};

const command_entry *find_command(const char *name) {
    for (const command_entry &entry : commands)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

int do_known_command(const command_line &line) {
    if (!arguments_are(line, 1))
        return fail("wrong number of arguments");
    reply(find_command(line.words[1]) != nullptr ? "true" : "false");
    return 1;
}

int do_list_commands(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    for (const command_entry &entry : commands)
        reply(&entry == commands ? "%s" : "\n%s", entry.name);
    return 1;
}

// Frames the result: the one place where answers get their form.
const char *framed(int success, int id) {
    char head[16];
    if (id >= 0)
        std::snprintf(head, sizeof head, "%c%d ", success ? '=' : '?', id);
    else
        std::snprintf(head, sizeof head, "%c ", success ? '=' : '?');
    result[result_length] = '\0';
    std::snprintf(answer, sizeof answer, "%s%s\n\n", head, result);
    return answer;
}

}  // namespace

void reply(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    reply_list(format, arguments);
    va_end(arguments);
}

int fail(const char *format, ...) {
    result_length = 0;
    std::va_list arguments;
    va_start(arguments, format);
    reply_list(format, arguments);
    va_end(arguments);
    return 0;
}

int parse_command_line(const char *bytes, int length, command_line *line) {
    line->kind = LINE_EMPTY;
    line->id = -1;
    line->word_count = 0;
    if (length > COMMAND_LINE_SIZE)
        length = COMMAND_LINE_SIZE;
    // Clean: control characters out, tabs as blanks, the comment cut off.
    int kept = 0;
    for (int i = 0; i < length; i++) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '#')
            break;
        if (byte == '\t')
            line->text[kept++] = ' ';
        else if (byte >= 32 && byte != 127)
            line->text[kept++] = static_cast<char>(byte);
    }
    line->text[kept] = '\0';
    // Split into words, each ended by a zero byte in place of its blank; one
    // more than MAX_WORDS is kept, for the id.
    const char *found[MAX_WORDS + 1];
    int words = 0;
    for (int i = 0; i < kept;) {
        while (i < kept && is_blank(line->text[i]))
            line->text[i++] = '\0';
        if (i == kept)
            break;
        if (words <= MAX_WORDS)
            found[words] = line->text + i;
        words++;
        while (i < kept && !is_blank(line->text[i]))
            i++;
    }
    if (words == 0)
        return line->kind;
    // A first word of digits only is the id.
    int first_word = 0;
    const char *first = found[0];
    int digits = 0;
    while (first[digits] >= '0' && first[digits] <= '9')
        digits++;
    if (first[digits] == '\0') {
        int significant = 0;
        int id = 0;
        for (int i = 0; i < digits; i++) {
            if (significant > 0 || first[i] != '0')
                significant++;
            if (significant > ID_DIGITS) {
                line->kind = LINE_BAD_ID;
                return line->kind;
            }
            id = id * 10 + (first[i] - '0');
        }
        line->id = id;
        first_word = 1;
    }
    line->word_count = words - first_word;
    for (int i = 0; i < line->word_count && i < MAX_WORDS; i++)
        line->words[i] = found[first_word + i];
    line->kind = LINE_COMMAND;
    return line->kind;
}

void start_engine_session() {
    engine_player = find_computer_player(session_start.opponent);
    if (engine_player == nullptr)
        engine_player = &computer_players[0];
    engine_quit = 0;
    reset_engine_clock();
    start_engine_settings();
    last_solve.valid = 0;
    new_game(ENGINE_START_SIZE);
}

const char *engine_answer(const char *bytes, int length, int overlong) {
    static command_line line;
    result_length = 0;
    const int kind = parse_command_line(bytes, length, &line);
    // A line cut short is carried out only when what was cut off lies in a
    // comment; otherwise its words are not all there.
    if (overlong && std::memchr(bytes, '#', static_cast<std::size_t>(length)) == nullptr) {
        reply("line too long");
        return framed(0, kind == LINE_COMMAND ? line.id : -1);
    }
    if (kind == LINE_EMPTY)
        return "";
    if (kind == LINE_BAD_ID) {
        reply("invalid id");
        return framed(0, -1);
    }
    if (line.word_count == 0) {
        reply("missing command");
        return framed(0, line.id);
    }
    const command_entry *command = find_command(line.words[0]);
    if (command == nullptr) {
        reply("unknown command");
        return framed(0, line.id);
    }
    return framed(command->handler(line), line.id);
}

int run_engine() {
    start_engine_session();
    start_command_reader();
    static char bytes[COMMAND_LINE_SIZE];
    while (!engine_quit) {
        std::fflush(stdout);
        int overlong = 0;
        const int length = next_command_line(bytes, sizeof bytes, &overlong);
        if (length < 0)
            break;
        std::fputs(engine_answer(bytes, length, overlong), stdout);
    }
    std::fflush(stdout);
    return 0;
}
