// Self-play games of falcon for training its network (train/README.md):
// falcon plays itself at a fixed playout budget on one thread, from a random
// first stone, and every move is written with the search's visits of each
// root move and the game's winner.
//
//     falcon_selfplay --games N [--sizes 9,11] [--playouts P] [--seed S]
//                     [--jobs K --job I] [--out FILE]
//                     [--network 1 [--sample-moves M] [--noise E]]
//
// With --network 1 the network search (falcon/netsearch.h) plays, P
// visits a move, its root priors mixed with a share E of noise, and each
// of the first M searched moves of a game is drawn in proportion to the
// root's visits (the rest are the most visited), so that games from one
// first stone differ.
//
// Game g (0..N-1) is played on the size sizes[g % count] with the seed
// splitmix(S, g); --jobs K --job I plays only the games g with g % K == I, so
// that K processes side by side write the same games as one process, in
// parts. Every game is repeatable by its seed with the same build.
//
// The format, text, one game after another:
//   # comment lines
//   game N WINNER SEED PLAYOUTS MOVES
//   o CELL                         the random first stone (no search)
//   m CELL C:V C:V ...             a searched move: the cell played, then
//                                  each root move C the search visited, with
//                                  its visits V
// Side 1 (who joins the left and right edges) places the first stone and the
// sides alternate; a cell is row * N + column, row 0 along side 2's first
// edge and column 0 along side 1's. The last move joins WINNER's edges.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "falcon/analysis.h"
#include "falcon/board.h"
#include "falcon/netsearch.h"
#include "falcon/search.h"
#include "falcon/settings.h"

