// falcon's solver: depth-first proof-number search (df-pn) that proves who
// wins a position with either side to move. Each node is a board and the
// side to move; its proof number is the least work believed to prove that
// the side to move wins, its disproof number the least to prove it loses.
// The search goes down the child whose disproof number is least, with
// thresholds that send it back up once another child looks cheaper; a
// child's threshold is the runner-up's number times 1 + epsilon, so that the
// search does not thrash between two near-equal children. Results live in
// a transposition table (Zobrist keys, two entries a bucket, the one with
// less work below it replaced), where a position and the same turned half
// way round share an entry.
//
// At every node the solver uses falcon's knowledge of Hex: a cell that
// joins the side's edges at once wins; dead and captured cells are filled in
// (falcon/inferior.h), so that moves there are never tried; the side to
// move's virtual connection between its edges proves the node (falcon/vc.h),
// the other side's full connection proves it lost; the other side's semi
// connections leave only the cells common to their carriers (the must-play
// region), and an empty region proves the node lost; a move the other side
// kills with its answer (vulnerable), and a move whose cell another move
// tried leaves dead (dominated), is not tried (falcon/inferior.h). Every
// proven node gets
// its proof (the cells outside which the loser's stones change nothing), and
// a reply that refutes a move refutes every sibling outside its proof. The
// moves left are ordered, and their first numbers set, by one function
// (solver_ordering): by the electrical-resistance estimate
// (falcon/resistance.h) or, the settings' default, by the distance from the
// centre, the cells near the move that led to the node first.
//
// Everything lives in plain structs the caller keeps (large: a static or
// one allocation before solving), the table given by the caller; solving
// allocates nothing.
#ifndef HEXGAME_FALCON_SOLVER_H
#define HEXGAME_FALCON_SOLVER_H

#include <cstdint>

#include "falcon/board.h"
#include "falcon/resistance.h"
#include "falcon/settings.h"
#include "falcon/vc.h"

// One position of the table: 32 bytes.
struct solver_entry {
    std::uint64_t key;    // 0 for a free slot
    // Of a proven entry on a board of at most 64 cells: its proof, the
    // cells (one bit each, as falcon/vc.h numbers them) outside which the
    // loser's stones change nothing; every cell where it is not known.
    std::uint64_t proof;
    std::uint32_t pn, dn; // SOLVER_INFINITY for proven (dn) or disproven (pn)
    std::uint32_t work;   // nodes expanded below it, at most 2^32 - 1
    std::int16_t best;    // the winning move of a proven node; the child worked on most otherwise; -1
    std::int16_t unused;
};

constexpr std::uint32_t SOLVER_INFINITY = 0x7fffffff;
constexpr int SOLVER_MOST_MOVES = MAX_SIZE * MAX_SIZE;
constexpr int SOLVER_MOST_DEPTH = MAX_SIZE * MAX_SIZE + 1;

// The moves of a node, best first, into moves (count of them, on b with
// side to move): the ordering sorts them in place and gives each a cost of
// at least 1 in cost, 1 for the moves most likely to win; the solver
// starts an unexplored child with that cost as its disproof number. A
// learned ordering takes the place of the default by the same signature.
using solver_ordering = void (*)(void *context, const fast_board *b, int side, int *moves, int count,
                                 std::uint32_t *cost);
// The solver's own (its context the solver_state): with the settings'
// use_ordering, each move by the share of both sides' resistance current
// through its cell; else by the distance from the centre, every cost 1.
void solver_resistance_ordering(void *context, const fast_board *b, int side, int *moves, int count,
                                std::uint32_t *cost);

// The key of a position with the side to move, and of the same position
// turned half way round (a position of the same value): the table files
// both under the smaller.
struct solver_key {
    std::uint64_t plain;
    std::uint64_t turned;
};

// One level of the search under way.
struct solver_frame {
    fast_board board;   // as the node was entered
    fast_board filled;  // with dead and captured cells filled in
    solver_key key;         // of board with the side to move
    int last_move;          // the move that led here; -1 at the root
    // Whether the other side's connections, as computed here, join its
    // edges (a full or a semi); 1 when they were not computed.
    int their_edge;
    solver_key filled_key;  // of filled with the side to move
    // The cells the fill-in filled, and the carriers of the other side's
    // edge semis when the must-play region left moves out.
    vc_set fill;
    int must_play_used;
    vc_set must_play_union;
    // The moves left out as vulnerable or dominated, each with its
    // neighbours: a lost node's proof holds them, so that its loser's
    // stones elsewhere leave every one of them left out for the same reason.
    int vulnerable_used;
    vc_set vulnerable_cells;
    // When the search returned with the node proven either way: its proof,
    // the cells outside which stones of the loser leave the result as it
    // is (a set that may hold more cells than needed; every cell when
    // nothing better is known), and its move (the winner's, when it is the
    // side to move).
    int proven;
    int best;
    vc_set proof;
    int count;
    int moves[SOLVER_MOST_MOVES];
    std::uint32_t cost[SOLVER_MOST_MOVES];
    // The children's numbers as last seen, for when the table lost them:
    // the search always goes on from what it learnt.
    std::uint32_t child_pn[SOLVER_MOST_MOVES];
    std::uint32_t child_dn[SOLVER_MOST_MOVES];
    std::uint64_t child_proof[SOLVER_MOST_MOVES];  // a proven child's proof, as the table keeps it
    std::uint32_t pn, dn;  // the node's numbers when its search returned
};

