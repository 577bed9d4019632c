// Matches that measure the tree search player "falcon", played in-process on
// the game's board with the game's detection. Not a test: run by hand
// (doc/falcon.md lists the runs and their figures). Every game is seeded, so a run
// is repeatable with one thread and levels below the top.
//
// Any mode takes network=1 (every falcon of the run searches with its
// network on the clock) or netvisits=N (with its network at N visits a
// move, at every level).
//
//   falcon_match weak [level=N] [threads=N] [from=3] [to=26]
//       falcon against kestrel and random on every size, either colour,
//       either side first; the longest move.
//   falcon_match first [from=3] [to=6]
//       falcon (default level) moving first from the empty board against
//       every player of the ladder, as either colour.
//   falcon_match ladder [size=9] [games=20] [from=2] [to=6] [openings=0] [threads=1]
//       each level against the level below it, colours and first move
//       alternating; with openings=1, side 1's first stone drawn for each
//       pair of games and each level playing each colour; threads=0 gives
//       both levels the game's default threads. The upper level's mean
//       playouts per move are shown.
//   falcon_match uct [size=9] [playouts=2000] [rave=1] [solver=1] [wins=1] [bridges=1]
//       falcon against the plain UCT search at the same playouts: every
//       opening cell played once with each colour. With a knowledge switched
//       off (=0), falcon without it.
//   falcon_match steps [size=9] [playouts=2000] [games=100] [level=1] [think=MS] [fullkvisits=400]
//                      [fullpatterns=1] [fullprior=100] [first=0]
//                      [rave=..] [knowledge=..] [kvisits=..] [patterns=..] [prior=..]...
//       full falcon against falcon with the switches given, colours and first
//       move alternating, random first stones.
//   falcon_match perfect [n4=2000] [n5=1000] [level=N]
//       every won position of 3 x 3 and random won positions of 4 x 4 and
//       5 x 5 against the exhaustive solver: moves that keep the win.
//   falcon_match tune [size=9] [ms=300] [stride=1] [a.explore=0.01] [a.rave=600]
//                     [a.base=2] [a.step=48] [a.early=1] [b.... the same]
//       falcon A against falcon B at equal time per move (level 6, one
//       thread, no tree kept, since both share one arena), each with its own
//       search constants: every opening cell (or every stride-th) once with
//       each colour. The score of A, its Elo and the 95 % interval.
//   falcon_match timing [from=3] [to=26] [step=1]
//       the top level against random on each size, default threads: the
//       longest move against its limit.
//   falcon_match signature [verbose=1] [check=FILE]
//       the search signature (bench/search_signature.h); with check, compared
//       with the committed value.
//   falcon_match solve [size=7] [nodes=0] [ms=0] [table=22] [clear=0] [known=FILE] [cells=a1,b2,..]
//                      [vc=1] [mustplay=1] [fill=1] [captured=1] [ordering=0] [initial=1] [proofcut=1]
//                      [eps=0.25] [emptypairs=2] [vcwork=0] [vcfulls=8] [vcsemis=24] [ordepth=2]
//                      [widedead=1] [vulnerable=1] [dominated=1] [skiphopeless=1]
//       the solver (falcon/solver.h) on every first move of black (side 2,
//       top to bottom; cells as the protocol names them), white to move:
//       each answer against tests/data/openings-NxN.json where it has one
//       (known= another file), its nodes and time, the totals and nodes per
//       second. nodes and ms bound each opening; table is the log2 of the
//       table's entries, kept from opening to opening unless clear=1; a
//       knowledge switch at 0 turns it off, ordering=1 orders by resistance.
//   falcon_match tactics [size=7] [count=30] [stones=14] [ms=1400] [share=0.3] [budget=2000000] [most=3] [seed=1]
//       positions with few winning moves: random positions of about stones
//       stones (counts at most one apart, no chain; the side with fewer, or
//       black when even, to move) that the solver proves won for the side
//       to move with at most most winning moves, every move decided within
//       budget nodes; on each, falcon's move at the top level on one thread
//       with ms a move and the solver's share of it (share=0: the tree
//       alone): how often it is a winning one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/plain_uct.h"
#include "bench/search_signature.h"
#include "core/board.h"
#include "core/connection.h"
#include "core/options.h"
#include "players/falcon.h"
#include "falcon/search.h"
#include "falcon/solver.h"
#include "players/lane_walk.h"
#include "players/random_player.h"
#include "players/roster.h"
#include "platform/threads.h"
#include "console/terminal.h"
#include "platform/clock.h"
#include "tests/support/hex_solver.h"

