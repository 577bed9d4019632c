// falcon's settings: every switch and tuned constant of the search, the
// arena's limit, the kept tree, the overrides of a move's budget and time,
// the level, think time and threads of a search on the clock, and the hooks
// that show a search under way. One struct, its defaults written here once:
// the start-up fills it from the command line, the engine protocol's param
// edits it, match programs and tests set fields of it and put the whole
// struct back afterwards.
#ifndef HEXGAME_FALCON_SETTINGS_H
#define HEXGAME_FALCON_SETTINGS_H

#include <cstdint>

struct fast_board;

// The levels: 1 a beginner can beat, MAX_LEVEL the strongest the time limit
// allows; the level and the time limit of a move when none is given.
constexpr int MAX_LEVEL = 6;
constexpr int FALCON_DEFAULT_LEVEL = 5;
constexpr int FALCON_DEFAULT_THINK_MS = 1000;
// The longest time limit of a move, in milliseconds.
constexpr int MAX_THINK_MS = 3600 * 1000;
// The most search threads; without a number given, one per core, at most
// FALCON_MOST_DEFAULT_THREADS.
constexpr int MAX_THREADS = 64;
constexpr int FALCON_MOST_DEFAULT_THREADS = 4;

// The arena of the search's trees: 8 Mi nodes of 28 bytes, 224 MiB, of which
// a search touches only what it uses.
constexpr int ARENA_NODES = 8 * 1024 * 1024;

// What the search does, each piece of knowledge a switch so that it can be
// measured (falcon/search.h says what each one means).
struct search_settings {
    int use_wins = 1;                  // immediate wins and blocks
    int use_solver = 1;                // proven positions
    int use_rave = 1;                  // all-moves-as-first statistics
    int use_bridges = 1;               // bridge replies in the playouts
    int use_knowledge = 1;             // virtual connections and inferior cells
    unsigned knowledge_visits = 400;   // visits of a node before its analysis
    int fill_captured = 0;             // captured pairs in the fill-in (no gain measured)
    int use_early_stop = 1;            // stop when the best move cannot be overtaken
    int use_patterns = 1;              // pattern priors for new children
    double prior_weight = 1.0;         // the priors' weight in the selection (tuned by matches)
    double widening = 2;               // progressive widening by the priors (tuned by matches), 0 for none
    double exploration = 0.01;         // weight of the exploration term (tuned by matches)
    double rave_equivalence = 600;     // own visits where RAVE weighs about half
    int expansion_base = 2;            // a leaf grows children on visit base + empties / step
    int expansion_step = 48;
    int slow_growth = 1;               // the expansion slows as the tree's slice fills
    int arena_limit = ARENA_NODES;     // nodes the search may use, at most ARENA_NODES
    int vc_or_depth = 2;               // the analysis's OR rule (falcon/vc.h's or_depth; tuned by matches): 0 the first full found
};

// The proof-number solver (falcon/solver.h): its table, its budget and each
// piece of its knowledge a switch, so that what each one saves can be
// measured.
struct solver_settings {
    long table_entries = 1L << 20;  // entries of the transposition table the solver uses
    long node_budget = 0;           // expanded nodes a solve may take; 0 for none
    long time_ms = 0;               // time a solve may take; 0 for none
    double epsilon = 0.25;          // a child's threshold is the runner-up's number times 1 + epsilon
    int use_vc = 1;                 // edge connections prove (own) or disprove (the other side's full)
    int use_must_play = 1;          // only the cells common to the other side's edge semis are tried
    int use_fill = 1;               // dead cells filled in (and so never tried)
    int fill_captured = 1;          // captured pairs filled in too
    int fill_wide_dead = 1;         // dead cells by the wider rule (falcon/inferior.h)
    int prune_vulnerable = 1;       // moves the other side can kill at once are not tried
    int prune_dominated = 1;        // nor a move killed by the side's own stone on a move tried
    int use_ordering = 0;           // moves ordered by the resistance estimate, not by the centre (as few
                                    // nodes, twice the time: doc/falcon.md)
    int order_near_last = 2;        // the centre ordering puts moves this near the last move first (0: none)
    int use_initial = 1;            // with the resistance ordering, children's first disproof numbers from it
    int use_proof_cut = 1;          // a refuted move's proof refutes every sibling outside it too
    int skip_hopeless_vc = 1;       // the side to move's connections are not computed where its parent found
                                    // it no edge connection (one stone of the other side since)
    int vc_empty_pairs = 2;         // connections between two empty cells too: 2 local ones, 1 all, 0 none (falcon/vc.h)
    long vc_work = 0;               // the bound of a connection computation's work; 0 for falcon/vc.h's
    int vc_fulls = 8;               // fulls kept of one pair (falcon/vc.h's own: 4)
    int vc_semis = 24;              // semis kept of one pair (falcon/vc.h's own: 12)
    int vc_or_depth = 2;            // the OR rule's sets of semis (falcon/vc.h's own: 0, the first found)
    // In play (falcon/play.h): the share of a clock search's time the
    // solver takes on the root first, 0 for none; only on boards with at
    // most play_empties empty cells.
    double play_share = 0.3;
    int play_empties = 80;
    int play_rest = 1;  // the time a clock search's tree leaves unused (it stopped early) goes to the solver too
    // In play on the clock: a position of falcon's opening book (falcon/book.h) is answered by its move, and
    // the move's time goes to the solver on the position after it.
    int use_book = 1;
};

