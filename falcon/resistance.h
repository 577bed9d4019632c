// The electrical-resistance estimate of a Hex position: each side's board
// seen as a circuit between its two edges, an empty cell a resistor of one
// ohm, a stone of the side nearly none, a stone of the other side an open
// circuit. Relaxation (Gauss-Seidel with over-relaxation) gives each cell's
// potential; the current through a cell says how much the side's best
// connections lean on it, the total current how well connected the side is.
// A cell that carries much of either side's current is a move worth trying
// first.
#ifndef HEXGAME_FALCON_RESISTANCE_H
#define HEXGAME_FALCON_RESISTANCE_H

#include "falcon/board.h"

struct resistance_result {
    double total;               // the side's total current between its edges (0: no path)
    double flow[FAST_CELLS];    // the current through each empty cell (0 elsewhere)
};

// The circuit of side on b.
void resistance_compute(const fast_board *b, int side, resistance_result *r);

#endif