namespace {

constexpr int WHITE = 1;  // the protocol's white: side 1, left to right
constexpr int BLACK = 2;  // its black: side 2, top to bottom
constexpr int CELL_NAME = 16;

struct contender {
    std::string name;
    move_function move;
    int level;       // falcon's level
    long playouts;   // falcon's override or the UCT's budget; 0 none
    int threads;     // falcon's threads; 0 default
    int knobs[8];    // falcon's switches: wins, solver, rave, bridges, knowledge, its visits,
                     // pattern priors, their weight in hundredths
};

contender falcon_at(int level, int threads = 1) {
    return contender{"falcon" + std::to_string(level), falcon_move, level, 0, threads, {1, 1, 1, 1, 1, 400, 1, 100}};
}
contender kestrel() { return contender{"kestrel", kestrel_move, 0, 0, 0, {1, 1, 1, 1, 1, 400, 1, 100}}; }
contender random_player() { return contender{"random", random_move, 0, 0, 0, {1, 1, 1, 1, 1, 400, 1, 100}}; }
contender uct(long playouts) { return contender{"uct", uct_move, 0, playouts, 0, {1, 1, 1, 1, 1, 400, 1, 100}}; }

struct game_result {
    int winner = 0;        // side, 0 when a seat gave up... the other side
    int moves = 0;
    double longest_ms = 0; // falcon's longest move
    int longest_limit = 0; // its limit
    long playouts[3] = {0, 0, 0};  // falcon's playouts by side
    int searches[3] = {0, 0, 0};   // falcon's moves by side
};

// The settings every falcon of a run starts each move from (a run's think
// time, say); a contender's own fields go on top of them.
falcon_settings match_base{};

void prepare(const contender &c) {
    if (c.move == falcon_move) {
        falcon_config = match_base;
        falcon_config.level = c.level;
        falcon_config.threads = c.threads;
        falcon_config.playouts_override = c.playouts;
        falcon_config.search.use_wins = c.knobs[0];
        falcon_config.search.use_solver = c.knobs[1];
        falcon_config.search.use_rave = c.knobs[2];
        falcon_config.search.use_bridges = c.knobs[3];
        falcon_config.search.use_knowledge = c.knobs[4];
        falcon_config.search.knowledge_visits = static_cast<unsigned>(c.knobs[5]);
        falcon_config.search.use_patterns = c.knobs[6];
        falcon_config.search.prior_weight = c.knobs[7] / 100.0;
    } else if (c.move == uct_move) {
        uct_playouts = c.playouts;
    }
}

// One game on size n: by_side[s] plays side s; first_side moves first;
// opening, when >= 0, is a stone (row * 100 + column) of first_side placed
// before the game as its first move.
game_result play(int n, const contender *by_side[3], int first_side, unsigned seed, int opening = -1) {
    board_size = n;
    setup_board(n, board);
    players_seed_given = 1;
    players_seed = seed;
    uct_rng = rng_seeded(seed) | 1;
    reset_computer_players();
    game_result result;
    int side = first_side;
    int last_col = 0;
    int last_row = 0;
    if (opening >= 0) {
        put_stone(side, opening % 100, opening / 100);
        last_col = opening % 100;
        last_row = opening / 100;
        result.moves++;
        side = 3 - side;
    }
    for (;;) {
        const contender &c = *by_side[side];
        prepare(c);
        const double start = monotonic_ms();
        const int placed = c.move(side, last_col, last_row);
        const double took = monotonic_ms() - start;
        if (c.move == falcon_move) {
            result.playouts[side] += falcon_last_search.playouts;
            result.searches[side]++;
            if (took > result.longest_ms) {
                result.longest_ms = took;
                result.longest_limit = settings_think_ms(&falcon_config);
            }
        }
        if (!placed) {
            result.winner = 3 - side;
            return result;
        }
        result.moves++;
        last_col = ::last_col;
        last_row = ::last_row;
        if (detect_connection(side, n)) {
            result.winner = side;
            return result;
        }
        side = 3 - side;
    }
}

int arg_int(int argc, char **argv, const char *name, int fallback) {
    const std::size_t length = std::strlen(name);
    for (int i = 2; i < argc; i++)
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return std::atoi(argv[i] + length + 1);
    return fallback;
}

void read_knobs(int argc, char **argv, int *knobs) {
    knobs[0] = arg_int(argc, argv, "wins", 1);
    knobs[1] = arg_int(argc, argv, "solver", 1);
    knobs[2] = arg_int(argc, argv, "rave", 1);
    knobs[3] = arg_int(argc, argv, "bridges", 1);
    knobs[4] = arg_int(argc, argv, "knowledge", 1);
    knobs[5] = arg_int(argc, argv, "kvisits", 400);
    knobs[6] = arg_int(argc, argv, "patterns", 1);
    knobs[7] = arg_int(argc, argv, "prior", 100);
}

int run_weak(int argc, char **argv) {
    const int level = arg_int(argc, argv, "level", FALCON_DEFAULT_LEVEL);
    const int threads = arg_int(argc, argv, "threads", 1);
    const int from = arg_int(argc, argv, "from", 3);
    const int to = arg_int(argc, argv, "to", 26);
    const contender f = falcon_at(level, threads);
    const contender others[2] = {kestrel(), random_player()};
    int games = 0;
    int won = 0;
    double longest = 0;
    for (int n = from; n <= to; n++)
        for (const contender &o : others)
            for (int fside = 1; fside <= 2; fside++)
                for (int falcon_first = 0; falcon_first <= 1; falcon_first++) {
                    const contender *by_side[3] = {nullptr, nullptr, nullptr};
                    by_side[fside] = &f;
                    by_side[3 - fside] = &o;
                    const int first = falcon_first ? fside : 3 - fside;
                    const game_result r = play(n, by_side, first, static_cast<unsigned>(1000 + games));
                    games++;
                    won += r.winner == fside;
                    longest = std::max(longest, r.longest_ms);
                    std::printf("size %2d vs %-7s falcon side %d %s: %s in %d moves, longest move %.0f ms\n", n,
                                o.name.c_str(), fside, falcon_first ? "first " : "second",
                                r.winner == fside ? "won " : "LOST", r.moves, r.longest_ms);
                    std::fflush(stdout);
                }
    std::printf("weak: falcon level %d threads %d won %d of %d; longest move %.0f ms\n", level, threads, won, games,
                longest);
    return won == games ? 0 : 1;
}

int run_first(int argc, char **argv) {
    const int from = arg_int(argc, argv, "from", 3);
    const int to = arg_int(argc, argv, "to", 6);
    const contender f = falcon_at(FALCON_DEFAULT_LEVEL, arg_int(argc, argv, "threads", 1));
    std::vector<contender> ladder;
    for (int level = 1; level <= MAX_LEVEL; level++)
        ladder.push_back(falcon_at(level, arg_int(argc, argv, "threads", 1)));
    ladder.push_back(kestrel());
    ladder.push_back(random_player());
    int games = 0;
    int won = 0;
    for (int n = from; n <= to; n++)
        for (const contender &o : ladder)
            for (int fside = 1; fside <= 2; fside++) {
                const contender *by_side[3] = {nullptr, nullptr, nullptr};
                by_side[fside] = &f;
                by_side[3 - fside] = &o;
                const game_result r = play(n, by_side, fside, static_cast<unsigned>(2000 + games));
                games++;
                won += r.winner == fside;
                std::printf("size %d falcon%d (side %d, first) vs %-8s: %s in %d moves\n", n, FALCON_DEFAULT_LEVEL,
                            fside, o.name.c_str(), r.winner == fside ? "won " : "LOST", r.moves);
                std::fflush(stdout);
            }
    std::printf("first: falcon level %d moving first won %d of %d\n", FALCON_DEFAULT_LEVEL, won, games);
    return won == games ? 0 : 1;
}

int run_ladder(int argc, char **argv) {
    const int n = arg_int(argc, argv, "size", 9);
    const int games = arg_int(argc, argv, "games", 20);
    const int from = arg_int(argc, argv, "from", 2);
    const int to = arg_int(argc, argv, "to", MAX_LEVEL);
    // openings=1: side 1's first stone on a cell drawn for each pair of
    // games, each level playing each colour after it; the first mover's
    // advantage then decides less.
    const int openings = arg_int(argc, argv, "openings", 0);
    const int threads = arg_int(argc, argv, "threads", 1);
    for (int level = from; level <= to; level++) {
        const contender upper = falcon_at(level, threads);
        const contender lower = falcon_at(level - 1, threads);
        long upper_playouts = 0;
        int upper_searches = 0;
        int won = 0;
        int won_first = 0;
        int games_first = 0;
        for (int g = 0; g < games; g++) {
            const int uside = 1 + g % 2;
            const int first = openings ? 1 : 1 + (g / 2) % 2;
            const contender *by_side[3] = {nullptr, nullptr, nullptr};
            by_side[uside] = &upper;
            by_side[3 - uside] = &lower;
            const int cell = static_cast<int>((g / 2 * 7919 + 13) % (n * n));
            const int opening = openings ? (cell / n + 1) * 100 + cell % n + 1 : -1;
            const game_result r = play(n, by_side, first, static_cast<unsigned>(3000 + g), opening);
            won += r.winner == uside;
            upper_playouts += r.playouts[uside];
            upper_searches += r.searches[uside];
            if (first == uside) {
                games_first++;
                won_first += r.winner == uside;
            }
        }
        std::printf("ladder size %d%s: level %d beat level %d in %d of %d games (%d of %d moving first); "
                    "level %d: %ld playouts a move\n",
                    n, openings ? " with drawn openings" : "", level, level - 1, won, games, won_first, games_first,
                    level, upper_searches ? upper_playouts / upper_searches : 0L);
        std::fflush(stdout);
    }
    return 0;
}

int run_uct(int argc, char **argv) {
    const int n = arg_int(argc, argv, "size", 9);
    const long playouts = arg_int(argc, argv, "playouts", 2000);
    contender f = falcon_at(1);
    f.playouts = playouts;
    read_knobs(argc, argv, f.knobs);
    const contender u = uct(playouts);
    int games = 0;
    int won = 0;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++)
            for (int fside = 1; fside <= 2; fside++) {
                // Side 1 opens at (row, col); falcon plays each colour once.
                const contender *by_side[3] = {nullptr, nullptr, nullptr};
                by_side[fside] = &f;
                by_side[3 - fside] = &u;
                const game_result r = play(n, by_side, 1, static_cast<unsigned>(4000 + games), row * 100 + col);
                games++;
                won += r.winner == fside;
            }
    std::printf("uct size %d playouts %ld knobs wins=%d solver=%d rave=%d bridges=%d: falcon won %d of %d (%.1f %%)\n",
                n, playouts, f.knobs[0], f.knobs[1], f.knobs[2], f.knobs[3], won, games, 100.0 * won / games);
    return 0;
}

