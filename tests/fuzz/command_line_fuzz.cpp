// Fuzz target: the engine protocol's command lines. Any bytes, taken (1) as
// one line given to the parser, checked against a reference written here
// with std::string, and (2) as a whole session: every line carried out by the
// engine in turn (a line longer than the engine reads is given cut short, as
// the reader does), each answer checked for its form, and the board checked
// against the course of moves after every command.
//
// The first byte chooses the computer player that answers genmove.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/settings_reset.h"
#include "core/board.h"
#include "core/game_course.h"
#include "core/options.h"
#include "players/roster.h"
#include "protocol/engine.h"
#include "protocol/engine_settings.h"
#include "tests/fuzz/stdio_swap.h"

namespace {

struct reference_line {
    int kind = LINE_EMPTY;
    int id = -1;
    std::vector<std::string> words;
};

// The protocol's rules for a line, written out: control bytes other than
// tabs dropped, tabs as blanks, a comment cut off, words between blanks, a
// first word of digits the id (at most nine digits after leading zeros).
reference_line reference_parse(const std::string &bytes) {
    std::string text;
    for (char ch : bytes.substr(0, COMMAND_LINE_SIZE)) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte == '#')
            break;
        if (byte == '\t')
            text += ' ';
        else if (byte >= 32 && byte != 127)
            text += ch;
    }
    reference_line line;
    std::string word;
    for (char ch : text + " ") {
        if (ch != ' ') {
            word += ch;
        } else if (!word.empty()) {
            line.words.push_back(word);
            word.clear();
        }
    }
    if (line.words.empty())
        return line;
    const std::string &first = line.words[0];
    if (first.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t start = first.find_first_not_of('0');
        const std::string digits = start == std::string::npos ? "0" : first.substr(start);
        if (digits.size() > static_cast<std::size_t>(ID_DIGITS)) {
            line.kind = LINE_BAD_ID;
            line.words.clear();
            return line;
        }
        line.id = std::stoi(digits);
        line.words.erase(line.words.begin());
    }
    line.kind = LINE_COMMAND;
    return line;
}

void check_line(const std::string &bytes, const std::string &input) {
    static command_line line;
    const int kind = parse_command_line(bytes.data(), static_cast<int>(bytes.size()), &line);
    const reference_line want = reference_parse(bytes);
    if (kind != want.kind || line.kind != kind)
        fuzz_failure("the line's kind is " + std::to_string(kind) + ", expected " +
                         std::to_string(want.kind),
                     input);
    if (kind != LINE_COMMAND)
        return;
    if (line.id != want.id)
        fuzz_failure("id " + std::to_string(line.id) + ", expected " + std::to_string(want.id), input);
    if (line.word_count != static_cast<int>(want.words.size()))
        fuzz_failure("word count " + std::to_string(line.word_count) + ", expected " +
                         std::to_string(want.words.size()),
                     input);
    for (int i = 0; i < line.word_count && i < MAX_WORDS; i++)
        if (want.words[static_cast<std::size_t>(i)] != line.words[i])
            fuzz_failure("word " + std::to_string(i) + " differs from the reference", input);
}

// An answer: nothing, or "=" or "?", an id of digits, a blank, ASCII text
// without an empty line, and the empty line that ends it.
void check_answer(const std::string &answer, const std::string &input) {
    if (answer.empty())
        return;
    if (answer[0] != '=' && answer[0] != '?')
        fuzz_failure("an answer that begins with neither = nor ?", input);
    std::size_t at = 1;
    while (at < answer.size() && answer[at] >= '0' && answer[at] <= '9')
        at++;
    if (at >= answer.size() || answer[at] != ' ')
        fuzz_failure("no blank after the answer's head", input);
    if (answer.size() < at + 3 || answer.compare(answer.size() - 2, 2, "\n\n") != 0)
        fuzz_failure("an answer that does not end with an empty line", input);
    if (answer.find("\n\n") != answer.size() - 2)
        fuzz_failure("an empty line inside an answer", input);
    for (char ch : answer)
        if (ch != '\n' && (ch < 32 || ch > 126))
            fuzz_failure("a byte that is not printable ASCII in an answer", input);
}

// The board holds exactly the course's stones, each on its cell, and the
// frame is intact.
void check_board(const std::string &input) {
    const int n = board_size;
    if (n < MIN_SIZE || n > MAX_SIZE)
        fuzz_failure("board size " + std::to_string(n), input);
    int stones = 0;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++)
            if (board[row][col] != EMPTY)
                stones++;
    if (stones != course_length)
        fuzz_failure(std::to_string(stones) + " stones for " + std::to_string(course_length) +
                         " moves",
                     input);
    for (int i = 0; i < course_length; i++)
        if (board[course_moves[i].row][course_moves[i].col] != course_moves[i].side)
            fuzz_failure("move " + std::to_string(i + 1) + " is not on the board", input);
    for (int i = 0; i <= n; i++)
        if (board[0][i] != 2 || board[n + 1][i + 1] != 4 || board[i + 1][0] != 1 ||
            board[i][n + 1] != 3)
            fuzz_failure("the frame is broken", input);
}

// The session's budgets kept short whatever its param lines set, so that
// a solve or a search of any input ends in milliseconds (a solve's own
// default is a minute): how long they may run is the solver's and the
// searches' tests' business, not this target's.
void bound_budgets() {
    if (engine_params.solve_ms > 20)
        engine_params.solve_ms = 20;
    if (engine_params.solve_nodes == 0 || engine_params.solve_nodes > 5000)
        engine_params.solve_nodes = 5000;
    if (falcon_config.think_ms == 0 || falcon_config.think_ms > 10)
        falcon_config.think_ms = 10;
    if (falcon_config.network.visits > 50)
        falcon_config.network.visits = 50;
}

void check_session(const std::string &input) {
    reset_settings();
    if (!input.empty())
        session_start.opponent = computer_players[static_cast<unsigned char>(input[0]) % computer_player_count].name;
    players_seed_given = 1;
    players_seed = 1;
    falcon_config.level = 1;
    falcon_config.think_ms = 10;
    start_engine_session();
    bound_budgets();
    std::size_t at = 0;
    while (at < input.size() && !engine_quit) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        const std::size_t length = end - at;
        const int overlong = length > static_cast<std::size_t>(COMMAND_LINE_SIZE);
        const int kept = overlong ? COMMAND_LINE_SIZE : static_cast<int>(length);
        check_answer(engine_answer(input.data() + at, kept, overlong), input);
        check_board(input);
        bound_budgets();
        at = end + 1;
    }
    reset_settings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    check_line(input.substr(0, input.find('\n')), input);
    check_session(input);
    return 0;
}
