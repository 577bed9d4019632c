// The trees of falcon's search (falcon/search.h) in the arena, internal to
// the engine: a tree's slice, a leaf's growth (its children, their priors and
// what the knowledge teaches), the selection of a child, proofs and results
// recorded along a path, and a kept tree's reuse and compaction. The summing
// of the roots is declared in falcon/search.h. falcon/search.cpp drives them:
// its threads, its clock and the kept position.
#ifndef HEXGAME_FALCON_TREE_H
#define HEXGAME_FALCON_TREE_H

#include "falcon/board.h"
#include "falcon/knowledge.h"
#include "falcon/search.h"
#include "falcon/settings.h"

// The settings of the search under way, read when it begins.
extern search_settings active_settings;

// One tree's slice of the arena and how far it grew.
struct search_tree {
    int base;       // the slice begins there
    int limit;      // one past the slice's last node
    int root;       // arena index of the root: base, or a node kept from the last search
    int used;       // one past the last node taken
    int full;       // the slice ran out: the tree grows no more in this search
    long done;      // playouts recorded in this tree
};

// Visits, this one included, before a leaf of tree t with empties empty
// cells is expanded.
unsigned expansion_threshold(const search_tree *t, int empties);

// Gives the node index of tree t its children for the position b with side
// to play after the other side's stone last and its own stone own_last.
// Returns 0 when the tree's slice is full.
int expand_node(search_tree *t, int index, const fast_board *b, int side, int last, int own_last);

// Marks the expanded node won, lost, or its needless children lost, as the
// analysis of the position b with side to play says (a loss is not taken at
// the root).
void apply_knowledge(tree_node *node, const fast_board *b, int side, knowledge_state *k, int at_root);

// Fills the table of the selection's square roots; the calling thread does
// it before any search thread runs.
void fill_inverse_roots();

// The child of the expanded node to descend into; -1 when every child is a
// proven loss.
int select_child(const tree_node *node);

// After the node at path[depth] was proven, proves its ancestors where that
// follows.
void propagate_proof(const int *path, int depth);

// The mover of the node at depth d of a path from a root where to_move is to
// move: the root's is the side that is not to move.
inline int mover_at(int depth, int to_move) { return depth % 2 == 0 ? 3 - to_move : to_move; }

// Adds one playout's result (its winner and its full board b) along the
// path from a root where to_move is to move.
void record_result(const int *path, int depth, int winner, const fast_board *b, int to_move);

// Makes tree t start from the node reached by moves (count of them) from its
// kept root, compacted when it fills more than half its slice. Returns 0
// when the node is not in the tree.
int reuse_tree(search_tree *t, const int *moves, int count);

// Sets tree t up afresh in the slice from base to limit: an empty root.
void fresh_tree(search_tree *t, int base, int limit);

#endif
