// The tree search of the computer player "falcon": Monte-Carlo tree search
// over the whole board, its tree in one fixed arena of nodes, with
// all-moves-as-first (RAVE) statistics, moves that win at once and moves that
// stop such a win, and won and lost positions proven and propagated up the
// tree. Each thread grows a tree of its own in its own slice of the arena,
// and the roots are summed to choose the move; with one thread and one seed
// the search is exactly repeatable. falcon/search.cpp drives a search: its
// threads, its clock and early stop, the kept trees and the move chosen;
// the trees' own workings are falcon/tree.h's.
#ifndef HEXGAME_FALCON_SEARCH_H
#define HEXGAME_FALCON_SEARCH_H

#include <cstdint>

#include "falcon/board.h"
#include "falcon/settings.h"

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

// The arena: ARENA_NODES nodes of 28 bytes (falcon/settings.h), of which a
// search uses at most its settings' arena_limit; tests lower it. Its 224 MiB
// are taken from the system by search_arena_ready, which the start-up calls
// when falcon may play and every search calls again; until then it is null,
// so that a game without falcon does not need that memory.
extern tree_node *search_arena;
// Takes the arena's memory when it is not yet taken: 1 when it is there, 0
// when the system refused it.
int search_arena_ready();
extern int search_arena_used;  // nodes of the last search

// The settings (falcon/settings.h), each piece of knowledge a switch:
// immediate wins and blocks (only the winning cell, or only the blocking
// cell, is searched), the solver (proofs), RAVE and the bridge replies in
// playouts; and the early stop: a search on the clock ends when the most
// visited move can no longer be overtaken in what is left of its time (or
// budget), or is the only move not proven lost.
// Hex knowledge (falcon/knowledge.h): at the root, and at a node once it has
// knowledge_visits visits, the position is analysed: a proof ends its
// search, and moves outside the must-play region or on inferior cells are
// taken out. The root is filled in, so every playout runs on the filled-in
// board: dead cells, and with fill_captured captured pairs too.
// Pattern priors (falcon/patterns.h): a new child's share of its siblings'
// learned pattern weights adds prior_weight * share / sqrt(visits + 1) to
// its value in the selection, so that the moves a strong player would
// consider are tried first and the bonus fades as the child's own results
// come in. Progressive widening: a child with a prior share p is selected
// only once its parent's visits N reach p * (N + 1) >= widening, the child
// with the largest prior at once (0: every child at once).
// The tuned constants of the selection and the expansion: the weight of the
// exploration term; the child's own visits at which RAVE's weight has fallen
// to about a half; a leaf is expanded on its visit number expansion_base +
// empty cells / expansion_step, a threshold divided by the square of the
// share of the tree's slice still free with slow_growth, so that a long
// search goes on growing, ever more slowly, instead of stopping at a full
// slice.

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

// The children of trees' roots summed cell by cell: the one summing that
// sum_roots and the analysis (falcon/analysis.h) read. root_sum_clear, then
// root_sum_add for each root (its arena index), under its tree's lock.
struct root_cell {
    int cell;
    unsigned visits;  // summed over the roots
    unsigned wins;    // of them, won by the cell's mover
    int proof;        // the last nonzero proof of the cell's child, 0 for none
    int lost;         // some root proved the cell lost
};
struct root_sum {
    int count;                    // cells, in the order the roots first list them
    root_cell cells[FAST_CELLS];
    int slot[FAST_CELLS];         // a cell's place in cells, -1 for none
    int won;                      // the first cell found proven won, -1 for none
    int proof;                    // the last nonzero proof of a root itself, 0 for none
};
void root_sum_clear(root_sum *s);
void root_sum_add(root_sum *s, int root);

// Searches the position b with side to_move to play, as settings say;
// last_stone is the other side's stone placed last (-1 for none). The
// settings are read once, when the search begins.
search_result run_search(const search_settings *settings, const fast_board *b, int to_move, int last_stone,
                         const search_limits &limits);

// Stops the search under way from any thread (a controller's interrupt): it
// answers its best move so far at once. The request stays until it is
// cleared, so a controller clears it before the search it may interrupt;
// a search that meets it at its start answers after its first playout.
void search_interrupt();
void search_interrupt_clear();
// Whether an interrupt is pending (for the solver, which stops on it too).
int search_interrupt_pending();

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