int run_steps(int argc, char **argv) {
    const int n = arg_int(argc, argv, "size", 9);
    const long playouts = arg_int(argc, argv, "playouts", 2000);
    const int games = arg_int(argc, argv, "games", 100);
    // With level=6 and playouts=0 both sides search to the same clock
    // (think=MS a move), one thread each.
    contender full = falcon_at(arg_int(argc, argv, "level", 1), 1);
    full.playouts = playouts;
    match_base.think_ms = arg_int(argc, argv, "think", 0);
    full.knobs[5] = arg_int(argc, argv, "fullkvisits", 400);
    full.knobs[6] = arg_int(argc, argv, "fullpatterns", 1);
    full.knobs[7] = arg_int(argc, argv, "fullprior", 100);
    contender less = full;
    read_knobs(argc, argv, less.knobs);
    long moves[2] = {0, 0};
    long spent[2] = {0, 0};
    std::mt19937 gen(99);
    int won = 0;
    const int first_game = arg_int(argc, argv, "first", 0);  // runs in parallel take parts of one schedule
    for (int g = first_game; g < first_game + games; g++) {
        const int fside = 1 + g % 2;
        const contender *by_side[3] = {nullptr, nullptr, nullptr};
        by_side[fside] = &full;
        by_side[3 - fside] = &less;
        // A random first stone of side 1 on each pair of games.
        const int cell = static_cast<int>((g / 2 * 7919) % (n * n));
        const game_result r = play(n, by_side, 1, static_cast<unsigned>(5000 + g), (cell / n + 1) * 100 + cell % n + 1);
        won += r.winner == fside;
        moves[0] += r.searches[fside];
        spent[0] += r.playouts[fside];
        moves[1] += r.searches[3 - fside];
        spent[1] += r.playouts[3 - fside];
    }
    std::printf("steps size %d playouts %ld: full falcon won %d of %d against wins=%d solver=%d rave=%d bridges=%d "
                "knowledge=%d kvisits=%d patterns=%d prior=%d (full: patterns=%d prior=%d); playouts a move %ld against %ld\n",
                n, playouts, won, games, less.knobs[0], less.knobs[1], less.knobs[2], less.knobs[3], less.knobs[4],
                less.knobs[5], less.knobs[6], less.knobs[7], full.knobs[6], full.knobs[7], moves[0] ? spent[0] / moves[0] : 0, moves[1] ? spent[1] / moves[1] : 0);
    return 0;
}

