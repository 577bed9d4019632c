#include "protocol/engine.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/board.h"
#include "core/connection.h"
#include "core/game_course.h"
#include "core/game_state.h"
#include "core/options.h"
#include "players/falcon.h"
#include "players/falcon_search.h"
#include "players/lane_walk.h"
#include "players/roster.h"
#include "protocol/cells.h"

#ifndef HEXGAME_VERSION
#define HEXGAME_VERSION "unknown"
#endif

#if defined(__GNUC__)
#define HEXGAME_REPLY_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define HEXGAME_REPLY_FORMAT
#endif

int engine_quit = 0;  // quit was answered

namespace {

// The computer player that answers genmove, for both colours.
const computer_player *engine_player = nullptr;

// The lane walk remembers only its last stone, and one walk per run. Here it
// may play both colours, over many games, with stones added and taken back
// under it, so its state is kept per side and swapped in for each genmove:
// - each colour has a walk of its own, as in a dialogue game of its own;
// - play adds a stone and leaves both walks as they are (a stone played for
//   the walk's colour is not the walk's: it does not grow from it);
// - undo puts back the walk of the colour whose move it takes back, as it
//   was before that move, so genmove, undo, genmove answers the same cell;
// - boardsize and clear_board start both walks afresh.
// So a walk's last stone is always on the board: only undo takes a stone
// away, and taking back the walk's stone takes the walk back too.
struct walk_memory {
    int fresh;
    int advance;
    int lane;
};
walk_memory side_walk[3];                 // the walks of sides 1 and 2
walk_memory walk_before_move[MAX_MOVES];  // the mover's walk before each move

// Room for a result: the largest board's picture is under 2500 bytes.
constexpr int RESULT_SIZE = 4096;
char result[RESULT_SIZE];
int result_length = 0;
// The framed answer: "=" or "?", the id, a blank, the result, an empty line.
char answer[RESULT_SIZE + 32];

// Appends to the result; what would not fit is cut off.
void reply(const char *format, ...) HEXGAME_REPLY_FORMAT;
void reply(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int room = RESULT_SIZE - result_length;
    const int length = std::vsnprintf(result + result_length, static_cast<std::size_t>(room),
                                      format, arguments);
    va_end(arguments);
    if (length > 0)
        result_length += length < room ? length : room - 1;
}

// A failed command: its message, nothing changed.
int fail(const char *message) {
    result_length = 0;
    reply("%s", message);
    return 0;
}

bool is_blank(char ch) { return ch == ' '; }

// The words a command takes, after its name.
bool arguments_are(const command_line &line, int count) { return line.word_count == count + 1; }

// The controller's clock (time_settings, time_left): the byo-yomi period
// after main time, and each side's time and stones left as last told.
// Without them the think time holds.
struct engine_clock {
    int set;          // time_settings gave a time limit
    long byo_ms;      // byo-yomi period
    int byo_stones;   // stones to play in it
    int told[3];      // time_left was given for the side
    long left_ms[3];  // time left of each side
    int stones[3];    // stones to play in it, 0 in main time
};
engine_clock game_clock{};

// Starts a game of size n: everything a fresh run has, and both walks.
void new_game(int n) {
    reset_game();  // the board, the players' states, the course of moves
    board_size = n;
    setup_board(n, board);
    for (walk_memory &walk : side_walk)
        walk = {1, 0, 0};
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

// Records a stone just placed, with the mover's walk as it was before.
void add_move(int side, int col, int row, const walk_memory &walk_before) {
    walk_before_move[course_length] = walk_before;
    add_course_move(side, col, row);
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

// A number of seconds of a clock: digits, maybe a fraction (milliseconds
// are kept); at most 6 digits before the point, so that the milliseconds fit
// a 32-bit long on every platform.
int clock_seconds(const char *text, long *ms) {
    long whole = 0;
    int digits = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (++digits > 6)
            return 0;  // over eleven days: refused rather than wrapped
        whole = whole * 10 + (*p - '0');
    }
    long fraction = 0;
    int fraction_digits = 0;
    if (*p == '.') {
        for (p++; *p >= '0' && *p <= '9'; p++)
            if (++fraction_digits <= 3)
                fraction = fraction * 10 + (*p - '0');
        for (int d = fraction_digits; d < 3; d++)
            fraction *= 10;
    }
    if (*p != '\0' || digits + fraction_digits == 0)
        return 0;
    *ms = whole * 1000 + fraction;
    return 1;
}

// A count of stones: digits only, at most 6.
int stone_count(const char *text, int *count) {
    int value = 0;
    int digits = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9' || ++digits > 6)
            return 0;
        value = value * 10 + (*p - '0');
    }
    if (digits == 0)
        return 0;
    *count = value;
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
    int row = 0;
    int col = 0;
    if (!parse_cell(line.words[2], board_size, &row, &col))
        return fail("invalid coordinate");
    if (get_cell(side, col, row) != EMPTY)
        return fail("cell occupied");
    put_stone(side, col, row);
    add_move(side, col, row, side_walk[side]);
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
    // Also when the board is full: a full board always holds a winner.
    if (winner() != 0)
        return fail("game is over");
    const walk_memory before = side_walk[side];
    walk_fresh = before.fresh;
    walk_advance = before.advance;
    walk_lane = before.lane;
    // Undo puts a walk back whenever it takes back the walk's stone, so the
    // walk's last stone is always on the board.
    assert(walk_advance == 0 || oriented_get(side, walk_advance, walk_lane) == side);
    int previous_col = 0;
    int previous_row = 0;
    last_stone_of(opponent_of(side), &previous_col, &previous_row);
    falcon_time_ms_override = 0;
    if (game_clock.set && game_clock.told[side]) {
        int empties = 0;
        for (int r = 1; r <= board_size; r++)
            for (int c = 1; c <= board_size; c++)
                empties += board[r][c] == EMPTY;
        falcon_time_ms_override = falcon_clock_budget_ms(game_clock.left_ms[side], game_clock.stones[side],
                                                         game_clock.byo_ms, game_clock.byo_stones, empties);
    }
    const int placed = engine_player->move(side, previous_col, previous_row);
    falcon_time_ms_override = 0;
    side_walk[side] = {walk_fresh, walk_advance, walk_lane};
    if (!placed) {
        reply("resign");
        return 1;
    }
    add_move(side, last_col, last_row, before);
    char cell[CELL_TEXT_SIZE];
    format_cell(board_size, last_row, last_col, cell);
    reply("%s", cell);
    return 1;
}

// time_settings MAIN BYO_YOMI STONES: the time of a game; all zero for none.
int do_time_settings(const command_line &line) {
    if (!arguments_are(line, 3))
        return fail("wrong number of arguments");
    long main_ms = 0;
    long byo_ms = 0;
    int stones = 0;
    if (!clock_seconds(line.words[1], &main_ms) || !clock_seconds(line.words[2], &byo_ms) ||
        !stone_count(line.words[3], &stones))
        return fail("syntax error");
    game_clock = engine_clock{};
    // No time at all means no limit (then the think time holds); a byo-yomi
    // of no stones is no byo-yomi.
    game_clock.set = main_ms > 0 || (byo_ms > 0 && stones > 0);
    game_clock.byo_ms = stones > 0 ? byo_ms : 0;
    game_clock.byo_stones = stones;
    for (int side = 1; side <= 2; side++) {
        game_clock.told[side] = game_clock.set;
        game_clock.left_ms[side] = main_ms > 0 ? main_ms : game_clock.byo_ms;
        game_clock.stones[side] = main_ms > 0 ? 0 : stones;
    }
    return 1;
}

// time_left COLOUR TIME STONES: the side's clock now (STONES 0 in main time).
int do_time_left(const command_line &line) {
    if (!arguments_are(line, 3))
        return fail("wrong number of arguments");
    const int side = parse_colour(line.words[1]);
    if (side == 0)
        return fail("invalid color");
    long left_ms = 0;
    int stones = 0;
    if (!clock_seconds(line.words[2], &left_ms) || !stone_count(line.words[3], &stones))
        return fail("syntax error");
    game_clock.told[side] = 1;
    game_clock.left_ms[side] = left_ms;
    game_clock.stones[side] = stones;
    // A controller that sends time_left without time_settings still has a clock.
    game_clock.set = 1;
    return 1;
}

int do_undo(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
    if (course_length == 0)
        return fail("cannot undo");
    course_length--;
    const course_move &move = course_moves[course_length];
    board[move.row][move.col] = EMPTY;
    side_walk[move.side] = walk_before_move[course_length];
    search_forget();  // a game taken back starts the next search afresh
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

// The analysis commands a graphical board may offer in its menu: none.
int do_analyze_commands(const command_line &line) {
    if (!arguments_are(line, 0))
        return fail("wrong number of arguments");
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
    engine_player = find_computer_player(option_opponent);
    if (engine_player == nullptr)
        engine_player = &computer_players[0];
    engine_quit = 0;
    game_clock = engine_clock{};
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

namespace {

// Reads one line of standard input, without its line end, into buffer: at
// most size bytes are kept, the rest of a longer line is read and dropped
// (*overlong set). Returns the bytes kept, or -1 when the input has ended.
int read_command_bytes(char *buffer, int size, int *overlong) {
    int length = 0;
    int got_any = 0;
    *overlong = 0;
    for (;;) {
        const int byte = std::getc(stdin);
        if (byte == EOF)
            return got_any ? length : -1;
        got_any = 1;
        if (byte == '\n')
            return length;
        if (length < size)
            buffer[length++] = static_cast<char>(byte);
        else
            *overlong = 1;
    }
}

}  // namespace

int run_engine() {
    start_engine_session();
    static char bytes[COMMAND_LINE_SIZE];
    while (!engine_quit) {
        std::fflush(stdout);
        int overlong = 0;
        const int length = read_command_bytes(bytes, sizeof bytes, &overlong);
        if (length < 0)
            break;
        std::fputs(engine_answer(bytes, length, overlong), stdout);
    }
    std::fflush(stdout);
    return 0;
}
