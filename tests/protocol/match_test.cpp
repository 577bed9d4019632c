// Matches between two engines: the referee here starts two `hexgame --htp`
// processes, one for each colour, and plays whole games between every pair
// of the roster's players, on several sizes, with either colour first. It
// keeps its own board, checks every move there, finds the winner itself and
// requires both engines to agree with it (final_score, showboard).
#include <gtest/gtest.h>

#include <cstdlib>

#include <poll.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "players/roster.h"
#include "tests/protocol/their_rules.h"
#include "tests/support/run_program.h"

namespace {

const char program[] = HEXGAME_PROGRAM;
// The longest wait for one answer; a hung engine fails the game.
constexpr int ANSWER_SECONDS = 60;

// One engine as a child process, spoken to through two pipes.
class engine_process {
  public:
    explicit engine_process(const std::vector<std::string> &options)
        : process_(start_program(program, options, program_streams{})) {}

    ~engine_process() {
        // End of input: the engine ends with status 0; one that does not is
        // killed.
        finish_program(&process_, std::chrono::steady_clock::now() + std::chrono::seconds(ANSWER_SECONDS));
    }

    engine_process(const engine_process &) = delete;
    engine_process &operator=(const engine_process &) = delete;

    // Sends one command and returns its whole answer, the empty line
    // included; throws when the engine does not answer in time.
    std::string ask(const std::string &command) {
        send(command);
        return receive(command);
    }

