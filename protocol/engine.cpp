#include "protocol/engine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "protocol/analysis_commands.h"
#include "protocol/cells.h"
#include "protocol/command_reader.h"
#include "protocol/engine_clock.h"
#include "protocol/engine_commands.h"
#include "protocol/engine_settings.h"
#include "protocol/game_commands.h"
#include "protocol/solve_commands.h"

#ifndef HEXGAME_VERSION
#define HEXGAME_VERSION "unknown"
#endif

int engine_quit = 0;  // quit was answered
session_settings session_start{};  // how the next session starts

namespace {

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

// Cleans a line of length bytes into text: control characters out, tabs as
// blanks, the comment cut off. Returns the bytes kept, ended by a zero byte.
int clean_line(const char *bytes, int length, char *text) {
    int kept = 0;
    for (int i = 0; i < length; i++) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '#')
            break;
        if (byte == '\t')
            text[kept++] = ' ';
        else if (byte >= 32 && byte != 127)
            text[kept++] = static_cast<char>(byte);
    }
    text[kept] = '\0';
    return kept;
}

// Splits the kept bytes of text into words, each ended by a zero byte in
// place of its blank. Returns how many there are, all of them; the first
// MAX_WORDS + 1 go into found.
int split_words(char *text, int kept, const char **found) {
    int words = 0;
    for (int i = 0; i < kept;) {
        while (i < kept && is_blank(text[i]))
            text[i++] = '\0';
        if (i == kept)
            break;
        if (words <= MAX_WORDS)
            found[words] = text + i;
        words++;
        while (i < kept && !is_blank(text[i]))
            i++;
    }
    return words;
}

// A first word of digits only is the id. Returns 1 with it in *id; 0 for a
// word that is not digits only, -1 for more than ID_DIGITS digits after the
// leading zeros, leaving *id untouched.
int read_id(const char *first, int *id) {
    int digits = 0;
    while (first[digits] >= '0' && first[digits] <= '9')
        digits++;
    if (first[digits] != '\0')
        return 0;
    int significant = 0;
    int number = 0;
    for (int i = 0; i < digits; i++) {
        if (significant > 0 || first[i] != '0')
            significant++;
        if (significant > ID_DIGITS)
            return -1;
        number = number * 10 + (first[i] - '0');
    }
    *id = number;
    return 1;
}

// The protocol's own commands.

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

// The table of every command: the one place where a name leads to its
// handler, in the order list_commands gives them.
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
    {"vc-build", do_vc_build},
    {"dfpn-solve-state", do_solve},
    {"dfpn-solver-find-winning", do_find_winning},
    {"dfpn-get-pv", do_proof_variation},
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

// What every handler shares (engine_commands.h).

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

int colour_argument(const command_line &line, int *side) {
    if (!arguments_are(line, 1))
        return fail("wrong number of arguments");
    *side = parse_colour(line.words[1]);
    if (*side == 0)
        return fail("invalid color");
    return 1;
}

int digits_number(const char *text, int most_digits, int *value) {
    int number = 0;
    int digits = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9' || ++digits > most_digits)
            return 0;
        number = number * 10 + (*p - '0');
    }
    if (digits == 0)
        return 0;
    *value = number;
    return 1;
}

// The engine protocol (engine.h).

int parse_command_line(const char *bytes, int length, command_line *line) {
    line->kind = LINE_EMPTY;
    line->id = -1;
    line->word_count = 0;
    if (length > COMMAND_LINE_SIZE)
        length = COMMAND_LINE_SIZE;
    const int kept = clean_line(bytes, length, line->text);
    // One more than MAX_WORDS is kept, for the id.
    const char *found[MAX_WORDS + 1];
    const int words = split_words(line->text, kept, found);
    if (words == 0)
        return line->kind;
    const int first_word = read_id(found[0], &line->id);
    if (first_word < 0) {
        line->kind = LINE_BAD_ID;
        return line->kind;
    }
    line->word_count = words - first_word;
    for (int i = 0; i < line->word_count && i < MAX_WORDS; i++)
        line->words[i] = found[first_word + i];
    line->kind = LINE_COMMAND;
    return line->kind;
}

void start_engine_session() {
    engine_quit = 0;
    reset_engine_clock();
    start_engine_settings();
    forget_last_solve();
    start_engine_game();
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