// Falcon's move on a solver position; the cell as the solver numbers it.
int falcon_cell(const solver_position &p, int to_move, int level, unsigned seed) {
    board_size = p.n;
    setup_board(p.n, board);
    for (int i = 0; i < p.n * p.n; i++)
        board[i / p.n + 1][i % p.n + 1] = p.cells[i];
    falcon_config.level = level;
    falcon_config.threads = 1;
    players_seed_given = 1;
    players_seed = seed;
    reset_falcon();
    if (!falcon_move(to_move, 0, 0))
        return -1;
    return (::last_row - 1) * p.n + (::last_col - 1);
}

// Checks one position: 1 when falcon kept the win, 0 when it lost it, -1
// when the side to move cannot win (not counted).
int keeps_win(const solver_position &p, int to_move, int level, unsigned seed) {
    if (!solver_side_wins(p, to_move))
        return -1;
    const std::vector<int> good = solver_winning_moves(p, to_move);
    const int cell = falcon_cell(p, to_move, level, seed);
    return std::find(good.begin(), good.end(), cell) != good.end() ? 1 : 0;
}

int run_perfect(int argc, char **argv) {
    const int level = arg_int(argc, argv, "level", FALCON_DEFAULT_LEVEL);
    const int wanted[6] = {0, 0, 0, 0, arg_int(argc, argv, "n4", 2000), arg_int(argc, argv, "n5", 1000)};
    // 5 x 5 positions with fewer stones take the solver too long.
    const int least_stones5 = arg_int(argc, argv, "least5", 10);
    int failures = 0;
    // 3 x 3: every position with stone counts one apart and no chain.
    {
        int checked = 0;
        int kept = 0;
        for (int code = 0; code < 19683; code++) {
            solver_position p;
            p.n = 3;
            int rest = code;
            int count[3] = {0, 0, 0};
            for (int i = 0; i < 9; i++) {
                p.cells.push_back(rest % 3);
                count[rest % 3]++;
                rest /= 3;
            }
            if (count[0] == 0 || std::abs(count[1] - count[2]) > 1 || solver_connected(p, 1) ||
                solver_connected(p, 2))
                continue;
            for (int to_move = 1; to_move <= 2; to_move++) {
                if (count[to_move] > count[3 - to_move])
                    continue;
                const int k = keeps_win(p, to_move, level, static_cast<unsigned>(code));
                if (k < 0)
                    continue;
                checked++;
                kept += k;
            }
        }
        std::printf("perfect 3x3: kept the win in %d of %d won positions\n", kept, checked);
        failures += checked - kept;
    }
    for (int n = 4; n <= 5; n++) {
        std::mt19937 gen(static_cast<unsigned>(n * 1000));
        int checked = 0;
        int kept = 0;
        while (checked < wanted[n]) {
            solver_position p;
            p.n = n;
            p.cells.assign(static_cast<std::size_t>(n * n), 0);
            const int least = n == 5 ? least_stones5 : 0;
            const int stones = least + static_cast<int>(gen() % static_cast<unsigned>(n * n - 1 - least));
            std::vector<int> order(static_cast<std::size_t>(n * n));
            for (int i = 0; i < n * n; i++)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), gen);
            const int first = 1 + static_cast<int>(gen() % 2);
            for (int i = 0; i < stones; i++)
                p.cells[order[i]] = i % 2 == 0 ? first : 3 - first;
            if (solver_connected(p, 1) || solver_connected(p, 2))
                continue;
            const int to_move = stones % 2 == 0 ? first : 3 - first;
            const int k = keeps_win(p, to_move, level, static_cast<unsigned>(checked));
            if (k < 0)
                continue;
            checked++;
            kept += k;
        }
        std::printf("perfect %dx%d: kept the win in %d of %d random won positions\n", n, n, kept, checked);
        std::fflush(stdout);
        failures += checked - kept;
        solver_forget();
    }
    return failures == 0 ? 0 : 1;
}