namespace {

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

root_candidate candidates[FAST_CELLS];
net_root_move net_moves[FAST_CELLS];

// The network search's settings, when it plays (use 1).
network_settings network{};
long sample_moves = 0;

// The network search's move of side on b: its root's visits into
// candidates (count into *count); the move drawn by visits among the first
// sample_moves moves.
int network_move(const fast_board *b, int side, long playouts, int searched, std::uint64_t *rng, int *count) {
    search_limits limits{};
    limits.playouts = playouts;
    limits.threads = 1;
    limits.seed = rng_next(rng);
    const search_result r = net_search(&network, b, side, limits);
    *count = net_root_moves(net_moves);
    for (int i = 0; i < *count; i++)
        candidates[i] = {net_moves[i].cell, net_moves[i].visits, 0, net_moves[i].proof};
    if (r.cell < 0 || searched >= sample_moves || r.proven != 0 || *count == 0)
        return r.cell;
    unsigned long total = 0;
    for (int i = 0; i < *count; i++)
        total += candidates[i].proof < 0 ? 0 : candidates[i].visits;
    if (total == 0)
        return r.cell;
    unsigned long pick = rng_below(rng, static_cast<unsigned>(total));
    for (int i = 0; i < *count; i++) {
        const unsigned long v = candidates[i].proof < 0 ? 0 : candidates[i].visits;
        if (pick < v && b->cell[candidates[i].cell] == FAST_EMPTY)
            return candidates[i].cell;
        pick -= pick < v ? pick : v;
    }
    return r.cell;
}
// A game's lines: at most N * N moves of at most N * N root moves each.
char text[MAX_SIZE * MAX_SIZE * (MAX_SIZE * MAX_SIZE * 10 + 16)];

// Plays game g and writes it to out.
void play_game(FILE *out, int n, std::uint64_t seed, long playouts) {
    fast_board b;
    fast_setup(&b, n);
    std::uint64_t rng = rng_seeded(seed);
    int length = 0;
    int moves = 0;
    int side = 1;
    int last = -1;
    int winner = 0;
    {
        const int first = fast_cell(&b, 1 + static_cast<int>(rng_below(&rng, n)), 1 + static_cast<int>(rng_below(&rng, n)));
        length += std::sprintf(text + length, "o %d\n", (fast_row(&b, first) - 1) * n + fast_col(&b, first) - 1);
        b.cell[first] = 1;
        last = first;
        moves = 1;
        side = 2;
        if (fast_has_won(&b, 1))
            winner = 1;
    }
    int searched = 0;
    while (winner == 0) {
        int count = 0;
        int cell = -1;
        if (network.use) {
            cell = network_move(&b, side, playouts, searched++, &rng, &count);
        } else {
        search_limits limits{};
        limits.playouts = playouts;
        limits.time_ms = 0;
        limits.threads = 1;
        limits.seed = rng_next(&rng);
        limits.progress = nullptr;
        limits.keep_tree = 0;
        const search_result r = run_search(&falcon_config.search, &b, side, last, limits);
        cell = r.cell;
        count = root_candidates(candidates);
        }
        if (cell < 0)
            break;  // cannot happen: a full board has a winner
        length += std::sprintf(text + length, "m %d", (fast_row(&b, cell) - 1) * n + fast_col(&b, cell) - 1);
        for (int i = 0; i < count; i++)
            if (candidates[i].visits > 0)
                length += std::sprintf(text + length, " %d:%u",
                                       (fast_row(&b, candidates[i].cell) - 1) * n + fast_col(&b, candidates[i].cell) - 1,
                                       candidates[i].visits);
        length += std::sprintf(text + length, "\n");
        b.cell[cell] = static_cast<unsigned char>(side);
        last = cell;
        moves++;
        if (fast_has_won(&b, side))
            winner = side;
        side = 3 - side;
    }
    std::fprintf(out, "game %d %d %llu %ld %d\n%s", n, winner, static_cast<unsigned long long>(seed), playouts, moves,
                 text);
    std::fflush(out);
}

int usage() {
    std::fprintf(stderr,
                 "usage: falcon_selfplay --games N [--sizes 9,11] [--playouts P] [--seed S] [--jobs K --job I] "
                 "[--out FILE] [--network 1 [--sample-moves M] [--noise E]]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    long games = 0;
    int sizes[MAX_SIZE];
    int size_count = 0;
    long playouts = 1000;
    unsigned long long seed = 1;
    long jobs = 1;
    long job = 0;
    const char *path = nullptr;
    if (argc % 2 == 0)
        return usage();  // every option has its value
    for (int i = 1; i + 1 < argc; i += 2) {
        const char *a = argv[i];
        const char *v = argv[i + 1];
        if (std::strcmp(a, "--games") == 0)
            games = std::atol(v);
        else if (std::strcmp(a, "--playouts") == 0)
            playouts = std::atol(v);
        else if (std::strcmp(a, "--seed") == 0)
            seed = std::strtoull(v, nullptr, 10);
        else if (std::strcmp(a, "--jobs") == 0)
            jobs = std::atol(v);
        else if (std::strcmp(a, "--job") == 0)
            job = std::atol(v);
        else if (std::strcmp(a, "--out") == 0)
            path = v;
        else if (std::strcmp(a, "--network") == 0)
            network.use = std::atoi(v);
        else if (std::strcmp(a, "--sample-moves") == 0)
            sample_moves = std::atol(v);
        else if (std::strcmp(a, "--noise") == 0)
            network.noise = std::atof(v);
        else if (std::strcmp(a, "--sizes") == 0) {
            const char *p = v;
            while (*p != 0 && size_count < MAX_SIZE) {
                char *end = nullptr;
                const long n = std::strtol(p, &end, 10);
                if (end == p || n < MIN_SIZE || n > MAX_SIZE)
                    return usage();
                sizes[size_count++] = static_cast<int>(n);
                p = *end == ',' ? end + 1 : end;
            }
        } else {
            return usage();
        }
    }
    if (size_count == 0)
        sizes[size_count++] = 11;
    if (games <= 0 || playouts <= 0 || jobs <= 0 || job < 0 || job >= jobs)
        return usage();
    FILE *out = path != nullptr ? std::fopen(path, "w") : stdout;
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    std::fprintf(out, "# falcon_selfplay --games %ld --playouts %ld --seed %llu --jobs %ld --job %ld", games,
                 playouts, seed, jobs, job);
    if (network.use)
        std::fprintf(out, " --network 1 --sample-moves %ld --noise %g", sample_moves, network.noise);
    std::fprintf(out, "\n");
    falcon_config.search.use_early_stop = 0;  // every move gets its whole budget
    for (long g = job; g < games; g += jobs)
        play_game(out, sizes[g % size_count], splitmix(seed * 0x100000001b3ULL + static_cast<std::uint64_t>(g)),
                  playouts);
    if (out != stdout)
        std::fclose(out);
    return 0;
}
