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
// Phase 3 (--first and --book FILE, phases 1 and 2's lines) goes on from
// those: after the book's two moves and every answer of the other side, the
// winning side's third move.
//
// Lines written: "first X WINNER MOVE NODES MS" (phase 1: the first stone's
// cell, the winner 1 or 2, 0 when unproven, and the winner's move when it is
// the side to move, else -1), "entry KEY MOVE NODES MS" for every position
// proven won by the side to move, "open KEY NODES MS" for one the budget
// left undecided. Cells are numbers (row - 1) * N + column - 1.
//
//   falcon_book --size 7 --phase 1 --jobs 7 --job 0 [--ms 120000] [--table 22]
//   falcon_book --size 7 --phase 2 --first first.txt --jobs 7 --job 0
//   falcon_book --size 7 --phase 3 --first first.txt --book entries.txt --jobs 7 --job 0
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// The book so far (phases 1 and 2's entry lines), by key.
std::map<std::uint64_t, int> entries_of(const char *file) {
    std::map<std::uint64_t, int> entries;
    std::FILE *f = file != nullptr ? std::fopen(file, "r") : nullptr;
    if (f == nullptr)
        return entries;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::uint64_t key = 0;
        int move = 0;
        if (std::sscanf(line, "entry %" SCNu64 " %d", &key, &move) == 2)
            entries[key] = move;
    }
    std::fclose(f);
    return entries;
}

// The book's move of to_move on b, -1 for none.
int booked(const std::map<std::uint64_t, int> &entries, const fast_board *b, int to_move) {
    const auto found = entries.find(book_key(b, to_move));
    return found == entries.end() ? -1 : found->second;
}

// Phase 3: the third move of the side that holds the win, after its first
// two from the book (--book FILE: phases 1 and 2's entry lines) and every
// answer of the other side.
int third_moves(int argc, char **argv, int n, int jobs, int job, long ms, const std::vector<int> &winner_of,
                const std::vector<int> &answer_of) {
    const std::map<std::uint64_t, int> entries = entries_of(arg_text(argc, argv, "--book"));
    if (entries.empty()) {
        std::fprintf(stderr, "falcon_book: phase 3 reads the book of phases 1 and 2 (--book FILE)\n");
        return 2;
    }
    const int cells = n * n;
    fast_board b;
    for (int x = job; x < cells; x += jobs) {
        const int winner = winner_of[static_cast<std::size_t>(x)];
        for (int a = 0; a < cells; a++) {
            // The first player wins: a is the other side's answer; else a
            // is the first player's second stone after the book's answer.
            fast_setup(&b, n);
            b.cell[cell_of(&b, x)] = 1;
            const int answer = answer_of[static_cast<std::size_t>(x)];
            if (winner == 2) {
                if (answer < 0 || a == x || a == answer)
                    continue;
                b.cell[cell_of(&b, answer)] = 2;
                b.cell[cell_of(&b, a)] = 1;
            } else if (winner == 1) {
                if (a == x)
                    continue;
                b.cell[cell_of(&b, a)] = 2;
            } else {
                continue;
            }
            const int mover = winner;  // the side whose book move comes next
            const int reply = booked(entries, &b, mover);
            if (reply < 0 || b.cell[cell_of(&b, reply)] != FAST_EMPTY)
                continue;
            b.cell[cell_of(&b, reply)] = static_cast<unsigned char>(mover);
            for (int c = 0; c < cells; c++) {
                if (b.cell[cell_of(&b, c)] != FAST_EMPTY)
                    continue;
                fast_board next = b;
                next.cell[cell_of(&next, c)] = static_cast<unsigned char>(3 - mover);
                int move = -1;
                solve_and_write(&next, mover, ms, &move);
            }
        }
    }
    return 0;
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
        phase < 1 || phase > 3) {
        std::fprintf(stderr, "falcon_book: a size of %d to 8, a phase 1 to 3, a job below jobs\n", MIN_SIZE);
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
    if (phase == 3)
        return third_moves(argc, argv, n, jobs, job, ms, winner_of, answer_of);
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
