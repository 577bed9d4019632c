// The tree search of the computer player "falcon": Monte-Carlo tree search
// over the whole board, its tree in one fixed arena of nodes, with
// all-moves-as-first (RAVE) statistics, moves that win at once and moves that
// stop such a win, and won and lost positions proven and propagated up the
// tree. Each thread grows a tree of its own in its own slice of the arena,
// and the roots are summed to choose the move; with one thread and one seed
// the search is exactly repeatable.
#ifndef HEXGAME_PLAYERS_FALCON_SEARCH_H
#define HEXGAME_PLAYERS_FALCON_SEARCH_H

#include <cstdint>

#include "players/falcon_board.h"

// One position of the tree: the move that led to it, the statistics of the
// side that made that move (its mover), and its children, which lie side by
// side in the arena.
struct tree_node {
    int first_child;             // arena index of the first child; -1 before expansion
    unsigned short child_count;  // 0 before expansion
    short move;                  // the cell played; -1 for the root
    signed char proof;           // +1 the mover wins, -1 the mover loses, 0 not proven
    unsigned char known;         // the knowledge has looked at this position
    unsigned short prior;        // the move's share of its siblings' pattern weights, in 65535ths
    unsigned visits;             // playouts through this node (those under way included)
    unsigned wins;               // of them, won by the mover
    unsigned rave_visits;        // playouts below the parent in which the mover took this cell
    unsigned rave_wins;          // of them, won by the mover
};

// The arena: 8 Mi nodes of 28 bytes, 224 MiB, of which a search touches only
// what it uses. search_arena_limit (at most ARENA_NODES) is where the search
// counts it full; tests lower it.
constexpr int ARENA_NODES = 8 * 1024 * 1024;
extern tree_node search_arena[ARENA_NODES];
extern int search_arena_limit;
extern int search_arena_used;  // nodes of the last search

// The pieces of knowledge, each of which can be switched off to measure it:
// immediate wins and blocks (only the winning cell, or only the blocking cell,
// is searched), the solver (proofs), RAVE and the bridge replies in playouts;
// and the early stop: a search on the clock ends when the most visited move
// can no longer be overtaken in what is left of its time (or budget), or is
// the only move not proven lost.
extern int search_use_wins;
extern int search_use_solver;
extern int search_use_rave;
extern int search_use_bridges;
// Hex knowledge (players/falcon_knowledge.h): at the root, and at a node
// once it has search_knowledge_visits visits, the position is analysed: a
// proof ends its search, and moves outside the must-play region or on
// inferior cells are taken out. The root is filled in, so every playout
// runs on the filled-in board: dead cells, and with search_fill_captured
// captured pairs too.
extern int search_use_knowledge;
extern unsigned search_knowledge_visits;
extern int search_fill_captured;
extern int search_use_early_stop;
// Pattern priors (players/falcon_patterns.h): a new child's share of its
// siblings' learned pattern weights adds search_prior_weight * share /
// sqrt(visits + 1) to its value in the selection, so that the moves a strong
// player would consider are tried first and the bonus fades as the child's
// own results come in.
extern int search_use_patterns;
extern double search_prior_weight;
// Progressive widening: a child with a prior share p is selected only once
// its parent's visits N reach p * (N + 1) >= search_widening, the child with
// the largest prior at once (0: every child at once).
extern double search_widening;

// The tuned constants of the selection and the expansion (match programs
// change them to measure): the weight of the exploration term; the child's
// own visits at which RAVE's weight has fallen to about a half; a leaf is
// expanded on its visit number expansion_base + empty cells / expansion_step.
extern double search_exploration;
extern double search_rave_equivalence;
extern int search_expansion_base;
extern int search_expansion_step;
// The expansion threshold is divided by the square of the share of the
// tree's slice still free, so that a long search goes on growing, ever more
// slowly, instead of stopping at a full slice (0: the threshold alone).
extern int search_slow_growth;

// What one search is allowed.
struct search_limits {
    long playouts;  // the budget; 0 for none (the time limit only)
    long time_ms;   // the time limit of the move; 0 for none
    int threads;    // 1..MAX_THREADS
    std::uint64_t seed;
    // Called by the calling thread about every 100 ms once the search has
    // run 200 ms, with the playouts so far and the best cell so far; may be
    // nullptr.
    void (*progress)(long playouts, int best_cell, const fast_board *b);
    // 1: start from the tree of the last search that kept its tree, when this
    // position follows from that one's by a stone of the side that was to
    // move there and maybe the other side's answer; and keep this tree for
    // the next. 0: a fresh tree, and nothing kept.
    int keep_tree;
};

struct search_result {
    int cell;         // the cell to play; -1 when the board is full
    long playouts;    // playouts run
    int proven;       // +1 the side to move wins, -1 it loses, 0 not proven
    int arena_full;   // a tree's slice of the arena ran full (the search went on without growing)
    long elapsed_ms;  // time the search took
    long kept_visits; // visits of the root taken over from the last search
    int stopped_early;  // the best move could no longer be overtaken
    long time_limit_ms;  // the time the search was given, 0 for none
};

// What the roots of trees (their arena indices) say together: the cell to
// play is one proven won in any tree; else the cell with the most visits,
// summed over the trees, that no tree proved lost; else the most visited
// cell; -1 when no root has children. proof is a root's proof, if any tree
// has one, for the side that is not to move; playouts and full are left 0.
struct root_summary {
    int cell;
    long playouts;
    int proof;
    int full;
    long best_visits;    // the chosen cell's summed visits
    long second_visits;  // the most summed visits of any other cell not proven lost
    int candidates;      // cells no tree proved lost
};
root_summary sum_roots(const int *roots, int count);

// Searches the position b with side to_move to play; last_stone is the other
// side's stone placed last (-1 for none).
search_result run_search(const fast_board *b, int to_move, int last_stone, const search_limits &limits);

// Stops the search under way from any thread (a controller's interrupt): it
// answers its best move so far at once. The request stays until it is
// cleared, so a controller clears it before the search it may interrupt;
// a search that meets it at its start answers after its first playout.
void search_interrupt();
void search_interrupt_clear();

// Drops the kept tree: the next search starts afresh (a game taken back or
// started anew).
void search_forget();

// Puts the search back to its state before the first search (the worker
// threads, once started, stay and wait).
void reset_search();

// How many threads were started so far (for doc/falcon.md's account and tests).
int search_threads_started();

// The trees of the last search (one per thread) and the arena index of each
// one's root.
int search_tree_count();
int search_tree_root(int tree);

#endif