int run_timing(int argc, char **argv) {
    const int from = arg_int(argc, argv, "from", 3);
    const int to = arg_int(argc, argv, "to", 26);
    const int step = arg_int(argc, argv, "step", 1);
    const contender f = falcon_at(MAX_LEVEL, arg_int(argc, argv, "threads", 0));
    const contender r = random_player();
    double worst_over = -1e9;
    int moves = 0;
    for (int n = from; n <= to; n += step) {
        const contender *by_side[3] = {nullptr, &f, &r};
        const game_result g = play(n, by_side, 1, static_cast<unsigned>(6000 + n));
        moves += (g.moves + 1) / 2;
        worst_over = std::max(worst_over, g.longest_ms - g.longest_limit);
        std::printf("timing size %2d: %d moves, longest falcon move %.1f ms (limit %d ms)\n", n, g.moves,
                    g.longest_ms, g.longest_limit);
        std::fflush(stdout);
    }
    std::printf("timing: the longest move was %.1f ms over its limit (%d falcon moves)\n", worst_over, moves);
    return 0;
}

}  // namespace

double arg_double(int argc, char **argv, const char *name, double fallback) {
    const std::size_t length = std::strlen(name);
    for (int i = 2; i < argc; i++)
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return std::atof(argv[i] + length + 1);
    return fallback;
}

