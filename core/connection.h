// Connection detection: does a side's chain join its home edge to its goal
// edge, and which shortest chain does it win with.
#ifndef HEXGAME_CORE_CONNECTION_H
#define HEXGAME_CORE_CONNECTION_H

#include "core/board.h"

// Labels of the last detection: 0 on the side's start cells, k on a stone
// whose shortest chain to the home edge has k stones, -1 elsewhere; the goal
// cell of a win carries one more than the stones of the shortest chain.
extern int distance_map[BOARD_DIM][BOARD_DIM];

// Cells, as row * BOARD_DIM + column, in the order detection labelled them:
// the start cells, then the stones by increasing label. Each cell enters at
// most once, so the whole grid bounds it.
constexpr int DETECTION_QUEUE_SIZE = BOARD_DIM * BOARD_DIM;
extern int detection_queue[DETECTION_QUEUE_SIZE];

// 1 when the side's stones join its home and goal edges on a board of size n.
int detect_connection(int side, int n);

// After detect_connection(side, n) answered 1 on an unchanged board: writes
// the side's marked code along one shortest chain, from the goal cell back to
// a start cell.
void mark_winning_path(int side, int n);

#endif