    // Sends lines (each gets its line end) without waiting for an answer.
    void send(const std::string &lines) {
        const std::string text = lines + "\n";
        if (write(process_.input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("cannot send \"" + lines + "\"");
    }

    // Ends the engine's input; the engine answers what it was sent, then
    // ends. Returns its exit status (-1 when a signal ended it or it did not
    // end in time). Its output stays open: what it wrote last can still be
    // received.
    int end_input_and_wait() {
        close(process_.input);
        process_.input = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ANSWER_SECONDS);
        int status = 0;
        for (;;) {
            const pid_t done = waitpid(process_.pid, &status, WNOHANG);
            if (done == process_.pid)
                break;
            if ((done < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
                return -1;  // the destructor kills it
            usleep(2000);
        }
        process_.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The next paragraph the engine writes (an answer or a live display),
    // the empty line included; what names it goes in the error.
    std::string receive(const std::string &command) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ANSWER_SECONDS);
        for (;;) {
            const std::size_t end = pending_.find("\n\n");
            if (end != std::string::npos) {
                std::string answer = pending_.substr(0, end + 2);
                pending_.erase(0, end + 2);
                return answer;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                throw std::runtime_error("no answer to \"" + command + "\" in time");
            pollfd ready = {process_.output, POLLIN, 0};
            const int got = poll(&ready, 1, static_cast<int>(left.count()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                continue;
            char bytes[4096];
            const ssize_t n = read(process_.output, bytes, sizeof bytes);
            if (n <= 0)
                throw std::runtime_error("the engine ended before answering \"" + command + "\"");
            pending_.append(bytes, static_cast<std::size_t>(n));
        }
    }

    // Sends quit and waits for the engine to end; returns its exit status
    // (-1 when a signal ended it or it did not end in time).
    int quit() {
        const std::string answer = ask("quit");
        if (answer != "= \n\n")
            throw std::runtime_error("quit answered \"" + answer + "\"");
        const program_run run =
            finish_program(&process_, std::chrono::steady_clock::now() + std::chrono::seconds(ANSWER_SECONDS));
        return run.signal == 0 && !run.timed_out ? run.exit_status : -1;
    }

  private:
    running_program process_;
    std::string pending_;
};

struct game_result {
    char winner = '?';   // 'B' or 'W'
    bool resigned = false;
    bool swapped = false;
    int moves = 0;
};

char other(char colour) { return colour == 'B' ? 'W' : 'B'; }

// Plays one game of size n between two engines, first colour to move first,
// with every check on the way. Fails the test (and returns) on the first
// fault.
void play_game(engine_process &black, engine_process &white, int n, char first,
               game_result *result, bool swap_rule = false) {
    engine_process *engines[2] = {&black, &white};
    for (engine_process *engine : engines) {
        ASSERT_EQ(engine->ask("boardsize " + std::to_string(n) + " " + std::to_string(n)), "= \n\n");
        ASSERT_EQ(engine->ask("clear_board"), "= \n\n");
    }
    their_board cells = empty_their_board(n);
    char mover = first;
    for (;;) {
        ASSERT_LE(result->moves, n * n) << "more moves than cells";
        engine_process &engine = mover == 'B' ? black : white;
        engine_process &opponent = mover == 'B' ? white : black;
        const std::string colour = mover == 'B' ? "b" : "w";
        const std::string answer = engine.ask("genmove " + colour);
        ASSERT_EQ(answer.substr(0, 2), "= ") << answer;
        ASSERT_EQ(answer.substr(answer.size() - 2), "\n\n") << answer;
        const std::string move = answer.substr(2, answer.size() - 4);
        if (move == "swap-pieces") {
            // Only the second move, under the swap rule: the first stone
            // changes colour and moves to (y, x).
            ASSERT_TRUE(swap_rule) << "a swap without the rule";
            ASSERT_EQ(result->moves, 1) << "a swap as move " << result->moves + 1;
            for (int y = 1; y <= n; y++)
                for (int x = 1; x <= n; x++)
                    if (cells[y][x] == other(mover)) {
                        cells[y][x] = '.';
                        cells[x][y] = mover;  // (x, y) becomes (y, x)
                        y = n + 1;
                        break;
                    }
            result->swapped = true;
            result->moves++;
            ASSERT_EQ(opponent.ask("play " + colour + " swap-pieces"), "= \n\n");
            mover = other(mover);
            continue;
        }
        if (move == "resign") {
            // A player gives up only in a game nobody has won.
            EXPECT_FALSE(their_chain(cells, n, 'B') || their_chain(cells, n, 'W'));
            result->winner = other(mover);
            result->resigned = true;
            for (engine_process *e : engines)
                EXPECT_EQ(e->ask("final_score"), "? no winner yet\n\n");
            break;
        }
        int x = 0, y = 0;
        ASSERT_TRUE(read_their_cell(move, n, &x, &y)) << "\"" << move << "\" is no cell of size " << n;
        ASSERT_EQ(cells[y][x], '.') << move << " is taken";
        cells[y][x] = mover;
        result->moves++;
        ASSERT_EQ(opponent.ask("play " + colour + " " + move), "= \n\n") << move;
        if (their_chain(cells, n, mover)) {
            result->winner = mover;
            const std::string score = std::string("= ") + mover + "+\n\n";
            for (engine_process *e : engines)
                EXPECT_EQ(e->ask("final_score"), score);
            break;
        }
        mover = other(mover);
    }
    // Both engines hold the referee's board.
    const std::string picture = "= " + their_picture(cells, n) + "\n\n";
    for (engine_process *e : engines)
        EXPECT_EQ(e->ask("showboard"), picture);
}

// Every pair of the roster's players (each against itself too), on sizes 3,
// 5, 8 and 11, either colour first. The players that think get the lowest
// level and a short time, so that a match stays short.
TEST(Match, EveryPairOfPlayersPlaysWholeGamesWithEitherColourFirst) {
    signal(SIGPIPE, SIG_IGN);
    int games = 0, black_wins = 0, resignations = 0, moves = 0;
    for (int b = 0; b < computer_player_count; b++) {
        for (int w = 0; w < computer_player_count; w++) {
            const std::string black_name = computer_players[b].name;
            const std::string white_name = computer_players[w].name;
            // One process per colour serves every game of the pairing.
            const std::vector<std::string> common = {"--level=1", "--think=0.01", "--htp"};
            std::vector<std::string> black_options = {"--opponent=" + black_name, "--seed=" + std::to_string(11 + b)};
            std::vector<std::string> white_options = {"--opponent=" + white_name, "--seed=" + std::to_string(23 + w)};
            black_options.insert(black_options.end(), common.begin(), common.end());
            white_options.insert(white_options.end(), common.begin(), common.end());
            engine_process black(black_options);
            engine_process white(white_options);
            for (int n : {3, 5, 8, 11}) {
                for (char first : {'B', 'W'}) {
                    SCOPED_TRACE(black_name + " (black) against " + white_name + " (white), size " +
                                 std::to_string(n) + ", " + (first == 'B' ? "black" : "white") + " first");
                    game_result result;
                    try {
                        play_game(black, white, n, first, &result);
                    } catch (const std::exception &error) {
                        FAIL() << error.what();
                    }
                    if (HasFatalFailure())
                        return;
                    games++;
                    black_wins += result.winner == 'B';
                    resignations += result.resigned;
                    moves += result.moves;
                }
            }
            EXPECT_EQ(black.quit(), 0);
            EXPECT_EQ(white.quit(), 0);
        }
    }
    std::printf("%d games, %d moves: black won %d, white %d; %d ended by resignation\n", games, moves, black_wins,
                games - black_wins, resignations);
    EXPECT_EQ(games, computer_player_count * computer_player_count * 8);
}

// With the swap rule on in both engines: falcon against itself and the
// lane walk, each side either colour, either colour first, on sizes where
// falcon's first stone is often worth taking over. The referee checks every
// swap (the second move only, the stone mirrored) and both engines' boards.
TEST(Match, GamesWithTheSwapRuleOnBothSidesEitherColour) {
    signal(SIGPIPE, SIG_IGN);
    const std::vector<std::pair<std::string, std::string>> pairings = {
        {"falcon", "falcon"}, {"falcon", "kestrel"}, {"kestrel", "falcon"}, {"random", "falcon"}};
    int games = 0, swaps = 0, black_wins = 0;
    for (const auto &pairing : pairings) {
        const std::vector<std::string> common = {"--swap", "--level=2", "--htp"};
        std::vector<std::string> black_options = {"--opponent=" + pairing.first, "--seed=31"};
        std::vector<std::string> white_options = {"--opponent=" + pairing.second, "--seed=47"};
        black_options.insert(black_options.end(), common.begin(), common.end());
        white_options.insert(white_options.end(), common.begin(), common.end());
        engine_process black(black_options);
        engine_process white(white_options);
        for (int n : {3, 4, 6, 9}) {
            for (char first : {'B', 'W'}) {
                SCOPED_TRACE(pairing.first + " (black) against " + pairing.second + " (white), size " +
                             std::to_string(n) + ", " + (first == 'B' ? "black" : "white") + " first");
                game_result result;
                try {
                    play_game(black, white, n, first, &result, true);
                } catch (const std::exception &error) {
                    FAIL() << error.what();
                }
                if (HasFatalFailure())
                    return;
                games++;
                swaps += result.swapped;
                black_wins += result.winner == 'B';
            }
        }
        EXPECT_EQ(black.quit(), 0);
        EXPECT_EQ(white.quit(), 0);
    }
    std::printf("%d games with the swap rule: %d swaps, black won %d\n", games, swaps, black_wins);
    // falcon opens in the middle of a small board, a winning stone its
    // opponent takes over: swaps happen.
    EXPECT_GT(swaps, 0);
}

// The cells of a board of size n in the Hex programs' text.
bool is_cell_text(const std::string &text, int n) {
    int x = 0, y = 0;
    return read_their_cell(text, n, &x, &y);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A controller's Stop: "# interrupt" while a search runs that would think
// for an hour makes it answer its best move so far. The time from the
// interrupt to the answer is written to the log, not judged; an engine that
// never notices fails by the referee's limit on every answer.
TEST(Interrupt, StopsAGenmoveAndTheAnalysisUnderWay) {
    signal(SIGPIPE, SIG_IGN);
    engine_process engine({"--opponent=falcon", "--level=6", "--think=3600", "--threads=2", "--seed=3", "--htp"});
    ASSERT_EQ(engine.ask("boardsize 11"), "= \n\n");
    ASSERT_EQ(engine.ask("param solve_time 3600"), "= \n\n");
    for (const std::string command : {"genmove b", "falcon-candidates w", "falcon-variation w", "genmove w",
                                      "dfpn-solve-state b"}) {
        SCOPED_TRACE(command);
        engine.send(command);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto sent = std::chrono::steady_clock::now();
        engine.send("# interrupt");
        std::string answer;
        try {
            answer = engine.receive(command);
        } catch (const std::exception &error) {
            FAIL() << error.what();
        }
        std::printf("%s: answered %.3f s after the interrupt: %s", command.c_str(), seconds_since(sent),
                    answer.c_str());
        if (command.rfind("genmove", 0) == 0) {
            ASSERT_EQ(answer.substr(0, 2), "= ");
            EXPECT_TRUE(is_cell_text(answer.substr(2, answer.size() - 4), 11)) << answer;
        } else if (command.rfind("dfpn", 0) == 0) {
            // Half a second of solving proves nothing on an open board.
            EXPECT_EQ(answer, "? cannot prove a winner: interrupted\n\n");
        } else {
            ASSERT_EQ(answer.substr(0, 2), "= ");
            EXPECT_GT(answer.size(), 6u) << answer;
        }
    }
    // HexGui's second try after the refused solve answers at once with how
    // the solve ended, so that Stop stops it (its own hour would follow).
    EXPECT_EQ(engine.ask("gogui-gfx-analyze b"), "= no winner proven: interrupted\n\n");
    // The engine goes on as before: the stones of both genmoves are there.
    const std::string board = engine.ask("showboard");
    EXPECT_NE(board.find('X'), std::string::npos);
    EXPECT_NE(board.find('O'), std::string::npos);
    EXPECT_EQ(engine.ask("name"), "= hexgame\n\n");
    EXPECT_EQ(engine.quit(), 0);
}

// An interrupt sent together with the command (before the engine has read
// it) stops it too; one sent before a command leaves that command alone.
TEST(Interrupt, BelongsToTheCommandsSentBeforeIt) {
    signal(SIGPIPE, SIG_IGN);
    {
        engine_process engine({"--opponent=falcon", "--level=6", "--think=3600", "--seed=3", "--htp"});
        ASSERT_EQ(engine.ask("boardsize 9"), "= \n\n");
        const auto sent = std::chrono::steady_clock::now();
        engine.send("genmove b\n# interrupt");
        const std::string answer = engine.receive("genmove b");
        std::printf("genmove sent with its interrupt: answered in %.3f s: %s", seconds_since(sent), answer.c_str());
        EXPECT_TRUE(is_cell_text(answer.substr(2, answer.size() - 4), 9)) << answer;
    }
    // A budget of playouts and one seed: the same answer with and without a
    // stray interrupt before the command.
    engine_process plain({"--opponent=falcon", "--level=3", "--seed=9", "--htp"});
    engine_process stray({"--opponent=falcon", "--level=3", "--seed=9", "--htp"});
    for (engine_process *e : {&plain, &stray})
        ASSERT_EQ(e->ask("boardsize 7"), "= \n\n");
    stray.send("# interrupt");
    for (const std::string command : {"genmove b", "genmove w", "falcon-variation b"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(stray.ask(command), plain.ask(command));
    }
}

// The end of the input during a search: the search ends as it would have,
// the answer is written, and the engine ends with status 0.
TEST(Interrupt, EndOfInputLetsTheSearchFinish) {
    signal(SIGPIPE, SIG_IGN);
    engine_process engine({"--opponent=falcon", "--level=6", "--think=1", "--htp"});
    ASSERT_EQ(engine.ask("boardsize 8"), "= \n\n");
    engine.send("genmove w");
    EXPECT_EQ(engine.end_input_and_wait(), 0);
    const std::string answer = engine.receive("genmove w");
    ASSERT_EQ(answer.substr(0, 2), "= ");
    EXPECT_TRUE(is_cell_text(answer.substr(2, answer.size() - 4), 8)) << answer;
}

// Visits as the live display writes them, in at most four characters
// (950, 1.2k, 24k, 1.2M): their number, -1 for another text.
double compact_visits(const std::string &text) {
    if (text.empty() || text.size() > 4)
        return -1;
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return -1;
    const std::string unit(end);
    if (unit.empty())
        return number;
    if (unit == "k")
        return number * 1000;
    if (unit == "M")
        return number * 1000000;
    return -1;
}

// The live display: with it on, paragraphs in HexGui's form come before a
// genmove's answer, the last one without moves or labels (it clears
// HexGui's display); the answer itself is unchanged in form. Off (the
// default), nothing but the answer.
TEST(LiveDisplay, ParagraphsBeforeTheAnswerOnlyWhenAskedFor) {
    signal(SIGPIPE, SIG_IGN);
    engine_process shown({"--opponent=falcon", "--level=6", "--think=1", "--live-display", "--htp"});
    ASSERT_EQ(shown.ask("boardsize 9"), "= \n\n");
    ASSERT_EQ(shown.ask("play w e5"), "= \n\n");
    shown.send("genmove b");
    int displays = 0;
    std::string answer;
    std::string last_paragraph;
    for (;;) {
        answer = shown.receive("genmove b");
        if (answer.rfind("gogui-gfx:\n", 0) != 0)
            break;
        last_paragraph = answer;
        if (answer.rfind("gogui-gfx:\ndfpn ", 0) == 0)
            continue;  // the last one, checked below
        displays++;
        // gogui-gfx:, then "uct VAR B cell W cell ... INFLUENCE LABEL cell
        // visits ... TEXT playouts N" on one line.
        std::istringstream words(answer.substr(11));
        std::string word;
        words >> word;
        EXPECT_EQ(word, "uct");
        words >> word;
        EXPECT_EQ(word, "VAR");
        char expected = 'B';
        while (words >> word && word != "INFLUENCE") {
            EXPECT_EQ(word, std::string(1, expected)) << answer;
            words >> word;
            EXPECT_TRUE(is_cell_text(word, 9)) << answer;
            EXPECT_NE(word, "e5") << answer;
            expected = other(expected);
        }
        words >> word;
        EXPECT_EQ(word, "LABEL");
        double last_visits = -1;
        while (words >> word && word != "TEXT") {
            EXPECT_TRUE(is_cell_text(word, 9)) << answer;
            std::string label;
            words >> label;
            const double visits = compact_visits(label);
            EXPECT_GE(visits, 0) << "visits in at most four characters: " << answer;
            if (last_visits >= 0) {
                EXPECT_LE(visits, last_visits) << "the most visited first: " << answer;
            }
            last_visits = visits;
        }
        words >> word;
        EXPECT_EQ(word, "playouts");
        EXPECT_EQ(answer.substr(answer.size() - 2), "\n\n");
    }
    // The paragraph right before the answer clears the display: no moves,
    // no labels, the playouts.
    std::istringstream last(last_paragraph);
    std::string head, form, var, label, text, playouts;
    long count = -1;
    last >> head >> form >> var >> label >> text >> playouts >> count;
    EXPECT_EQ(head + " " + form + " " + var + " " + label + " " + text + " " + playouts,
              "gogui-gfx: dfpn VAR LABEL TEXT playouts")
        << last_paragraph;
    EXPECT_GE(count, 0) << last_paragraph;
    std::printf("%d live displays before the answer %s", displays, answer.c_str());
    EXPECT_GT(displays, 0);
    EXPECT_TRUE(is_cell_text(answer.substr(2, answer.size() - 4), 9)) << answer;

    engine_process plain({"--opponent=falcon", "--level=6", "--think=1", "--htp"});
    ASSERT_EQ(plain.ask("boardsize 9"), "= \n\n");
    const std::string move = plain.ask("genmove b");
    EXPECT_EQ(move.substr(0, 2), "= ") << move;
    EXPECT_TRUE(is_cell_text(move.substr(2, move.size() - 4), 9)) << move;
    // A new game: the tree kept from that search could settle white's answer
    // before the display's first 200 ms.
    ASSERT_EQ(plain.ask("clear_board"), "= \n\n");
    ASSERT_EQ(plain.ask("play b e5"), "= \n\n");
    // Switched on by param, as HexGui's parameter dialog does.
    ASSERT_EQ(plain.ask("param live_display 1"), "= \n\n");
    plain.send("genmove w");
    EXPECT_EQ(plain.receive("genmove w").rfind("gogui-gfx:\n", 0), 0u);
}

// falcon's analysis on a position of the referee's: the candidates are
// empty cells, with win rates in percent and visits, the most visited
// first; the variation lies on distinct empty cells.
TEST(Analysis, CandidatesAndVariationAreMovesOfThePosition) {
    signal(SIGPIPE, SIG_IGN);
    engine_process engine({"--opponent=falcon", "--level=3", "--seed=2", "--htp"});
    ASSERT_EQ(engine.ask("boardsize 6"), "= \n\n");
    const std::vector<std::string> stones = {"c3", "d4", "b5"};
    for (std::size_t i = 0; i < stones.size(); i++)
        ASSERT_EQ(engine.ask(std::string("play ") + (i % 2 == 0 ? "b " : "w ") + stones[i]), "= \n\n");
    // The win rates: whole percents; the visits: four characters at most,
    // the most visited first.
    const std::string rates = engine.ask("falcon-candidates w");
    ASSERT_EQ(rates.substr(0, 2), "= ");
    std::istringstream rate_pairs(rates.substr(2));
    std::string cell, label;
    std::vector<std::string> cells;
    while (rate_pairs >> cell >> label) {
        EXPECT_TRUE(is_cell_text(cell, 6)) << rates;
        for (const std::string &stone : stones)
            EXPECT_NE(cell, stone) << rates;
        unsigned percent = 1000;
        char rest = 0;
        EXPECT_EQ(std::sscanf(label.c_str(), "%u%c", &percent, &rest), 1) << label;
        EXPECT_LE(percent, 100u) << rates;
        cells.push_back(cell);
    }
    EXPECT_GT(cells.size(), 1u);
    const std::string visits = engine.ask("falcon-visits w");
    ASSERT_EQ(visits.substr(0, 2), "= ");
    std::istringstream visit_pairs(visits.substr(2));
    double previous = 1e18;
    int count = 0;
    while (visit_pairs >> cell >> label) {
        EXPECT_TRUE(is_cell_text(cell, 6)) << visits;
        EXPECT_LE(label.size(), 4u) << "a label fits a cell: " << visits;
        double number = 0;
        char unit = 0;
        const int items = std::sscanf(label.c_str(), "%lf%c", &number, &unit);
        ASSERT_GE(items, 1) << label;
        const double count_of = number * (items == 2 ? (unit == 'k' ? 1e3 : unit == 'M' ? 1e6 : 0) : 1);
        EXPECT_GT(count_of, 0) << label;
        EXPECT_LE(count_of, previous * 1.06) << "the most visited first: " << visits;  // rounding
        previous = count_of;
        count++;
    }
    EXPECT_GT(count, 1);
    const std::string variation = engine.ask("falcon-variation w");
    ASSERT_EQ(variation.substr(0, 2), "= ");
    std::istringstream moves(variation.substr(2));
    std::vector<std::string> seen = stones;
    int length = 0;
    while (moves >> cell) {
        EXPECT_TRUE(is_cell_text(cell, 6)) << variation;
        for (const std::string &taken : seen)
            EXPECT_NE(cell, taken) << variation;
        seen.push_back(cell);
        length++;
    }
    EXPECT_GT(length, 0);
    // The analysis placed nothing.
    EXPECT_EQ(engine.ask("undo"), "= \n\n");
    EXPECT_EQ(engine.ask("undo"), "= \n\n");
    EXPECT_EQ(engine.ask("undo"), "= \n\n");
    EXPECT_EQ(engine.ask("undo"), "? cannot undo\n\n");
}

}  // namespace