// What a solve found.
struct solver_result {
    int winner;   // 1 or 2; 0 when the budget ended first
    int move;     // a winning move of the side to move, when it wins (a cell of falcon's board); else -1
    long nodes;   // nodes expanded
    double ms;    // time taken
};

// Counters of one solve, for measurements.
struct solver_counters {
    long nodes;          // nodes expanded
    long vc_proofs;      // nodes proven by the side to move's connection
    long vc_disproofs;   // nodes disproven by the other side's full connection
    long must_play_cuts; // moves left out by the must-play region
    long empty_must_play;// nodes disproven by an empty must-play region
    long filled;         // cells filled in, summed over nodes
    long revisits;       // nodes expanded again (the table held them already)
    long proof_cuts;     // moves refuted by another reply's winning connection
    long vulnerable_cuts;// moves left out as vulnerable
    long dominated_cuts; // moves left out as dominated by a move tried
};

// The connections of one side on one filled board, as the last computation
// of them found (a node expanded again finds them here): the board's key
// with that side to move, 0 for a free slot.
constexpr int SOLVER_VC_MEMO = 16384;  // a power of two
struct solver_vc_memo {
    std::uint64_t key;
    vc_result result;
};

struct solver_state {
    solver_settings settings;
    solver_entry *table;
    long entries;  // a power of two, at most what the caller gave
    solver_ordering order;
    void *order_context;
    std::uint64_t zobrist[2][FAST_CELLS];
    std::uint64_t white_to_move;  // xored in when side 1 is to move
    std::uint64_t empty_board;    // the key of the empty board with side 2 to move
    int turn_sum;                 // a cell and its turned cell add up to this (on the board solved)
    int board_cells;              // cells of the board solved
    resistance_result circuits[2];  // the default ordering's scratch
    vc_state vc;
    vc_result mine, theirs;
    solver_vc_memo vc_memo[SOLVER_VC_MEMO];
    solver_counters counters;
    long node_budget;
    double deadline;  // on monotonic_ms; 0 for none
    int (*interrupted)();  // asked at every node whether to stop (a controller's interrupt); may be nullptr
    int stopped;      // the budget ended, or the interrupt came
    int cells[FAST_CELLS];
    int ordering_last;  // the move before the node being ordered; -1 for none
    unsigned char tried[FAST_CELLS];  // scratch of an expansion: the moves it keeps
    solver_frame frames[SOLVER_MOST_DEPTH];
};

// Sets the solver up with the table of the caller (entries of them; the
// largest power of two within both that and settings->table_entries is
// used) and settings; the default ordering; an empty table.
void solver_init(solver_state *s, solver_entry *table, long entries, const solver_settings *settings);
// Forgets everything the table holds.
void solver_clear(solver_state *s);

// Who wins b with to_move to play, within node_budget expanded nodes and
// time_ms (either 0 for the settings' budget; both 0 there for none). A
// board already joined for a side is won by it. Repeatable by node budget:
// the same table, settings and position give the same answer.
solver_result solver_solve(solver_state *s, const fast_board *b, int to_move, long node_budget, long time_ms);

// Every winning move of to_move on b, each one proven by a solve of the
// position after it, all within the budget together (node_budget nodes and
// time_ms; 0 for none): into moves (room for FAST_CELLS) in increasing cell
// order. A position the solver proves lost has none, at once. Returns 1
// when every empty cell was decided, 0 when the budget left some undecided
// (those are not listed).
int solver_winning_moves(solver_state *s, const fast_board *b, int to_move, long node_budget, long time_ms,
                         int *moves, int *count);

// What the table proves of to_move's move at cell on b, as the solver
// reached it (b filled in first, as the solver does): -1 the move loses,
// +1 it wins, 0 not known (a cell the fill-in takes is not known either).
int solver_move_known(solver_state *s, const fast_board *b, int to_move, int cell);

// The proof's principal variation of b (after a solve that proved it): the
// winner's moves as the table holds them and the loser's replies that took
// the most work, until the table or the knowledge ends it. Into moves (room
// for most); returns how many.
int solver_principal_variation(solver_state *s, const fast_board *b, int to_move, int *moves, int most);

#endif
