// Inferior cells of a position, and the fill-in that removes them: cells
// whose colour cannot change who wins are given a colour, so that the search
// and its playouts work on a smaller board of the same value. Two local
// patterns, each checked against an exhaustive solver on every small position
// where it applies (tests/falcon_knowledge_test.cpp):
// - dead: an empty cell four of whose consecutive neighbours belong to one
//   side (its stones or its edge); it is given to that side;
// - captured: two neighbouring empty cells such that a stone of side P on
//   either one leaves the other dead; P answers an intrusion into one with
//   the other, so both are given to P.
#ifndef HEXGAME_FALCON_INFERIOR_H
#define HEXGAME_FALCON_INFERIOR_H

#include "falcon/board.h"

// The side (1 or 2) four of whose stones or edge cells surround the empty
// cell consecutively; 0 when none does.
int inferior_dead_owner(const fast_board *b, int cell);

// The side P for which the empty cells cell and its neighbour other are
// captured (a stone of P on either leaves the other dead); 0 for none.
int inferior_captured_owner(fast_board *b, int cell, int other);

// Fills b in: dead cells to the side around them, and with captured set
// captured pairs to their captor, again and again until nothing changes.
// Returns how many cells were filled.
int inferior_fill(fast_board *b, int captured);

#endif
