#include "falcon/network.h"

#include <atomic>
#include <cmath>

namespace {

constexpr int W = NETWORK_WIDTH;
constexpr int G = NETWORK_GRID;

// The taps' offsets on the network's grid, in the weights' order: up-left,
// up, left, the cell, right, down, down-right (falcon/board.h's neighbours).
constexpr int tap_offset[NETWORK_TAPS] = {-G - 1, -G, -1, 0, 1, G, G + 1};

// One hex convolution over the grid's cells of rows and columns 1..last:
// out = ReLU(bias + the taps' sum (+ residual)), in with IN channels a cell,
// out and residual with W. Two cells of a row at a time, each one's sums in
// registers, so that each row of weights loaded serves both; every input is
// added, zeros too, so that the loops carry no branch (skipping the zeros,
// half the channels after a ReLU, was three times slower once the two cells
// shared their weights).
template <int IN>
inline void hex_convolution(const float *in, const float *weights, const float *residual, float *out, int last) {
    constexpr int K = 2;
    const float *bias = weights + NETWORK_TAPS * IN * W;
    for (int row = 1; row <= last; row++)
        for (int col = 1; col <= last; col += K) {
            const int p = row * G + col;
            const int count = last - col + 1 < K ? last - col + 1 : K;
            float sum[K][W];
            for (int k = 0; k < K; k++)
                for (int o = 0; o < W; o++)
                    sum[k][o] = bias[o];
            for (int t = 0; t < NETWORK_TAPS; t++) {
                const float *x = in + (p + tap_offset[t]) * IN;
                const float *tap = weights + t * IN * W;
                for (int i = 0; i < IN; i++) {
                    // A lone last cell of a row takes 0 for its neighbour.
                    float xs[K];
                    for (int k = 0; k < K; k++)
                        xs[k] = k < count ? x[k * IN + i] : 0.0f;
                    const float *w = tap + i * W;
                    for (int k = 0; k < K; k++)
                        for (int o = 0; o < W; o++)
                            sum[k][o] += xs[k] * w[o];
                }
            }
            for (int k = 0; k < count; k++) {
                float *y = out + (p + k) * W;
                if (residual != nullptr) {
                    const float *r = residual + (p + k) * W;
                    for (int o = 0; o < W; o++)
                        sum[k][o] += r[o];
                }
                for (int o = 0; o < W; o++)
                    y[o] = sum[k][o] > 0.0f ? sum[k][o] : 0.0f;
            }
        }
}

// The convolutions, compiled once for the processor's baseline and, where
// the compiler can, once more for processors with 256-bit vectors (AVX2),
// chosen when the program runs. The two compute the same sums in the same
// order, lane by lane, with no fused multiply-add: the same bits either
// way.
template <int IN>
void convolve_baseline(const float *in, const float *weights, const float *residual, float *out, int last) {
    hex_convolution<IN>(in, weights, residual, out, last);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
template <int IN>
__attribute__((target("avx2"))) void convolve_wide(const float *in, const float *weights, const float *residual,
                                                  float *out, int last) {
    hex_convolution<IN>(in, weights, residual, out, last);
}

// Asked once; an atomic, not a function's static, so that no guard of the
// C++ library's is needed (the program links none of it).
std::atomic<int> wide_answer{-1};

bool wide_vectors() {
    int wide = wide_answer.load(std::memory_order_relaxed);
    if (wide < 0) {
        wide = __builtin_cpu_supports("avx2") ? 1 : 0;
        wide_answer.store(wide, std::memory_order_relaxed);
    }
    return wide != 0;
}
#else
template <int IN>
void convolve_wide(const float *in, const float *weights, const float *residual, float *out, int last) {
    hex_convolution<IN>(in, weights, residual, out, last);
}

bool wide_vectors() { return false; }
#endif

template <int IN>
void convolve(const float *in, const float *weights, const float *residual, float *out, int last) {
    if (wide_vectors())
        convolve_wide<IN>(in, weights, residual, out, last);
    else
        convolve_baseline<IN>(in, weights, residual, out, last);
}

// Zeros the ring of cells around rows and columns 1..last of a grid of
// channels floats a cell: the convolutions' padding.
void clear_ring(float *grid, int channels, int last) {
    const int outer = last + 1;
    for (int k = 0; k <= outer; k++) {
        const int cells[4] = {k, outer * G + k, k * G, k * G + outer};
        for (int cell : cells)
            for (int c = 0; c < channels; c++)
                grid[cell * channels + c] = 0.0f;
    }
}

}  // namespace

void network_evaluate(const float *weights, const fast_board *b, int to_move, network_scratch *s,
                      network_output *out) {
    const int n = b->size;
    const int framed = n + 2;
    const int last = framed;  // the grid's rows and columns 1..n + 2 hold the board and its frame
    // The input planes, the board seen by the side to move as side 1: for
    // side 2, grid (row, column) reads the board's (column, row).
    for (int row = 0; row < framed; row++)
        for (int col = 0; col < framed; col++) {
            const int source = to_move == 1 ? row * b->stride + col : col * b->stride + row;
            const unsigned char v = b->cell[source];
            float *planes = s->input[(row + 1) * G + col + 1];
            const int side = v == FAST_OFF ? 0 : v & 3;
            planes[0] = side != 0 && side == to_move ? 1.0f : 0.0f;
            planes[1] = side != 0 && side != to_move ? 1.0f : 0.0f;
            planes[2] = v == FAST_EMPTY ? 1.0f : 0.0f;
            planes[3] = 1.0f;
        }
    clear_ring(&s->input[0][0], NETWORK_PLANES, last);
    clear_ring(&s->a[0][0], W, last);
    clear_ring(&s->b[0][0], W, last);
    clear_ring(&s->c[0][0], W, last);

    const float *w = weights;
    convolve<NETWORK_PLANES>(&s->input[0][0], w, nullptr, &s->a[0][0], last);
    w += NETWORK_INPUT_WEIGHTS;
    // Each block: a -> c, c -> b with a added; then b is the next block's
    // input (the two trunk buffers swap).
    float *trunk = &s->a[0][0];
    float *spare = &s->b[0][0];
    float *middle = &s->c[0][0];
    for (int block = 0; block < NETWORK_BLOCKS; block++) {
        convolve<W>(trunk, w, nullptr, middle, last);
        w += NETWORK_CONV_WEIGHTS;
        convolve<W>(middle, w, trunk, spare, last);
        w += NETWORK_CONV_WEIGHTS;
        float *t = trunk;
        trunk = spare;
        spare = t;
    }

    // Policy: a logit for each empty cell, then their softmax.
    const float *policy_w = w;
    const float policy_b = w[W];
    w += NETWORK_POLICY_WEIGHTS;
    for (float &p : out->policy)
        p = 0.0f;
    float top = -INFINITY;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int source = to_move == 1 ? row * b->stride + col : col * b->stride + row;
            if (b->cell[source] != FAST_EMPTY)
                continue;
            const float *y = trunk + ((row + 1) * G + col + 1) * W;
            float logit = policy_b;
            for (int c = 0; c < W; c++)
                logit += y[c] * policy_w[c];
            out->policy[source] = logit;
            top = logit > top ? logit : top;
        }
    // In the same order for either side to move, so that the sum is the
    // same to the last bit.
    float total = 0.0f;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int source = to_move == 1 ? row * b->stride + col : col * b->stride + row;
            if (b->cell[source] != FAST_EMPTY)
                continue;
            const float e = std::exp(out->policy[source] - top);
            out->policy[source] = e;
            total += e;
        }
    if (total > 0.0f)
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                const int source = row * b->stride + col;
                if (b->cell[source] == FAST_EMPTY)
                    out->policy[source] /= total;
            }

    // Value: the mean of the channels over the board's cells, a hidden
    // layer, a sigmoid.
    float mean[W];
    for (int c = 0; c < W; c++)
        mean[c] = 0.0f;
    for (int row = 2; row <= n + 1; row++)
        for (int col = 2; col <= n + 1; col++) {
            const float *y = trunk + (row * G + col) * W;
            for (int c = 0; c < W; c++)
                mean[c] += y[c];
        }
    const float cells = static_cast<float>(n * n);
    for (int c = 0; c < W; c++)
        mean[c] /= cells;
    constexpr int H = NETWORK_VALUE_HIDDEN;
    const float *hidden_w = w;
    const float *hidden_b = w + W * H;
    const float *value_w = hidden_b + H;
    const float value_b = value_w[H];
    float hidden[H];
    for (int h = 0; h < H; h++)
        hidden[h] = hidden_b[h];
    for (int c = 0; c < W; c++)
        for (int h = 0; h < H; h++)
            hidden[h] += mean[c] * hidden_w[c * H + h];
    float v = value_b;
    for (int h = 0; h < H; h++)
        v += (hidden[h] > 0.0f ? hidden[h] : 0.0f) * value_w[h];
    out->value = 1.0f / (1.0f + std::exp(-v));
}
