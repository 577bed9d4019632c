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
// With the wider rule (INFERIOR_WIDE_DEAD), a cell is dead too when, for
// each side, the cells around it that the side may still hold (its stones,
// its edge, empty cells) make one unbroken run whose inner cells are all
// the side's already: the cell joins nothing that is not joined without it.
// Three stones of one side and three of the other, each in a row, are the
// plainest case the four-in-a-row rule misses.
#ifndef HEXGAME_FALCON_INFERIOR_H
#define HEXGAME_FALCON_INFERIOR_H

#include "falcon/board.h"

// What inferior_fill fills besides the four-in-a-row dead cells.
constexpr int INFERIOR_CAPTURED = 1;   // captured pairs
constexpr int INFERIOR_WIDE_DEAD = 2;  // dead cells by the wider rule (captured pairs by it too)

// The side (1 or 2) four of whose stones or edge cells surround the empty
// cell consecutively; 0 when none does.
int inferior_dead_owner(const fast_board *b, int cell);

// By the wider rule: the side the dead empty cell is given to (the one with
// more stones and edge cells around it; side 1 when even), 0 when the cell
// is not dead. Every cell inferior_dead_owner calls dead is dead here too.
int inferior_dead_wide(const fast_board *b, int cell);

// The side P for which the empty cells cell and its neighbour other are
// captured (a stone of P on either leaves the other dead); 0 for none.
// With wide, dead by the wider rule.
int inferior_captured_owner(fast_board *b, int cell, int other, int wide = 0);

// The empty cell of b where a stone of killer leaves the empty cell dead
// (by the wider rule with wide, else by four in a row): a neighbour of
// cell; -1 when none does. A move of the other side there is vulnerable:
// in a position that side wins, some winning move is neither dead nor
// vulnerable (killer answers a vulnerable move by killing it, which gives
// killer two stones for nothing; a win from there is a win without them),
// so the vulnerable moves may all be left out.
int inferior_killer(fast_board *b, int cell, int killer, int wide);

// Fills b in: dead cells to the side around them, and with the flags
// (INFERIOR_CAPTURED, INFERIOR_WIDE_DEAD) captured pairs to their captor and
// the wider rule's dead cells, again and again until nothing changes.
// Returns how many cells were filled.
int inferior_fill(fast_board *b, int flags);

#endif
