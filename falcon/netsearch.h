// falcon's search led by its network (falcon/network.h), in the manner of
// the programs that learn by self-play: one tree, grown by one network
// evaluation a visit, no random playouts. Each new leaf is evaluated once:
// the policy gives its children's priors, the value (the side to move's
// chance to win) is the visit's result, backed up the path. The child to
// descend into maximises Q + c * P * sqrt(N) / (1 + n): Q its mover's mean
// result, P its prior, N and n the parent's and its own visits; a child not
// yet visited counts its parent's Q less a reduction.
//
// The knowledge of Hex stays: a move that wins at once is the only child
// and proves its parent, a single threat leaves only its block, two threats
// prove the position lost; proofs are propagated (a proven node's result is
// exact); the root is filled in (falcon/inferior.h) and analysed
// (falcon/knowledge.h): a virtual connection of the side to move plays its
// key at once, moves outside the must-play region or on inferior cells are
// left out; other nodes are analysed once they have analysis_visits visits.
//
// Fixed arrays: the nodes, the network's scratch and the analysis's space;
// nothing is allocated. One thread; the search is exactly repeatable at a
// budget of evaluations, the root noise's seed included.
#ifndef HEXGAME_FALCON_NETSEARCH_H
#define HEXGAME_FALCON_NETSEARCH_H

#include <cstdint>

#include "falcon/board.h"
#include "falcon/search.h"
#include "falcon/settings.h"

// Nodes of the network search's tree: 2 Mi of 24 bytes, 48 MiB, of which a
// search touches only what it uses. A search whose tree fills stops growing
// and goes on visiting what it has.
constexpr int NET_NODES = 2 * 1024 * 1024;

struct net_node {
    int first_child;             // index of the first child; -1 before expansion
    short move;                  // the cell played; -1 for the root
    unsigned short child_count;  // 0 before expansion
    signed char proof;           // +1 the mover wins, -1 the mover loses, 0 not proven
    unsigned char analysed;      // the analysis has looked at this position
    float prior;                 // the network's prior of the move
    unsigned visits;
    float value_sum;             // the mover's results summed
};

// Searches the position b with side to_move to play: limits.playouts is a
// budget of visits (0 for none), limits.time_ms the clock (0 for none),
// limits.seed the root noise's (a fresh root's only). With limits.keep_tree
// the search starts from the node of the last one's tree that the moves
// since then lead to (as run_search's kept trees do), when the tree is at
// most half full; the budget counts this search's visits alone. The result
// is as run_search's, its playouts this search's visits, kept_visits the
// kept root's.
search_result net_search(const network_settings *settings, const fast_board *b, int to_move,
                         const search_limits &limits);

// The root's moves of the last network search with their visits, the most
// visited first (a proven win before everything); wins are the mover's
// results summed, rounded. Returns how many, into cells (room for
// FAST_CELLS).
struct net_root_move {
    int cell;
    unsigned visits;
    double value;  // the mover's mean result, 0.5 before a visit
    int proof;
};
int net_root_moves(net_root_move *out);

// The opening stone of side on b under the swap rule: the empty cell after
// which the network gives the other side, to move, a chance nearest one
// half (the first such cell, row by row), so that neither swapping nor
// answering is the better; -1 when b is full.
int net_even_opening(const fast_board *b, int side);

// Drops the kept tree (a game taken back or started anew).
void net_search_forget();

// 1 when the last search was the network's (net_search), 0 when it was the
// tree's (run_search): what the analysis (falcon/analysis.h) reads.
extern int net_search_last;

// The principal variation of the last network search, as principal_variation.
int net_principal_variation(int *cells, int size);

#endif