// The search constants of one side of a tuning match.
struct search_constants {
    double explore;
    double rave;
    int base;
    int step;
    int early;
};
search_constants tune_sides[3];  // by side, while a tuning game runs
int tune_which[3];               // 0 for A, 1 for B, by side

int tuned_falcon_move(int side, int last_col, int last_row) {
    const search_constants &k = tune_sides[side];
    // Level 6 on one thread, as the run says (the contender's fields are
    // not applied by prepare, whose falcon is the plain move function).
    falcon_config = match_base;
    falcon_config.level = MAX_LEVEL;
    falcon_config.threads = 1;
    falcon_config.search.exploration = k.explore;
    falcon_config.search.rave_equivalence = k.rave;
    falcon_config.search.expansion_base = k.base;
    falcon_config.search.expansion_step = k.step;
    falcon_config.search.use_early_stop = k.early;
    return falcon_move(side, last_col, last_row);
}

search_constants read_constants(int argc, char **argv, const char *prefix) {
    const std::string p(prefix);
    return search_constants{arg_double(argc, argv, (p + "explore").c_str(), 0.01),
                            arg_double(argc, argv, (p + "rave").c_str(), 600),
                            arg_int(argc, argv, (p + "base").c_str(), 2),
                            arg_int(argc, argv, (p + "step").c_str(), 48),
                            arg_int(argc, argv, (p + "early").c_str(), 1)};
}

int run_tune(int argc, char **argv) {
    const int n = arg_int(argc, argv, "size", 9);
    const int ms = arg_int(argc, argv, "ms", 300);
    const int stride = std::max(1, arg_int(argc, argv, "stride", 1));
    const search_constants ab[2] = {read_constants(argc, argv, "a."), read_constants(argc, argv, "b.")};
    contender f = falcon_at(MAX_LEVEL, 1);
    f.move = tuned_falcon_move;
    const contender *by_side[3] = {nullptr, &f, &f};
    double score = 0;
    int games = 0;
    for (int cell = 0; cell < n * n; cell += stride)
        for (int a_side = 1; a_side <= 2; a_side++) {
            tune_sides[a_side] = ab[0];
            tune_sides[3 - a_side] = ab[1];
            match_base.think_ms = ms;
            match_base.keep_tree = 0;
            const int opening = (cell / n + 1) * 100 + cell % n + 1;
            const game_result r = play(n, by_side, 1, static_cast<unsigned>(7000 + games), opening);
            games++;
            score += r.winner == a_side;
            std::printf("opening %c%d A side %d: %s in %d moves\n", 'a' + cell % n, cell / n + 1, a_side,
                        r.winner == a_side ? "A won" : "B won", r.moves);
        }
    const double w = score / games;
    const double se = std::sqrt(w * (1 - w) / games);
    auto elo = [](double p) {
        p = std::min(std::max(p, 1e-6), 1 - 1e-6);
        return 400 * std::log10(p / (1 - p));
    };
    std::printf("tune: A won %.0f of %d (%.1f %%), Elo %+.0f [%+.0f, %+.0f]\n", score, games, 100 * w, elo(w),
                elo(w - 1.96 * se), elo(w + 1.96 * se));
    return 0;
}

// The known value ("white", "black" or null) of a cell's opening in a file
// of tests/data/openings-NxN.json's form: 1 white, 2 black, 0 unknown.
int known_value(const std::string &text, const char *cell) {
    const std::string key = std::string("\"") + cell + "\"";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return 0;
    const std::size_t value = text.find_first_not_of(" :\t\n", at + key.size());
    if (value == std::string::npos)
        return 0;
    if (text.compare(value, 7, "\"white\"") == 0)
        return WHITE;
    if (text.compare(value, 7, "\"black\"") == 0)
        return BLACK;
    return 0;
}

