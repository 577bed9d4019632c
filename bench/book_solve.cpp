// Solves the positions of falcon's opening book (falcon/book.h) on one
// board size, a share of them in each process; bench/make_book.py runs the
// processes and writes the book.
//
// The first player is side 1; the book's symmetric lookup serves side 2
// first too. Phase 1 solves every first stone x (the other side to move).
// Phase 2 takes phase 1's answers (--first FILE, its lines) and solves, for
// every x that wins for the first player, each answer y of the other side
// (the first player to move: its winning move), and for every x that loses,
// after the other side's winning answer y that phase 1 found, each second
// stone z of the first player (the other side to move: its winning move).
// So the book answers the side that holds the win for its first two moves.
//
// Lines written: "first X WINNER MOVE NODES MS" (phase 1: the first stone's
// cell, the winner 1 or 2, 0 when unproven, and the winner's move when it is
// the side to move, else -1), "entry KEY MOVE NODES MS" for every position
// proven won by the side to move, "open KEY NODES MS" for one the budget
// left undecided. Cells are numbers (row - 1) * N + column - 1.
//
//   falcon_book --size 7 --phase 1 --jobs 7 --job 0 [--ms 120000] [--table 22]
//   falcon_book --size 7 --phase 2 --first first.txt --jobs 7 --job 0
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "falcon/book.h"
#include "falcon/settings.h"
#include "falcon/solver.h"

namespace {

long arg_long(int argc, char **argv, const char *name, long fallback) {
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

const char *arg_text(int argc, char **argv, const char *name) {
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

solver_state state;

int cell_of(const fast_board *b, int bit) { return fast_cell(b, bit % b->size + 1, bit / b->size + 1); }
int bit_of(const fast_board *b, int cell) { return (fast_row(b, cell) - 1) * b->size + fast_col(b, cell) - 1; }

// Solves b with to_move to play and writes its line; returns the winner (0
// unproven) and the winning move's cell number in *move (-1 for none).
int solve_and_write(const fast_board *b, int to_move, long ms, int *move) {
    const solver_result r = solver_solve(&state, b, to_move, 0, ms);
    *move = r.winner == to_move && r.move >= 0 ? bit_of(b, r.move) : -1;
    const std::uint64_t key = book_key(b, to_move);
    if (r.winner == to_move && *move >= 0)
        std::printf("entry %" PRIu64 " %d %ld %.0f\n", key, *move, r.nodes, r.ms);
    else if (r.winner == 0)
        std::printf("open %" PRIu64 " %ld %.0f\n", key, r.nodes, r.ms);
    std::fflush(stdout);
    return r.winner;
}

}  // namespace

int main(int argc, char **argv) {
    const int n = static_cast<int>(arg_long(argc, argv, "--size", 7));
    const int phase = static_cast<int>(arg_long(argc, argv, "--phase", 1));
    const int jobs = static_cast<int>(arg_long(argc, argv, "--jobs", 1));
    const int job = static_cast<int>(arg_long(argc, argv, "--job", 0));
    const long ms = arg_long(argc, argv, "--ms", 120000);
    const int table_log = static_cast<int>(arg_long(argc, argv, "--table", 22));
    if (n < MIN_SIZE || n > 8 || jobs < 1 || job < 0 || job >= jobs || table_log < 10 || table_log > 26 ||
        (phase != 1 && phase != 2)) {
        std::fprintf(stderr, "falcon_book: a size of %d to 8, a phase 1 or 2, a job below jobs\n", MIN_SIZE);
        return 2;
    }
    solver_settings set = falcon_config.solver;
    set.table_entries = 1L << table_log;
    std::vector<solver_entry> table(static_cast<std::size_t>(set.table_entries));
    solver_init(&state, table.data(), static_cast<long>(table.size()), &set);
    const int cells = n * n;
    fast_board b;
    if (phase == 1) {
        for (int x = job; x < cells; x += jobs) {
            fast_setup(&b, n);
            b.cell[cell_of(&b, x)] = 1;
            int move = -1;
            const int winner = solve_and_write(&b, 2, ms, &move);
            std::printf("first %d %d %d\n", x, winner, move);
            std::fflush(stdout);
        }
        return 0;
    }
    const char *first_file = arg_text(argc, argv, "--first");
    std::FILE *f = first_file != nullptr ? std::fopen(first_file, "r") : nullptr;
    if (f == nullptr) {
        std::fprintf(stderr, "falcon_book: phase 2 reads phase 1's lines (--first FILE)\n");
        return 2;
    }
    std::vector<int> winner_of(static_cast<std::size_t>(cells), 0);
    std::vector<int> answer_of(static_cast<std::size_t>(cells), -1);
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        int x = 0, winner = 0, move = 0;
        if (std::sscanf(line, "first %d %d %d", &x, &winner, &move) == 3 && x >= 0 && x < cells &&
            move >= -1 && move < cells) {
            winner_of[static_cast<std::size_t>(x)] = winner;
            answer_of[static_cast<std::size_t>(x)] = move;
        }
    }
    std::fclose(f);
    for (int x = job; x < cells; x += jobs) {
        const int winner = winner_of[static_cast<std::size_t>(x)];
        const int y = answer_of[static_cast<std::size_t>(x)];
        for (int other = 0; other < cells; other++) {
            int move = -1;
            if (winner == 1 && other != x) {
                fast_setup(&b, n);
                b.cell[cell_of(&b, x)] = 1;
                b.cell[cell_of(&b, other)] = 2;
                solve_and_write(&b, 1, ms, &move);
            } else if (winner == 2 && y >= 0 && other != x && other != y) {
                fast_setup(&b, n);
                b.cell[cell_of(&b, x)] = 1;
                b.cell[cell_of(&b, y)] = 2;
                b.cell[cell_of(&b, other)] = 1;
                solve_and_write(&b, 2, ms, &move);
            }
        }
    }
    return 0;
}
