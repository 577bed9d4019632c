// How long the game's heaviest work takes on the largest board: connection
// detection on a board built with the longest chain, and a whole scripted game
// played in-process. Each is timed twice in the same run: with the game's
// breadth-first detection ("bfs") and with the first detection, one sweep of
// the board per distance level ("sweep", tests/support/sweep_detection.cpp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "core/board.h"
#include "core/connection.h"
#include "core/turn_loop.h"
#include "tests/support/board_rules.h"
#include "tests/support/output_capture.h"
#include "falcon/board.h"
#include "falcon/search.h"
#include "tests/support/sweep_detection.h"

// The turn loop's calls of detect_connection come here: the link wraps the
// symbol (bench/CMakeLists.txt), and __real_ names the game's own detection.
// The names are the Itanium C++ ABI's for int detect_connection(int, int).
extern "C" int __real__Z17detect_connectionii(int side, int n);
static bool game_detects_with_sweep = false;  // which detection the whole games use
static long wrapped_calls = 0;                // shows that the wrapping took effect
extern "C" int __wrap__Z17detect_connectionii(int side, int n) {
    wrapped_calls++;
    if (game_detects_with_sweep)
        return sweep_detect_connection(side, n, distance_map);
    return __real__Z17detect_connectionii(side, n);
}