int run_solve(int argc, char **argv) {
    const int n = arg_int(argc, argv, "size", 7);
    const long nodes = arg_int(argc, argv, "nodes", 0);
    const long ms = arg_int(argc, argv, "ms", 0);
    const int table_log = arg_int(argc, argv, "table", 22);
    const int clear = arg_int(argc, argv, "clear", 0);
    solver_settings set = falcon_config.solver;
    set.table_entries = 1L << table_log;
    set.use_vc = arg_int(argc, argv, "vc", 1);
    set.use_must_play = arg_int(argc, argv, "mustplay", 1);
    set.use_fill = arg_int(argc, argv, "fill", 1);
    set.fill_captured = arg_int(argc, argv, "captured", 1);
    set.fill_wide_dead = arg_int(argc, argv, "widedead", set.fill_wide_dead);
    set.prune_vulnerable = arg_int(argc, argv, "vulnerable", set.prune_vulnerable);
    set.prune_dominated = arg_int(argc, argv, "dominated", set.prune_dominated);
    set.use_ordering = arg_int(argc, argv, "ordering", set.use_ordering);
    set.use_initial = arg_int(argc, argv, "initial", 1);
    set.use_proof_cut = arg_int(argc, argv, "proofcut", 1);
    set.skip_hopeless_vc = arg_int(argc, argv, "skiphopeless", set.skip_hopeless_vc);
    set.vc_empty_pairs = arg_int(argc, argv, "emptypairs", set.vc_empty_pairs);
    set.vc_work = arg_int(argc, argv, "vcwork", 0);
    set.vc_fulls = arg_int(argc, argv, "vcfulls", set.vc_fulls);
    set.vc_semis = arg_int(argc, argv, "vcsemis", set.vc_semis);
    set.vc_or_depth = arg_int(argc, argv, "ordepth", set.vc_or_depth);
    set.order_near_last = arg_int(argc, argv, "nearlast", set.order_near_last);
    std::string cells;
    std::string known_file = "tests/data/openings-" + std::to_string(n) + "x" + std::to_string(n) + ".json";
    for (int i = 2; i < argc; i++) {
        if (std::strncmp(argv[i], "eps=", 4) == 0)
            set.epsilon = std::atof(argv[i] + 4);
        if (std::strncmp(argv[i], "known=", 6) == 0)
            known_file = argv[i] + 6;
        if (std::strncmp(argv[i], "cells=", 6) == 0)
            cells = std::string(",") + (argv[i] + 6) + ",";
    }
    std::string known;
    if (FILE *f = std::fopen(known_file.c_str(), "r")) {
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            known.append(chunk, got);
        std::fclose(f);
    } else {
        std::printf("no known values (%s)\n", known_file.c_str());
    }
    // Allocated once, before any solve.
    static solver_state state;
    std::vector<solver_entry> table(static_cast<std::size_t>(set.table_entries));
    solver_init(&state, table.data(), static_cast<long>(table.size()), &set);
    std::printf("solve %dx%d: table %ld entries, epsilon %.2f, vc %d mustplay %d fill %d captured %d widedead %d vulnerable %d dominated %d ordering %d initial %d proofcut %d skiphopeless %d\n",
                n, n, state.entries, set.epsilon, set.use_vc, set.use_must_play, set.use_fill, set.fill_captured, set.fill_wide_dead, set.prune_vulnerable, set.prune_dominated,
                set.use_ordering, set.use_initial, set.use_proof_cut, set.skip_hopeless_vc);
    long total_nodes = 0;
    double total_ms = 0;
    int solved = 0, right = 0, wrong = 0, openings = 0;
    for (int y = 1; y <= n; y++)
        for (int x = 1; x <= n; x++) {
            char name[CELL_NAME];
            std::snprintf(name, sizeof name, "%c%d", 'a' + x - 1, y);
            if (!cells.empty() && cells.find("," + std::string(name) + ",") == std::string::npos)
                continue;
            // Their (x, y) is the game's row y, column n + 1 - x.
            fast_board b;
            fast_setup(&b, n);
            b.cell[fast_cell(&b, n + 1 - x, y)] = BLACK;
            if (clear)
                solver_clear(&state);
            const solver_result r = solver_solve(&state, &b, WHITE, nodes, ms);
            openings++;
            total_nodes += r.nodes;
            total_ms += r.ms;
            const int value = known_value(known, name);
            const char *verdict = "";
            if (r.winner != 0)
                solved++;
            if (r.winner != 0 && value != 0) {
                verdict = r.winner == value ? " right" : " WRONG";
                (r.winner == value ? right : wrong)++;
            } else if (r.winner == 0) {
                verdict = " unknown";
            }
            const solver_counters &k = state.counters;
            std::printf("%-4s %-7s%-8s %10ld nodes %10.1f ms  (again %ld, vc %ld/%ld, must-play cut %ld, empty %ld, filled %ld, proof cut %ld, vulnerable %ld, dominated %ld)\n",
                        name, r.winner == WHITE ? "white" : r.winner == BLACK ? "black" : "-", verdict, r.nodes,
                        r.ms, k.revisits, k.vc_proofs, k.vc_disproofs, k.must_play_cuts, k.empty_must_play,
                        k.filled, k.proof_cuts, k.vulnerable_cuts, k.dominated_cuts);
        }
    std::printf("total: %d openings, %d solved, %d right, %d wrong; %ld nodes, %.1f s, %.0f nodes/s\n", openings,
                solved, right, wrong, total_nodes, total_ms / 1000, total_ms > 0 ? total_nodes / (total_ms / 1000) : 0);
    return wrong == 0 ? 0 : 1;
}

