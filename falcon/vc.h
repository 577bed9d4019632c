// Virtual connections of one side on falcon's board (H-search): the side's
// groups (its chains, and its two edges, each a group) and the empty cells
// are joined by full connections (the side joins the two ends even when the
// other side moves first inside the carrier) and semi connections (it joins
// them when it moves first, at the key). Adjacency gives the first fulls; the
// AND rule chains two fulls with disjoint carriers through a midpoint (a
// group: a full; an empty cell: a semi keyed there); the OR rule joins semis
// of one pair whose carriers have no common cell into a full. Every list and
// the whole work are bounded, so a 26 x 26 board finishes in a few
// milliseconds; what is not found is simply not claimed.
#ifndef HEXGAME_FALCON_VC_H
#define HEXGAME_FALCON_VC_H

#include <cstdint>

#include "falcon/board.h"

// A set of playing cells, one bit per cell (row - 1) * N + column - 1.
constexpr int VC_WORDS = (MAX_SIZE * MAX_SIZE + 63) / 64;
struct vc_set {
    std::uint64_t bit[VC_WORDS];
};

// Bounds: connections in all, pairs in the table, each pair's fulls and
// semis, and the AND and OR attempts of one computation.
constexpr int VC_MAX_CONNECTIONS = 12288;
constexpr int VC_TABLE = 16384;  // a power of two, above VC_MAX_CONNECTIONS
constexpr int VC_MAX_FULLS = 4;
constexpr int VC_MAX_SEMIS = 12;
constexpr long VC_MAX_WORK = 400000;
// The most cells of a local connection between two empty cells.
constexpr int VC_LOCAL_CELLS = 3;
constexpr int VC_MAX_NODES = MAX_SIZE * MAX_SIZE + 2;

struct vc_connection {
    int a, b;       // node numbers, a < b
    int key;        // a semi's key (its bit number in a set); -1 for a full
    int size;       // the cells of the carrier
    int next;       // the next connection of the same pair and kind
    int next_at[2]; // a full's next full at a and at b (the incidence lists)
    int next_kind_at[2]; // the same, in the lists of its kind at a and at b
    vc_set carrier; // the key included
};

struct vc_pair {
    int key;   // a * VC_MAX_NODES + b + 1; 0 for a free slot
    int fulls, semis;          // first connection of each kind, -1 for none
    int full_count, semi_count;
};

// The whole state of one computation: a plain struct, large, kept by the
// caller (a static or one per search thread), never on the heap.
struct vc_state {
    // Set by the caller and kept by every computation (0, a zeroed state,
    // for the defaults): connections between two empty cells too, every
    // one (1) or only the local ones (2: a carrier of at most
    // VC_LOCAL_CELLS cells, and nothing through an edge; the bridges and the
    // like, which find many more of the side's edge connections at a few
    // times the work), or only between a group and another node (0); and
    // the bound of the work (0 for VC_MAX_WORK).
    int empty_pairs;
    long work_limit;
    int most_fulls, most_semis;  // kept of one pair; 0 for VC_MAX_FULLS and VC_MAX_SEMIS
    // The OR rule: 0 a new semi with the first other of disjoint carrier,
    // else one greedy run through the pair's semis; n >= 2 first every set
    // of at most n semis, the new one among them, whose common cells are
    // none (each one narrowing them), the smallest first; the old way when
    // there is none.
    int or_depth;
    int side;
    int size;        // N
    int words;       // words of a set on this size
    int node_count;
    int edge_node[2];              // the side's home and goal edges
    int node_of[FAST_CELLS];       // each board cell's node: its group or itself; -1 for none
    int node_cell[VC_MAX_NODES];   // an empty cell's board cell; -1 for a group
    int first_full[VC_MAX_NODES];  // incidence list of fulls
    // The same by the far end: a group (0), an empty cell with at most
    // VC_LOCAL_CELLS cells in the carrier (1), with more (2).
    int first_kind[VC_MAX_NODES][3];
    int connection_count;
    vc_connection connections[VC_MAX_CONNECTIONS];
    vc_pair table[VC_TABLE];
    int used_slots;             // slots of table taken by this computation
    int used_slot[VC_TABLE];    // which, so that the next one clears only them
    int queue[VC_MAX_CONNECTIONS];  // fulls not yet combined
    int queue_head, queue_tail;
    long work;
    int overflow;  // some bound was reached
};

// What the computation found between the side's two edges.
struct vc_result {
    int full;            // a full connection exists (the side has won, virtually)
    vc_set full_carrier; // the carrier of one full, when full
    int semi;            // a semi exists (without a full)
    int key;             // the key of one semi (a board cell), when semi; else -1
    vc_set semi_carrier; // that semi's carrier
    int semi_count;      // semis kept between the edges
    vc_set must_play;    // the intersection of every kept edge semi's carrier (when semi)
    vc_set semi_union;   // the union of those carriers (when semi)
};

// Computes the connections of side on b into *s, and the edge connections
// into *r.
void vc_compute(vc_state *s, const fast_board *b, int side, vc_result *r);

// Whether the computation keeps a full (1) or only a semi (2) between two
// nodes (s->node_of a cell, or s->edge_node), or neither (0).
int vc_between(vc_state *s, int node_a, int node_b);

// Set helpers (a set is over the board of size n).
inline int vc_bit_of(const fast_board *b, int cell) {
    return (fast_row(b, cell) - 1) * b->size + fast_col(b, cell) - 1;
}
inline int vc_cell_of(const fast_board *b, int bit) { return fast_cell(b, bit % b->size + 1, bit / b->size + 1); }
inline bool vc_has(const vc_set *s, int bit) { return (s->bit[bit >> 6] >> (bit & 63)) & 1u; }
inline void vc_add(vc_set *s, int bit) { s->bit[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
// The cells of a set as board cells, into cells (room for FAST_CELLS); returns how many.
int vc_cells(const fast_board *b, const vc_set *s, int *cells);

#endif
