// Whole-game self-check: hundreds of complete games against the real
// program, with input made by a fixed-seed generator (valid moves in both
// orders, refused cells, lines that are no move, 150-byte lines, NUL and
// Shift_JIS bytes, boundary numbers, give-ups, input that ends in the middle,
// every size by argument and by prompt, both first seats). Every game's output
// is checked byte for byte by the referee (tests/fuzz/game_referee.h): exit
// status 1, every picture's layout, one picture before every prompt, no stone
// lost, at most one highlighted stone until the end, and exactly one final
// message as the last thing printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/game_referee.h"
#include "tests/support/game_texts.h"
#include "tests/support/run_program.h"

namespace {

struct game_input {
    std::vector<std::string> args;
    std::string input;
};

// How a game ended, told by its last line.
enum class ending { human_wins, walk_wins, human_gives_up, walk_gives_up, input_ends_at_size };

const char *ending_name(ending how) {
    switch (how) {
    case ending::human_wins: return "the console seat wins";
    case ending::walk_wins: return "the computer seat wins";
    case ending::human_gives_up: return "the console seat gives up";
    case ending::walk_gives_up: return "the computer seat gives up";
    case ending::input_ends_at_size: return "the input ends at the size prompt";
    }
    return "?";
}

bool ends_with(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only called on output the referee has accepted, so the last line is one of
// the final texts.
ending ending_of(const std::string &output) {
    if (ends_with(output, size_prompt_text() + "\n"))
        return ending::input_ends_at_size;
    std::size_t start = output.rfind('\n', output.size() - 2);
    std::string last = output.substr(start == std::string::npos ? 0 : start + 1);
    if (last == win_text(0))
        return ending::human_wins;
    if (last == win_text(1))
        return ending::walk_wins;
    // "○（human）が" begins the person's give-up, whatever the cell.
    const std::string human_gives_up = forfeit_text(0, "", "");
    if (last.compare(0, human_gives_up.find("\x82\xaa") + 2, human_gives_up, 0,
                     human_gives_up.find("\x82\xaa") + 2) == 0)
        return ending::human_gives_up;
    return ending::walk_gives_up;
}

// The input generator. One fixed seed per style, so every run plays the same
// games; raw generator values only, so the games do not depend on the
// standard library's distributions.
class game_maker {
  public:
    explicit game_maker(std::uint32_t seed) : random_(seed) {}

    unsigned pick(unsigned count) { return static_cast<unsigned>(random_() % count); }
    bool chance(unsigned percent) { return pick(100) < percent; }

    // The size settled by the arguments and answers so far, as the start-up
    // settles it; 0 while the prompt would still be asked.
    static int settled_size(const game_input &game) {
        int size = 10;
        int value = 0;
        if (!game.args.empty() && referee_scan_int(game.args[0].c_str(), &value)) {
            size = value;
            if (size >= 3 && size <= 26)
                return size;
        }
        line_feed lines(game.input);
        std::string answer;
        while (lines.next(&answer)) {
            if (referee_scan_int(answer.c_str(), &value))
                size = value;
            if (size >= 3 && size <= 26)
                return size;
        }
        return 0;
    }

    // The size, by argument (in one of the forms "%d" reads) or by prompt
    // after some answers that do not settle it; and the first seat.
    game_input start(bool by_prompt) {
        game_input game;
        const int size = 3 + static_cast<int>(pick(24));
        if (!by_prompt) {
            static const char *const forms[] = {"%d", "0%d", "+%d", " %d", "%dx", "%d 9"};
            char text[32];
            std::snprintf(text, sizeof text, forms[pick(6)], size);
            game.args.push_back(text);
        } else {
            // An argument that does not settle the size, or none.
            static const char *const no_size[] = {"x5", "", "27", "2", "-3", "4294967299",
                                                  "2147483648", "-0", "\x82\x54"};  // ５
            if (chance(70))
                game.args.push_back(no_size[pick(9)]);
            // Answers that do not settle it either. After an argument out of
            // range, an answer without a number keeps the prompt coming.
            static const char *const not_yet[] = {"2", "27", "0", "-5", "2147483648",
                                                  "-2147483649", "4294967299", "99999999999",
                                                  "1", "\x82\x50\x82\x4f"};  // １０
            for (unsigned i = pick(3); i > 0; i--)
                game.input += std::string(not_yet[pick(10)]) + "\n";
            static const char *const answers[] = {"%d", "  %d", "%dabc", "+%d", "00%d", "%d\t"};
            char text[32];
            std::snprintf(text, sizeof text, answers[pick(6)], size);
            game.input += std::string(text) + "\n";
        }
        if (!game.args.empty() && chance(60)) {
            static const char *const seats[] = {"1",  "01", "+1", " 1",         "1x",
                                                "2",  "0",  "-1", "yes",        "4294967297",
                                                "", "1 0"};
            game.args.push_back(seats[pick(12)]);
        }
        return game;
    }

    // A move for a cell, in one of the forms the console seat reads.
    std::string move(int col, int row) {
        const char lower = static_cast<char>('a' + row - 1);
        const char upper = static_cast<char>('A' + row - 1);
        const char letter = chance(50) ? lower : upper;
        const std::string number = std::to_string(col);
        switch (pick(8)) {
        case 0: return std::string(1, letter) + number;            // c3
        case 1: return std::string(1, letter) + "  " + number;     // c  3
        case 2: return " \t" + number + letter;                    // blanks first
        case 3: return number + letter + " junk";                  // anything after
        case 4: return "000" + number + letter;                    // leading zeros
        case 5: return "+" + number + letter;                      // a plus sign
        case 6: return number + letter + std::string("\0tail", 5); // a NUL after the move
        default: return number + letter;                           // 3c
        }
    }

    // A line that is no move, or a move that must be refused.
    std::string noise(int size) {
        switch (pick(16)) {
        case 0: return "";
        case 1: return "1";
        case 2: return "-1";
        case 3: return "1 a";
        case 4: return " a1";
        case 5: return "hello";
        case 6: return "\x82\x50\x82\x81";                  // １ａ in Shift_JIS
        case 7: return "3\x82\x81";                         // 3ａ: a number, then Shift_JIS
        case 8: return std::string("\0" "3c", 3);           // a NUL first: an empty line
        case 9: return std::string("3\0c", 3);              // 3, then a NUL
        case 10: return "0" + std::string(1, 'a' + pick(26));                       // column 0
        case 11: return std::to_string(size + 1 + pick(30)) + "a";                  // beyond the board
        case 12: return size < 26 ? "1" + std::string(1, 'a' + size) : "27z";       // row beyond it
        case 13: {
            static const char *const edges[] = {"2147483647a", "2147483648b", "4294967297c",
                                                "4294967296a", "-0a", "99999999999999999999d"};
            return edges[pick(6)];
        }
        case 14: return std::string(150, 'x');  // two reads, neither a move
        default: return "\x83\x54\x83\x43\x83\x59";  // サイズ
        }
    }

    // 150 bytes that the 99-byte reads split in two: the move lies in the
    // first read or in the second.
    std::string long_line(const std::string &move) {
        if (chance(50))
            return std::string(99, ' ') + move + std::string(49 - move.size() % 49, '.');
        return move + " " + std::string(149 - move.size(), 'z');
    }

    std::string give_up() {
        static const char *const lines[] = {"-1a", "a-1", "-2147483649z", "-5Z", "  -3c",
                                            "-99999999999b", "-0001q"};
        return lines[pick(7)];
    }

    void add_line(game_input *game, const std::string &line) { game->input += line + "\n"; }

  private:
    std::mt19937 random_;
};

struct style {
    const char *name;
    std::uint32_t seed;
    int games;
    // What the games of this style must show among their endings.
    std::set<ending> must_see;
};

// Builds the input of one game of a style.
game_input make_game(const style &how, game_maker &maker, int index) {
    const std::string name = how.name;
    game_input game = maker.start(name == "size_by_prompt" || index % 2 == 1);
    const int size = game_maker::settled_size(game);
    if (name == "size_by_prompt") {
        // Sometimes the input ends while the prompt still waits.
        if (maker.chance(25)) {
            game.input.erase(game.input.rfind('\n', game.input.size() - 2) + 1);
            if (game_maker::settled_size(game) == 0)
                return game;
            game.input.clear();
            if (!game.args.empty())
                game.args[0] = "27";  // then no answer settles it
            return game;
        }
    }
    if (size == 0)
        return game;
    std::vector<std::pair<int, int>> cells;
    for (int row = 1; row <= size; row++)
        for (int col = 1; col <= size; col++)
            cells.emplace_back(col, row);
    for (std::size_t i = cells.size(); i > 1; i--)
        std::swap(cells[i - 1], cells[maker.pick(static_cast<unsigned>(i))]);

    if (name == "every_cell") {
        // Every cell once, with noise: the board fills up, so the game ends
        // with a win or a give-up of the computer seat before the input does.
        // In a third of the games one row comes first, straight across,
        // which the computer seat cannot cross; in another third the first
        // moves are 1a 3c 2d 3d 1d, which leave its walk without a free cell
        // (its stones go 2a 2b 2c 1c).
        auto to_front = [&cells](const std::vector<std::pair<int, int>> &first) {
            for (std::size_t i = 0; i < first.size(); i++)
                std::iter_swap(cells.begin() + static_cast<long>(i),
                               std::find(cells.begin(), cells.end(), first[i]));
        };
        if (index % 3 == 1) {
            const int row = 1 + static_cast<int>(maker.pick(static_cast<unsigned>(size)));
            std::vector<std::pair<int, int>> across;
            for (int col = 1; col <= size; col++)
                across.emplace_back(col, row);
            to_front(across);
        } else if (index % 3 == 2 && size >= 4) {
            to_front({{1, 1}, {3, 3}, {2, 4}, {3, 4}, {1, 4}});
        }
        for (const auto &cell : cells) {
            if (maker.chance(15))
                maker.add_line(&game, maker.noise(size));
            std::string move = maker.move(cell.first, cell.second);
            maker.add_line(&game, maker.chance(5) ? maker.long_line(move) : move);
        }
    } else if (name == "row_sweep") {
        // Straight across one row: the computer seat cannot cross it.
        const int row = 1 + static_cast<int>(maker.pick(static_cast<unsigned>(size)));
        for (int col = 1; col <= size; col++) {
            if (maker.chance(20))
                maker.add_line(&game, maker.noise(size));
            maker.add_line(&game, maker.move(col, row));
        }
    } else {
        // A handful of moves and noise, then a give-up, the end of input, or a
        // last line without its newline.
        const unsigned count = maker.pick(static_cast<unsigned>(cells.size()) / 2 + 3);
        for (unsigned i = 0; i < count && i < cells.size(); i++) {
            if (maker.chance(40))
                maker.add_line(&game, maker.noise(size));
            std::string move = maker.move(cells[i].first, cells[i].second);
            maker.add_line(&game, maker.chance(8) ? maker.long_line(move) : move);
            if (i > 0 && maker.chance(10))  // a cell it already holds
                maker.add_line(&game, maker.move(cells[i - 1].first, cells[i - 1].second));
        }
        switch (maker.pick(3)) {
        case 0: maker.add_line(&game, maker.give_up()); break;
        case 1: break;
        default: game.input += maker.move(cells.back().first, cells.back().second); break;
        }
    }
    return game;
}

std::string describe(const game_input &game) {
    std::string text = "arguments:";
    for (const auto &arg : game.args)
        text += " \"" + escaped_bytes(arg) + "\"";
    return text + "\ninput: \"" + escaped_bytes(game.input) + "\"";
}

void PrintTo(const style &how, std::ostream *out) { *out << how.name; }

class SelfCheck : public ::testing::TestWithParam<style> {};

TEST_P(SelfCheck, EveryGameKeepsTheRules) {
    const style &how = GetParam();
    game_maker maker(how.seed);
    std::map<ending, int> seen;
    int failures = 0;
    for (int index = 0; index < how.games && failures < 5; index++) {
        const game_input game = make_game(how, maker, index);
        SCOPED_TRACE("game " + std::to_string(index) + " of " + how.name + "\n" + describe(game));
        const program_run run = run_program(HEXGAME_PROGRAM, game.args, game.input, 10);
        if (run.timed_out || run.signal != 0) {
            ADD_FAILURE() << (run.timed_out ? "did not end within 10 s"
                                            : "killed by signal " + std::to_string(run.signal));
            if (run.timed_out)
                break;  // one game that hangs is enough; the others would wait as long
            failures++;
            continue;
        }
        const std::string verdict =
            referee_check_run(game.args, game.input, run.output, run.exit_status);
        if (!verdict.empty()) {
            ADD_FAILURE() << verdict;
            failures++;
            continue;
        }
        seen[ending_of(run.output)]++;
    }
    std::string tally;
    for (const auto &[how_it_ended, count] : seen)
        tally += std::string(ending_name(how_it_ended)) + ": " + std::to_string(count) + "; ";
    std::printf("%s: %s\n", how.name, tally.c_str());
    for (ending wanted : how.must_see)
        EXPECT_GT(seen[wanted], 0) << "no game of this style where " << ending_name(wanted)
                                   << " (" << tally << ")";
}

const std::vector<style> &styles() {
    static const std::vector<style> all = {
        style{"mixed_lines", 11, 160, {ending::human_gives_up, ending::walk_wins}},
        style{"every_cell", 22, 120, {ending::human_wins, ending::walk_wins, ending::walk_gives_up}},
        style{"row_sweep", 33, 80, {ending::human_wins}},
        style{"size_by_prompt", 44, 80, {ending::input_ends_at_size, ending::human_gives_up}},
    };
    return all;
}

// The generated games, all styles together, play every size from 3 to 26
// both by argument and by prompt, with either seat moving first.
TEST(SelfCheckInputs, CoverEverySizeBothWaysAndBothFirstSeats) {
    std::set<int> by_argument, by_prompt;
    int walk_first = 0, human_first = 0;
    for (const style &how : styles()) {
        game_maker maker(how.seed);
        for (int index = 0; index < how.games; index++) {
            const game_input game = make_game(how, maker, index);
            const int size = game_maker::settled_size(game);
            if (size == 0)
                continue;
            int value = 0;
            const bool argument_settles = !game.args.empty() &&
                                          referee_scan_int(game.args[0].c_str(), &value) &&
                                          value >= 3 && value <= 26;
            (argument_settles ? by_argument : by_prompt).insert(size);
            const bool walk_moves_first = game.args.size() >= 2 &&
                                          referee_scan_int(game.args[1].c_str(), &value) &&
                                          value == 1;
            (walk_moves_first ? walk_first : human_first)++;
        }
    }
    std::printf("sizes by argument: %zu, by prompt: %zu; computer seat first: %d, console "
                "seat first: %d\n",
                by_argument.size(), by_prompt.size(), walk_first, human_first);
    for (int size = 3; size <= 26; size++) {
        EXPECT_EQ(by_argument.count(size), 1u) << "no game of size " << size << " by argument";
        EXPECT_EQ(by_prompt.count(size), 1u) << "no game of size " << size << " by prompt";
    }
    EXPECT_GT(walk_first, 50);
    EXPECT_GT(human_first, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Games, SelfCheck,
    ::testing::ValuesIn(styles()),
    [](const ::testing::TestParamInfo<style> &info) { return std::string(info.param.name); });

}  // namespace