// The search led by the network (falcon/netsearch.h) in place of the tree's
// playouts, for a search on the clock (the top level), or at a budget of
// visits of its own in place of the clock; the levels with a budget of
// playouts keep the tree.
struct network_settings {
    int use = 0;                     // 1: the network search plays the clock's moves
    long visits = 0;                 // a budget of visits a move in place of the clock (repeatable); 0 for none
    double puct = 1.5;               // c of the selection
    double fpu_reduction = 0.2;      // a new child's Q: its parent's less this
    unsigned analysis_visits = 64;   // visits of a node before its analysis; 0 for the root's only
    int use_knowledge = 1;           // the root's fill-in and analysis, and the other nodes'
    double noise = 0;                // share of the root's priors replaced by random ones (self-play)
};

// A search under way shown to someone: the playouts so far, the best cell so
// far and the board searched.
using search_display = void (*)(long playouts, int best_cell, const fast_board *b);
// When a search shows itself: first once it has run this long, then this often.
constexpr long SEARCH_PROGRESS_AFTER_MS = 200;
constexpr long SEARCH_PROGRESS_EVERY_MS = 100;

struct falcon_settings {
    search_settings search;
    solver_settings solver;
    network_settings network;
    int level = 0;                 // 1..MAX_LEVEL; 0 for FALCON_DEFAULT_LEVEL
    int think_ms = 0;              // the time limit of a move; 0 for FALCON_DEFAULT_THINK_MS
    int threads = 0;               // 1..MAX_THREADS; 0 for one per core
    // A playout budget in place of the level's, for match programs that
    // compare searches at equal playouts; 0 for the level's.
    long playouts_override = 0;
    // The time for the next move as a controller's clock sets it, 0 for
    // the think time.
    long time_ms_override = 0;
    // 1: each search starts from the subtree of the last one that the moves
    // since then lead to; 0: every search starts afresh.
    int keep_tree = 1;
    // The thinking line of the console (about every 100 ms), and what ends
    // it after the move; nullptr for none.
    search_display thinking = nullptr;
    void (*thinking_end)() = nullptr;
    // A controller's live display of the search under way; nullptr for none.
    search_display display = nullptr;
};

// The settings every search of the game takes.
extern falcon_settings falcon_config;

// What one search is allowed.
struct search_limits {
    long playouts;  // the budget; 0 for none (the time limit only)
    long time_ms;   // the time limit of the move; 0 for none
    int threads;    // 1..MAX_THREADS
    std::uint64_t seed;
    // Called by the calling thread about every SEARCH_PROGRESS_EVERY_MS once
    // the search has run SEARCH_PROGRESS_AFTER_MS, with the playouts (the
    // network search: the visits) so far and the best cell so far; may be
    // nullptr.
    search_display progress;
    // 1: start from the tree of the last search that kept its tree, when this
    // position follows from that one's by a stone of the side that was to
    // move there and maybe the other side's answer; and keep this tree for
    // the next. 0: a fresh tree, and nothing kept.
    int keep_tree;
};

// The playout budget of a level, 1..MAX_LEVEL (another level counts as the
// default): 0 for the top level, which searches until the time limit.
long level_playouts(int level);
// The level, the think time and the threads the settings ask for, with the
// defaults filled in; cores is the machine's (0 when unknown).
int settings_level(const falcon_settings *s);
int settings_think_ms(const falcon_settings *s);
int settings_threads(const falcon_settings *s, int cores);
// The time limit of the search of a move: the controller's time or the think
// time, less what stays in hand for a busy machine.
long settings_move_ms(const falcon_settings *s);

// Reads a time in seconds, digits with at most three decimals after a point
// ("2", "0.5", "1.25"; not ".5", "5." or "1.2345"), into milliseconds: the
// one grammar of the command line's --think, the protocol's think parameter
// and its clock. Returns 0 for anything else and beyond most_ms, leaving
// *ms untouched.
int parse_seconds(const char *text, long most_ms, long *ms);
// A think time: parse_seconds, more than 0 and at most MAX_THINK_MS.
int parse_think_time(const char *text, int *ms);

// The limits of a search at the settings' level. playouts > 0 is a budget of
// the caller's own, searched whole on one thread without the clock;
// otherwise the override's or the level's budget, bounded by the clock at the
// top level always and at a level with a budget only when a think time or a
// controller's time is given, so that a level repeats by seed on any machine.
// A search with a budget runs on one thread; one on the clock on the
// settings' threads. Seed, progress and the kept tree are left 0.
search_limits level_limits(const falcon_settings *s, long playouts, int cores);

#endif
