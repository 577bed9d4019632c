// What falcon's tree learns about a position before it searches it: the
// board filled in (falcon/inferior.h), then both sides' virtual
// connections on it (falcon/vc.h). The side to move with a semi or
// full connection between its edges wins (a key is a winning move); the
// other side with a full one wins; the other side with semis leaves the side
// to move only the cells common to their carriers (the must-play region).
// Cells filled in are never better than the cells left, so they are not
// searched.
#ifndef HEXGAME_FALCON_KNOWLEDGE_H
#define HEXGAME_FALCON_KNOWLEDGE_H

#include "falcon/board.h"
#include "falcon/vc.h"

// The working space of one analysis (large: one per search thread).
struct knowledge_state {
    fast_board filled;
    vc_state vc;
    vc_result mine;    // the side to move's edge connections
    vc_result theirs;  // the other side's
    int fill_captured; // captured pairs filled in too, not dead cells alone
};

// Analyses b with side to move. Returns +1 when side wins (cells[0], count
// 1, is a winning move), -1 when it loses (count 0), 0 otherwise, with the
// cells worth searching in cells (room for FAST_CELLS) and their count.
int knowledge_moves(knowledge_state *k, const fast_board *b, int side, int *cells, int *count);

// An empty cell of b (-1 for none) for a side whose win is already known:
// one of within's cells that the fill-in (filled) left empty when within is
// given, else one that the fill-in gave to side, else the first empty one.
int knowledge_some_move(const fast_board *b, const fast_board *filled, int side, const vc_set *within);

#endif
