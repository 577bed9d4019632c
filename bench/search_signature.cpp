// falcon's search signature: the search run at fixed playout budgets and
// seeds on fixed positions of several sizes, one thread, and every number it
// answers (the chosen cell, playouts, proof, nodes, and each root move's
// visits and wins) folded into one 64-bit hash. A change that leaves the
// search's behaviour alone leaves the hash alone; a change that moves it
// says so in its commit and writes the new value into bench/signature.txt.
#include "bench/search_signature.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "falcon/analysis.h"
#include "falcon/board.h"
#include "falcon/search.h"

namespace {

// FNV-1a over 64-bit words.
struct signature_hash {
    std::uint64_t value = 0xcbf29ce484222325ULL;
    void add(std::int64_t word) {
        std::uint64_t w = static_cast<std::uint64_t>(word);
        for (int i = 0; i < 8; i++) {
            value ^= w & 0xff;
            value *= 0x100000001b3ULL;
            w >>= 8;
        }
    }
};

// One position of the suite: a size, stones drawn from a seed (alternating
// sides, side 1 first; a draw that would end the game is skipped), the
// playout budget and the number of successive searches, each one's chosen
// move played before the next, with the tree kept between them.
struct signature_case {
    int size;
    int stones;
    unsigned seed;
    long playouts;
    int searches;
};

const signature_case cases[] = {
    {3, 0, 1, 500, 1},     {3, 2, 2, 500, 1},     {4, 0, 3, 1000, 1},   {4, 3, 4, 1000, 2},
    {5, 0, 5, 4000, 1},    {5, 4, 6, 4000, 2},    {6, 1, 7, 6000, 1},   {6, 6, 8, 6000, 1},
    {7, 0, 9, 6000, 2},    {7, 9, 10, 6000, 1},   {8, 5, 11, 6000, 1},  {9, 0, 12, 8000, 3},
    {9, 12, 13, 8000, 1},  {10, 7, 14, 6000, 1},  {11, 0, 15, 8000, 2}, {11, 2, 16, 8000, 1},
    {11, 20, 17, 8000, 1}, {13, 10, 18, 4000, 1}, {19, 6, 19, 2000, 1}, {26, 0, 20, 1000, 1},
};

// Draws case c's position into b and returns the side to move.
int case_position(const signature_case &c, fast_board *b) {
    fast_setup(b, c.size);
    std::uint64_t rng = rng_seeded(c.seed);
    int side = 1;
    int placed = 0;
    for (int tries = 0; placed < c.stones && tries < 1000; tries++) {
        const int col = 1 + static_cast<int>(rng_below(&rng, static_cast<unsigned>(c.size)));
        const int row = 1 + static_cast<int>(rng_below(&rng, static_cast<unsigned>(c.size)));
        const int cell = fast_cell(b, col, row);
        if (b->cell[cell] != FAST_EMPTY)
            continue;
        b->cell[cell] = static_cast<unsigned char>(side);
        if (fast_has_won(b, side)) {
            b->cell[cell] = FAST_EMPTY;
            continue;
        }
        placed++;
        side = 3 - side;
    }
    return side;
}

}  // namespace

std::uint64_t search_signature(int verbose) {
    signature_hash hash;
    static fast_board position;
    static root_candidate candidates[FAST_CELLS];
    reset_search();
    for (std::size_t k = 0; k < sizeof cases / sizeof cases[0]; k++) {
        const signature_case &c = cases[k];
        int to_move = case_position(c, &position);
        int last_stone = -1;
        search_forget();
        for (int s = 0; s < c.searches; s++) {
            search_limits limits{};
            limits.playouts = c.playouts;
            limits.threads = 1;
            limits.seed = 0x5eed0000ULL + 97 * k + s;
            limits.keep_tree = c.searches > 1;
            const search_result r = run_search(&falcon_config.search, &position, to_move, last_stone, limits);
            hash.add(r.cell);
            hash.add(r.playouts);
            hash.add(r.proven);
            hash.add(r.arena_full);
            hash.add(r.kept_visits);
            hash.add(search_arena_used);
            const int count = root_candidates(candidates);
            hash.add(count);
            for (int i = 0; i < count; i++) {
                hash.add(candidates[i].cell);
                hash.add(candidates[i].visits);
                hash.add(candidates[i].wins);
                hash.add(candidates[i].proof);
            }
            if (verbose)
                std::printf("%2d x %-2d case %2d search %d: cell %d playouts %ld nodes %d proven %d\n",
                            c.size, c.size, static_cast<int>(k), s, r.cell, r.playouts, search_arena_used,
                            r.proven);
            if (r.cell < 0 || r.proven != 0)
                break;
            position.cell[r.cell] = static_cast<unsigned char>(to_move);
            if (fast_has_won(&position, to_move))
                break;
            last_stone = r.cell;
            to_move = 3 - to_move;
        }
    }
    search_forget();
    return hash.value;
}

int run_signature(int argc, char **argv) {
    const char *check = nullptr;
    int verbose = 0;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "verbose=1") == 0)
            verbose = 1;
        else if (std::strncmp(argv[i], "check=", 6) == 0)
            check = argv[i] + 6;
    }
    const std::uint64_t value = search_signature(verbose);
    std::printf("search signature %016" PRIx64 "\n", value);
    if (check == nullptr)
        return 0;
    std::FILE *f = std::fopen(check, "r");
    if (f == nullptr) {
        std::printf("cannot read %s\n", check);
        return 1;
    }
    char line[128] = "";
    // The file's first line that is not a comment holds the value.
    while (std::fgets(line, sizeof line, f) != nullptr && line[0] == '#') {
    }
    std::fclose(f);
    char expected[32] = "";
    std::snprintf(expected, sizeof expected, "%016" PRIx64, value);
    if (std::strncmp(line, expected, 16) != 0) {
        std::printf("the committed signature is %.16s: the search's behaviour changed\n", line);
        return 1;
    }
    std::printf("equal to the committed signature\n");
    return 0;
}
