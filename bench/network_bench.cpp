// Evaluations a second of falcon's network (falcon/network.h) on one thread,
// batch 1, on positions of 9 x 9, 11 x 11, 13 x 13, 19 x 19 and 26 x 26 with
// a third of their cells taken by stones drawn from a fixed seed, the side
// to move alternating; train/bench_torch.py times PyTorch on the same network
// (doc/falcon.md).
//
//     falcon_network_bench [seconds per size, default 2] [sizes...]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "falcon/network.h"

namespace {

network_scratch scratch;
network_output output;

double evaluations_per_second(int n, double seconds) {
    fast_board boards[2];
    for (int k = 0; k < 2; k++) {
        fast_setup(&boards[k], n);
        std::uint64_t rng = rng_seeded(1000 + n);
        int placed = 0;
        while (placed < n * n / 3) {
            const int cell = fast_cell(&boards[k], 1 + static_cast<int>(rng_below(&rng, n)),
                                       1 + static_cast<int>(rng_below(&rng, n)));
            if (boards[k].cell[cell] != FAST_EMPTY)
                continue;
            boards[k].cell[cell] = static_cast<unsigned char>(1 + placed % 2);
            placed++;
        }
    }
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    long count = 0;
    double sum = 0;  // kept, so that no evaluation is left out
    double elapsed = 0;
    do {
        for (int i = 0; i < 16; i++, count++) {
            network_evaluate(falcon_network_weights, &boards[count & 1], 1 + (count & 1), &scratch, &output);
            sum += output.value;
        }
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    if (sum < 0)
        std::printf("impossible\n");
    return count / elapsed;
}

}  // namespace

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    int sizes[MAX_SIZE] = {9, 11, 13, 19, 26};
    int count = 5;
    if (argc > 2) {
        count = 0;
        for (int i = 2; i < argc && count < MAX_SIZE; i++)
            sizes[count++] = std::atoi(argv[i]);
    }
    std::printf("size  evaluations/s  us/evaluation\n");
    for (int i = 0; i < count; i++) {
        const double rate = evaluations_per_second(sizes[i], seconds);
        std::printf("%4d  %13.0f  %13.1f\n", sizes[i], rate, 1e6 / rate);
    }
    return 0;
}
