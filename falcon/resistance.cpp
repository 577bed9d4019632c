/*
 * Treats the board as an electric circuit for one side and measures how well its two edges are
 * joined. Cells are first sorted into kinds with resistances and starting voltages, then repeated
 * sweeps relax the voltages in place until they settle, and a last pass turns voltage differences
 * into currents. The caller's result receives the total current and the share through each empty
 * cell; the board is only read.
 */
#include "falcon/resistance.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double EMPTY_OHMS = 1.0;
// Small but not zero, since a link between two stones divides by the sum of their resistances: 1 /
// 0.02 = 50, against 1 / 2 = 0.5 between two empty cells.
constexpr double STONE_OHMS = 0.01;
constexpr int MOST_SWEEPS = 200;
constexpr double SETTLED = 1e-5;
constexpr double OVER_RELAXATION = 1.5;

// What a cell is in the circuit.
constexpr unsigned char BLOCKED = 0;  // the other side's stone or edge, a corner
constexpr unsigned char WIRE = 1;     // an empty cell or the side's stone
constexpr unsigned char HOME = 2;     // the side's home edge, at 1 volt
constexpr unsigned char GOAL = 3;     // its goal edge, at 0 volts

}  // namespace

void resistance_compute(const fast_board *b, int side, resistance_result *r) {
    const int n = b->size;
    unsigned char kind[FAST_CELLS];
    double ohms[FAST_CELLS];
    double volts[FAST_CELLS];
    std::memset(r, 0, sizeof *r);
    // Blocked cells never get a voltage or resistance, so kind must be checked before either array
    // is read.
    std::memset(kind, BLOCKED, sizeof kind);
    for (int i = 1; i <= n; i++) {
        const int home = side == 1 ? fast_cell(b, 0, i) : fast_cell(b, i, 0);
        const int goal = side == 1 ? fast_cell(b, n + 1, i) : fast_cell(b, i, n + 1);
        kind[home] = HOME;
        volts[home] = 1;
        kind[goal] = GOAL;
        volts[goal] = 0;
    }
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            const int code = b->cell[cell];
            if (code != FAST_EMPTY && code != side)
                continue;
            kind[cell] = WIRE;
            ohms[cell] = code == FAST_EMPTY ? EMPTY_OHMS : STONE_OHMS;
            volts[cell] = 0.5;
        }
    // The conductance between a wire cell and a neighbour: the edges have
    // no resistance of their own.
    auto conductance = [&](int cell, int next) {
        switch (kind[next]) {
        case WIRE:
            return 1.0 / (ohms[cell] + ohms[next]);
        case HOME:
        case GOAL:
            return 1.0 / ohms[cell];
        default:
            return 0.0;
        }
    };
    for (int sweep = 0; sweep < MOST_SWEEPS; sweep++) {
        double change = 0;
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                const int cell = fast_cell(b, col, row);
                if (kind[cell] != WIRE)
                    continue;
                double g_sum = 0;
                double gv_sum = 0;
                for (int d = 0; d < 6; d++) {
                    const int next = cell + b->ring[d];
                    const double g = conductance(cell, next);
                    g_sum += g;
                    gv_sum += g * (kind[next] == BLOCKED ? 0 : volts[next]);
                }
                // A cell with all six neighbours blocked has no average to take; it keeps its 0.5
                // volts and carries no current.
                if (g_sum <= 0)
                    continue;
                // Steps half as far again as the neighbours' weighted average: from 0.5 with an
                // average of 0.7, to 0.8. The overshoot can leave the range 0 to 1, hence the
                // clamp.
                double v = volts[cell] + OVER_RELAXATION * (gv_sum / g_sum - volts[cell]);
                v = v > 1 ? 1 : v < 0 ? 0 : v;
                change = std::fmax(change, std::fabs(v - volts[cell]));
                volts[cell] = v;
            }
        if (change < SETTLED)
            break;
    }
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (kind[cell] != WIRE)
                continue;
            double through = 0;
            for (int d = 0; d < 6; d++) {
                const int next = cell + b->ring[d];
                if (kind[next] == BLOCKED)
                    continue;
                const double g = conductance(cell, next);
                through += g * std::fabs(volts[cell] - volts[next]);
                // With 1 volt between the edges, the current leaving home equals the circuit's
                // conductance.
                if (kind[next] == HOME)
                    r->total += g * (1 - volts[cell]);
            }
            // Current entering a cell also leaves it, so the sum counts it twice: 0.3 in and 0.3
            // out give a flow of 0.3. Stones keep 0.
            if (b->cell[cell] == FAST_EMPTY)
                r->flow[cell] = 0.5 * through;
        }
}
