// Connection detection as it was first written: one sweep of the whole
// playing area per distance level. Kept for the tests, which require the
// game's breadth-first detection to leave exactly its labels and answer,
// and for the benchmarks, which time both in the same run.
#ifndef HEXGAME_TESTS_SWEEP_DETECTION_H
#define HEXGAME_TESTS_SWEEP_DETECTION_H

#include "core/board.h"

// Reads `board` like detect_connection(side, n) and writes into labels
// (rows and columns 0..n+1) what detect_connection writes into distance_map;
// returns its answer.
int sweep_detect_connection(int side, int n, grid_row *labels);

#endif
