// Matches between two engines: the referee here starts two `hexgame --htp`
// processes, one for each colour, and plays whole games between every pair
// of the roster's players, on several sizes, with either colour first. It
// keeps its own board, checks every move there, finds the winner itself and
// requires both engines to agree with it (final_score, showboard).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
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
        const std::string line = command + "\n";
        if (write(process_.input, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("cannot send \"" + command + "\"");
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
    int moves = 0;
};

char other(char colour) { return colour == 'B' ? 'W' : 'B'; }

// Plays one game of size n between two engines, first colour to move first,
// with every check on the way. Fails the test (and returns) on the first
// fault.
void play_game(engine_process &black, engine_process &white, int n, char first,
               game_result *result) {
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

}  // namespace