int run_tactics(int argc, char **argv) {
    const int n = arg_int(argc, argv, "size", 7);
    const int count = arg_int(argc, argv, "count", 30);
    const int stones = arg_int(argc, argv, "stones", 14);
    const int ms = arg_int(argc, argv, "ms", 1400);
    const double share = arg_double(argc, argv, "share", falcon_config.solver.play_share);
    const long budget = arg_int(argc, argv, "budget", 2000000);
    const int most = arg_int(argc, argv, "most", 3);
    std::mt19937 gen(static_cast<unsigned>(arg_int(argc, argv, "seed", 1)));
    // The judge: a solver of its own, apart from the one falcon plays with.
    static solver_state judge;
    std::vector<solver_entry> table(1u << 20);
    solver_init(&judge, table.data(), static_cast<long>(table.size()), &falcon_config.solver);
    falcon_config.solver.play_share = share;
    falcon_config.think_ms = ms;
    int found = 0, tried = 0, right = 0;
    while (found < count && tried < 100 * count) {
        tried++;
        solver_position p;
        p.n = n;
        p.cells.assign(static_cast<std::size_t>(n * n), 0);
        const int k = stones + static_cast<int>(gen() % 3) - 1;
        for (int placed = 0; placed < k;) {
            const std::size_t at = gen() % static_cast<unsigned>(n * n);
            if (p.cells[at] == 0)
                p.cells[at] = placed++ % 2 == 0 ? BLACK : WHITE;
        }
        if (solver_connected(p, 1) || solver_connected(p, 2))
            continue;
        const int to_move = k % 2 == 0 ? BLACK : WHITE;
        fast_board b;
        fast_setup(&b, n);
        for (int i = 0; i < n * n; i++)
            b.cell[fast_cell(&b, i % n + 1, i / n + 1)] = static_cast<unsigned char>(p.cells[static_cast<std::size_t>(i)]);
        int moves[FAST_CELLS];
        int winning = 0;
        const int decided = solver_winning_moves(&judge, &b, to_move, budget, 0, moves, &winning);
        if (!decided || winning == 0 || winning > most)
            continue;
        found++;
        const int cell = falcon_cell(p, to_move, MAX_LEVEL, static_cast<unsigned>(found));
        bool wins = false;
        for (int i = 0; i < winning; i++)
            wins = wins || (fast_row(&b, moves[i]) - 1) * n + fast_col(&b, moves[i]) - 1 == cell;
        std::printf("%2d: %d stones, side %d to move, %d winning move%s: falcon %s\n", found, k, to_move, winning,
                    winning == 1 ? "" : "s", wins ? "wins" : "misses");
        std::fflush(stdout);
        right += wins;
        if (found == count)
            std::printf("tactics %dx%d, %d ms a move, solver share %.2f: falcon found a winning move in %d of %d "
                        "(positions drawn: %d)\n",
                        n, n, ms, share, right, found, tried);
    }
    return 0;
}

int main(int argc, char **argv) {
    static char out_buffer[BUFSIZ];
    std::setvbuf(stdout, out_buffer, _IOLBF, sizeof out_buffer);
    const char *mode = argc > 1 ? argv[1] : "";
    // Every falcon of the run with the network's search: network=1 on the
    // clock (the top level), netvisits=N at N visits a move at any level.
    match_base.network.use = arg_int(argc, argv, "network", 0);
    match_base.network.visits = arg_int(argc, argv, "netvisits", 0);
    if (match_base.network.visits > 0)
        match_base.network.use = 1;
    if (std::strcmp(mode, "weak") == 0)
        return run_weak(argc, argv);
    if (std::strcmp(mode, "first") == 0)
        return run_first(argc, argv);
    if (std::strcmp(mode, "ladder") == 0)
        return run_ladder(argc, argv);
    if (std::strcmp(mode, "uct") == 0)
        return run_uct(argc, argv);
    if (std::strcmp(mode, "steps") == 0)
        return run_steps(argc, argv);
    if (std::strcmp(mode, "perfect") == 0)
        return run_perfect(argc, argv);
    if (std::strcmp(mode, "timing") == 0)
        return run_timing(argc, argv);
    if (std::strcmp(mode, "tune") == 0)
        return run_tune(argc, argv);
    if (std::strcmp(mode, "signature") == 0)
        return run_signature(argc, argv);
    if (std::strcmp(mode, "solve") == 0)
        return run_solve(argc, argv);
    if (std::strcmp(mode, "tactics") == 0)
        return run_tactics(argc, argv);
    std::fprintf(stderr, "usage: falcon_match weak|first|ladder|uct|steps|perfect|timing|tune|signature|solve|tactics [name=value ...]\n");
    return 2;
}