namespace {

// One detection, by the game's breadth-first pass or by the sweep. Both write
// their labels into distance_map.
int detect(bool sweep, int side, int n) {
    if (sweep)
        return sweep_detect_connection(side, n, distance_map);
    return __real__Z17detect_connectionii(side, n);
}

constexpr int N = MAX_SIZE;

using cell = std::pair<int, int>;  // (row, column)

// The serpentine of the largest board (tests/support/board_rules.h): side 1
// enters at (1, 1) from the left edge and snakes through rows 1, 3, .., 25,
// reaching the goal edge only at its very end, (25, 26). Its cells in order
// from the home edge.
std::vector<cell> snake_cells() { return serpentine_cells(N); }

// Every other playing cell: the walls of side 2, row after row.
std::vector<cell> wall_cells(const std::vector<cell> &snake) {
    std::vector<std::vector<bool>> in_snake(N + 1, std::vector<bool>(N + 1, false));
    for (const cell &x : snake)
        in_snake[x.first][x.second] = true;
    std::vector<cell> walls;
    for (int r = 1; r <= N; r++)
        for (int c = 1; c <= N; c++)
            if (!in_snake[r][c])
                walls.push_back({r, c});
    return walls;
}

// The full board: the snake of side 1 in side 2's walls. Every stone of the
// snake is one sweep further from the home edge than the one before it, give
// or take the two cells beside each turn.
void build_serpentine() {
    setup_board(N, board);
    const std::vector<cell> snake = snake_cells();
    for (const cell &x : wall_cells(snake))
        board[x.first][x.second] = 2;
    for (const cell &x : snake)
        board[x.first][x.second] = 1;
}

// The largest label on a playing cell.
int largest_stone_label() {
    int largest = 0;
    for (int r = 1; r <= N; r++)
        for (int c = 1; c <= N; c++)
            if (distance_map[r][c] > largest)
                largest = distance_map[r][c];
    return largest;
}

void BM_DetectSerpentine(benchmark::State &state, bool sweep) {
    build_serpentine();
    int result = 0;
    for (auto _ : state) {
        result = detect(sweep, 1, N);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    if (result != 1)
        state.SkipWithError("the serpentine does not join side 1's edges");
    // The goal cell (N - 1, N + 1) carries one more than the stones of the
    // shortest chain; the sweep makes one sweep more than the largest label.
    state.counters["chain_stones"] = distance_map[N - 1][N + 1] - 1;
    state.counters["sweeps"] = largest_stone_label() + 1;
}
BENCHMARK_CAPTURE(BM_DetectSerpentine, bfs, false);
BENCHMARK_CAPTURE(BM_DetectSerpentine, sweep, true);

void BM_DetectEmptyBoard(benchmark::State &state, bool sweep) {
    setup_board(N, board);
    for (auto _ : state) {
        int result = detect(sweep, 1, N);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_DetectEmptyBoard, bfs, false);
BENCHMARK_CAPTURE(BM_DetectEmptyBoard, sweep, true);

// --- A whole game ---------------------------------------------------------------

// Seat 0 lays the snake from the home edge on, so every detection of side 1
// labels the whole chain so far; seat 1 fills the walls row after row and
// never joins its edges. Seat 0 wins with the snake's last stone.
std::vector<cell> scripts[SEATS];
std::size_t script_pos[SEATS];

template <int Seat>
int scripted_move(int side, int, int) {
    if (script_pos[Seat] >= scripts[Seat].size())
        return 0;
    const cell &x = scripts[Seat][script_pos[Seat]++];
    return put_stone(side, x.second, x.first);
}

void BM_ScriptedGame(benchmark::State &state, bool sweep) {
    scripts[0] = snake_cells();
    scripts[1] = wall_cells(scripts[0]);
    const move_function saved[SEATS] = {seat_moves[0], seat_moves[1]};
    seat_moves[0] = scripted_move<0>;
    seat_moves[1] = scripted_move<1>;
    board_size = N;
    game_detects_with_sweep = sweep;

    // The game's pictures and message go nowhere.
    discard_standard_output();

    wrapped_calls = 0;
    for (auto _ : state) {
        setup_board(N, board);
        script_pos[0] = script_pos[1] = 0;
        benchmark::DoNotOptimize(play_game(0));
    }

    collect_standard_output();
    seat_moves[0] = saved[0];
    seat_moves[1] = saved[1];
    game_detects_with_sweep = false;

    if (script_pos[0] != scripts[0].size() || script_pos[1] + 1 != scripts[0].size())
        state.SkipWithError("the game did not end with the snake's last stone");
    if (wrapped_calls == 0)
        state.SkipWithError("the game's detection was not wrapped");
    state.counters["moves"] = static_cast<double>(script_pos[0] + script_pos[1]);
}
BENCHMARK_CAPTURE(BM_ScriptedGame, bfs, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScriptedGame, sweep, true)->Unit(benchmark::kMillisecond);

// The tree search player's playouts: one random playout with bridge replies
// from the empty board of size N (the board copied first, as each playout of
// the search does), on one core.
void BM_FalconPlayout(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    static fast_board empty_board;
    static fast_board b;
    static empty_cells empty_list;
    static empty_cells e;
    fast_setup(&empty_board, n);
    empty_cells_of(&empty_board, &empty_list);
    std::uint64_t rng = rng_seeded(1);
    long side1_wins = 0;
    for (auto _ : state) {
        b = empty_board;
        e = empty_list;
        side1_wins += fast_playout(&b, &e, 1, -1, 1, &rng) == 1;
    }
    state.counters["playouts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["side1_share"] = static_cast<double>(side1_wins) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FalconPlayout)->Arg(11)->Arg(26);

// The whole search from the empty board of size N, a fixed budget of
// playouts, with T threads (a tree each): tree descent, expansion, playout,
// RAVE and proofs. Measured in wall time, so that the threads count.
void BM_FalconSearch(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const long budget = state.range(1);
    static fast_board b;
    fast_setup(&b, n);
    search_limits limits{};
    limits.playouts = budget;
    limits.threads = static_cast<int>(state.range(2));
    limits.seed = 3;
    long playouts = 0;
    for (auto _ : state) {
        const search_result r = run_search(&falcon_config.search, &b, 1, -1, limits);
        playouts += r.playouts;
    }
    state.counters["playouts/s"] = benchmark::Counter(static_cast<double>(playouts), benchmark::Counter::kIsRate);
    state.counters["nodes"] = search_arena_used;
}
BENCHMARK(BM_FalconSearch)
    ->Args({11, 20000, 1})
    ->Args({11, 20000, 2})
    ->Args({26, 5000, 1})
    ->Args({26, 5000, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
