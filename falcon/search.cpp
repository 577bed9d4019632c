#include "falcon/search.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/clock.h"
#include "falcon/inferior.h"
#include "falcon/knowledge.h"
#include "falcon/netsearch.h"
#include "falcon/patterns.h"
#include "falcon/tree.h"
#include "platform/threads.h"

int search_arena_used = 0;  // nodes used by the last search

namespace {

// How often the calling thread asks whether the best move can still be
// overtaken.
constexpr double EARLY_STOP_EVERY_MS = 20;

// One thread's working space: its board, empty cells and path through the
// tree.
struct search_worker {
    fast_board board;
    empty_cells empties;
    int path[FAST_CELLS + 1];
    int depth;         // the depth of the path's leaf
    int playout_side;  // the side to move where the playout starts
    int playout_last;  // the stone placed just before it
    std::uint64_t rng;
};
search_worker workers[MAX_THREADS];

// The analysis's working space (about 1.8 MB each) for the first threads
// only: with it for every possible thread the program's data would grow by
// over 100 MB of address space, which a machine with a limit on it may not
// give. Threads beyond these search without the analysis.
constexpr int KNOWLEDGE_THREADS = 8;
knowledge_state worker_knowledge[KNOWLEDGE_THREADS];

// The position searched.
fast_board root_board;
empty_cells root_empties;
int root_to_move = 1;
int root_last_stone = -1;

// One tree per thread (root parallelism): thread i grows tree i alone in
// its own slice of the arena, under its own lock, which the calling thread
// takes only to read the tree's root; the roots' children are summed when
// the move is chosen. A lock no other thread wants costs next to nothing,
// where one lock for a shared tree made two threads slower than one.
static_assert(MOST_TREES >= MAX_THREADS, "a lock for every tree");
search_tree trees[MAX_THREADS];
int tree_count = 1;

// The shared search state.
std::atomic<long> playouts_begun{0};  // against the budget
long playout_budget = 0;
std::atomic<int> search_halt{0};  // a root proven or the budget spent: no playout begins
std::atomic<int> search_stop{0};  // out of time: no playout begins or is recorded
std::atomic<int> search_interrupted{0};  // a controller asked the search to stop

// The tree kept for the next search: the position of its roots, and how the
// arena was cut into slices then.
struct kept_trees {
    int valid;
    int to_move;
    int count;        // trees
    int arena_limit;  // the settings' arena limit then
    fast_board board;
    fast_board searched;  // the board its trees searched: board, maybe filled in
};
kept_trees kept{};

// The worker threads: created once, they wait for the next search. Under the
// pool's lock.
int pool_generation = 0;   // one more for each search
int pool_threads = 1;      // threads of the current search, the caller's included
int pool_busy = 0;         // worker threads still searching
int threads_started = 0;   // worker threads created so far

// Whether worker i may begin a playout in tree i, with the tree's lock held:
// not once the search stopped or halted, nor in a proven tree (which halts
// the other trees too), nor past the budget. Counts the playout begun.
bool playout_may_begin(int i) {
    if (search_stop.load(std::memory_order_relaxed) || search_halt.load(std::memory_order_relaxed))
        return false;
    if (search_arena[trees[i].root].proof != 0) {
        search_halt.store(1);  // the other trees stop too
        return false;
    }
    // Counted with or without a budget: the early stop estimates the
    // playouts left from the rate so far.
    const long begun = playouts_begun.fetch_add(1);
    return !(playout_budget > 0 && begun >= playout_budget);
}

// Whether the leaf node at depth of tree t, with empties cells left, gets a
// playout without growing: too few visits yet, or a full slice, which grows
// no more (the search goes on in the tree it has).
bool leaf_waits(const search_tree *t, const tree_node *node, int depth, int empties) {
    return t->full || (depth > 0 && node->visits < expansion_threshold(t, empties));
}

// Gives the leaf index at depth of worker w's path in tree t its children,
// with side to play after the stone last. Returns 0 when the slice is full.
int grow_leaf(search_tree *t, const search_worker *w, int index, int depth, int side, int last) {
    // The stone before the other side's last is this side's own (none known
    // at the root and its children).
    const int own_last = depth >= 2 ? search_arena[w->path[depth - 1]].move : -1;
    if (!expand_node(t, index, &w->board, side, last, own_last)) {
        t->full = 1;
        return 0;
    }
    return 1;
}

// Walks worker i down tree i from the root, with the tree's lock held:
// visits, expansions, the analysis and proofs on the way, the stones of the
// path on the worker's board. Returns the winner when the walk ends at a
// proven node, else 0 with the worker's depth, playout_side and playout_last
// set for the playout from its leaf.
int descend(int i) {
    search_worker *w = &workers[i];
    search_tree *t = &trees[i];
    const int root = t->root;
    int depth = 0;
    int winner = 0;
    std::memcpy(&w->board, &root_board, sizeof root_board);
    std::memcpy(&w->empties, &root_empties, sizeof root_empties);
    int index = root;
    int side = root_to_move;
    int last = root_last_stone;
    w->path[0] = root;
    search_arena[root].visits++;
    for (;;) {
        tree_node *node = &search_arena[index];
        if (node->proof != 0) {
            winner = node->proof > 0 ? mover_at(depth, root_to_move) : 3 - mover_at(depth, root_to_move);
            if (depth > 0)
                propagate_proof(w->path, depth);
            break;
        }
        if (node->child_count == 0) {
            if (leaf_waits(t, node, depth, w->empties.count) || !grow_leaf(t, w, index, depth, side, last))
                break;
            if (node->proof != 0)
                continue;  // proven by its children: handled above
            if (node->child_count == 0)
                break;
        }
        if (active_settings.use_knowledge && active_settings.use_solver && i < KNOWLEDGE_THREADS && !node->known &&
            (depth == 0 || node->visits >= active_settings.knowledge_visits)) {
            apply_knowledge(node, &w->board, side, &worker_knowledge[i], depth == 0);
            if (node->proof != 0)
                continue;
        }
        const int child = select_child(node);
        if (child < 0) {
            node->proof = 1;  // every child lost
            continue;
        }
        tree_node *next = &search_arena[child];
        next->visits++;
        w->board.cell[next->move] = static_cast<unsigned char>(side);
        empty_cells_take(&w->empties, next->move);
        last = next->move;
        side = 3 - side;
        index = child;
        w->path[++depth] = child;
    }
    w->depth = depth;
    if (winner == 0) {
        w->playout_side = side;  // the playout runs outside the lock
        w->playout_last = last;
    }
    return winner;
}

// Records the result of worker i's playout in tree i along its path, under
// the tree's lock. Returns 0 when the clock stopped the search: its move is
// chosen, and a playout that comes back late is dropped.
int record_playout(int i, int winner) {
    const search_worker *w = &workers[i];
    tree_lock_take(i);
    if (search_stop.load(std::memory_order_relaxed)) {
        tree_lock_give(i);
        return 0;
    }
    record_result(w->path, w->depth, winner, &w->board, root_to_move);
    trees[i].done++;
    tree_lock_give(i);
    return 1;
}

// One playout of worker i in tree i: down the tree, out to the end of the
// board (without the tree's lock), and its result back up. Returns 0 when
// the search is to stop.
int search_once(int i) {
    search_worker *w = &workers[i];
    tree_lock_take(i);
    if (!playout_may_begin(i)) {
        tree_lock_give(i);
        return 0;
    }
    int winner = descend(i);
    tree_lock_give(i);
    if (winner == 0) {
        winner = fast_playout(&w->board, &w->empties, w->playout_side, w->playout_last, active_settings.use_bridges,
                              &w->rng);
    }
    return record_playout(i, winner);
}

// What the trees' roots say together, with every tree's lock held.
root_summary summarize_roots() {
    int roots[MAX_THREADS] = {};
    for (int i = 0; i < tree_count; i++) {
        tree_lock_take(i);  // workers take only their own: no order to fear
        roots[i] = trees[i].root;
    }
    root_summary s = sum_roots(roots, tree_count);
    int used = 0;
    for (int i = 0; i < tree_count; i++) {
        s.playouts += trees[i].done;
        s.full |= trees[i].full;
        used += trees[i].used - trees[i].base;
        tree_lock_give(i);
    }
    search_arena_used = used;
    return s;
}

void worker_search(int index) {
    while (!search_stop.load(std::memory_order_relaxed) && search_once(index)) {
    }
}

// A worker thread: waits for each search and takes part in it when the
// search has threads enough.
void worker_main(int index) {
    int seen = 0;
    for (;;) {
        pool_lock_take();
        while (pool_generation == seen)
            pool_wait_begin();
        seen = pool_generation;
        const bool takes_part = index < pool_threads;
        pool_lock_give();
        if (!takes_part)
            continue;
        worker_search(index);
        pool_lock_take();
        if (--pool_busy == 0)
            pool_signal_idle();
        pool_lock_give();
    }
}

// Waits until no worker thread is searching.
void wait_for_workers() {
    pool_lock_take();
    while (pool_busy > 0)
        pool_wait_idle();
    pool_lock_give();
}

// Starts worker threads 1..threads-1 that do not exist yet, and returns the
// threads the search has: the calling thread and the workers that run. A
// thread that cannot be started is not counted, and no later one is tried
// in this search. Threads are never ended: they wait between searches for
// the rest of the run.
int start_workers(int threads) {
    while (threads_started + 1 < threads) {
        if (!thread_start(worker_main, threads_started + 1))
            break;
        threads_started++;
    }
    return threads_started + 1 < threads ? threads_started + 1 : threads;
}

// The stones by which the position b, side to_move to play, follows from the
// kept one (fast_moves_since); -1 when none is kept for this size.
int moves_since_kept(const fast_board *b, int to_move, int *moves) {
    if (!kept.valid || kept.board.size != b->size)
        return -1;
    return fast_moves_since(&kept.board, kept.to_move, b, to_move, moves);
}

// Whether the most visited move can no longer be overtaken: it is the only
// move not proven lost, or the second one would need more visits than the
// search has left (remaining playouts).
bool best_is_settled(double remaining) {
    const root_summary now = summarize_roots();
    if (now.proof != 0 || now.cell < 0)
        return false;  // a proof stops the search by itself
    if (now.candidates == 1)
        return true;
    return static_cast<double>(now.best_visits - now.second_visits) > remaining;
}

// The threads the search gets: the limits' count within 1..MAX_THREADS, one
// without locks, and no more than can be started. The last search's workers
// may still be finishing a playout that the clock cut off: the trees, and
// the settings their playout reads, are theirs until they are done.
int ready_threads(int wanted) {
    int threads = wanted < 1 ? 1 : wanted > MAX_THREADS ? MAX_THREADS : wanted;
    if (!threads_ready())
        threads = 1;  // no locks for workers: the calling thread searches alone
    if (threads_started > 0)
        wait_for_workers();
    if (threads > 1)
        threads = start_workers(threads);
    return threads;
}

// Sets the position searched up from b: with the knowledge, its filled-in
// board, unless the fill-in decides the game (then the real board is
// searched, where its proof is made); its empty cells, its patterns.
void set_root(const fast_board *b, int to_move, int last_stone) {
    std::memcpy(&root_board, b, sizeof root_board);
    if (active_settings.use_knowledge) {
        static fast_board filled;
        std::memcpy(&filled, b, sizeof filled);
        inferior_fill(&filled, active_settings.fill_captured);
        if (!fast_has_won(&filled, 1) && !fast_has_won(&filled, 2))
            std::memcpy(&root_board, &filled, sizeof root_board);
    }
    empty_cells_of(&root_board, &root_empties);
    pattern_prepare(&root_board);
    fill_inverse_roots();
    root_to_move = to_move;
    root_last_stone = last_stone;
}

// Bounds the settings' arena limit by the arena and returns the trees it has
// room for, at most threads: each tree's slice holds its root and at least
// one expansion.
int fit_slices(int threads) {
    search_arena_used = 0;
    if (active_settings.arena_limit > ARENA_NODES || active_settings.arena_limit < 1)
        active_settings.arena_limit = ARENA_NODES;
    const int room = active_settings.arena_limit / (FAST_CELLS + 1);
    if (threads > room)
        threads = room < 1 ? 1 : room;
    return threads;
}

// Whether the kept trees searched the root board less the since moves: they
// hold only the cells their board left empty, so a stone on a cell filled in
// then, or a fill-in that differs, starts afresh.
bool kept_board_leads_here(const fast_board *b, const int *moves, int since) {
    return fast_leads_to(&kept.searched, b, moves, since, &root_board);
}

// The moves (0..2, into moves) by which the kept trees lead to the position
// b with side to_move to play, searched on threads trees; -1 when they do
// not serve: none is wanted or kept, the arena is cut otherwise, or the
// position does not follow from theirs.
int moves_to_reuse(const fast_board *b, int to_move, int threads, int keep_tree, int *moves) {
    if (!keep_tree || kept.count != threads || kept.arena_limit != active_settings.arena_limit)
        return -1;
    const int since = moves_since_kept(b, to_move, moves);
    if (since >= 0 && !kept_board_leads_here(b, moves, since))
        return -1;
    return since;
}

// Sets the threads trees up, each in its slice: from its kept tree down the
// since moves when that serves, else afresh. Returns the visits their roots
// bring from the last search.
long plant_trees(int threads, int slice, const int *moves, int since) {
    tree_count = threads;
    long kept_visits = 0;
    for (int i = 0; i < threads; i++) {
        search_tree *t = &trees[i];
        if (since < 0 || !reuse_tree(t, moves, since))
            fresh_tree(t, i * slice, i + 1 == threads ? active_settings.arena_limit : (i + 1) * slice);
        kept_visits += search_arena[t->root].visits;
        t->full = 0;
        t->done = 0;
    }
    return kept_visits;
}

// Seeds each worker's playouts from the search's seed, one stream per thread.
void seed_workers(int threads, std::uint64_t seed) {
    for (int i = 0; i < threads; i++)
        workers[i].rng = rng_seeded(seed + 0x1000193ULL * static_cast<std::uint64_t>(i));
}

// Notes the position b, with side to_move to play, whose trees the next
// search may take over (when keep_tree), and how the arena is cut for them.
void keep_position(const fast_board *b, int to_move, int threads, int keep_tree) {
    kept.valid = keep_tree;
    kept.to_move = to_move;
    kept.count = threads;
    kept.arena_limit = active_settings.arena_limit;
    std::memcpy(&kept.board, b, sizeof kept.board);
    std::memcpy(&kept.searched, &root_board, sizeof kept.searched);
}

// Opens the search with its playout budget (0 for none) and sets the worker
// threads 1..threads-1 to it.
void dispatch(int threads, long budget) {
    playouts_begun.store(0);
    playout_budget = budget;
    search_halt.store(0);
    search_stop.store(0);
    if (threads > 1) {
        pool_lock_take();
        pool_threads = threads;
        pool_busy = threads - 1;
        pool_generation++;
        pool_signal_begin();
        pool_lock_give();
    }
}

// The playouts the search has left after elapsed of its limit ms: at the
// rate so far, and no more than its budget leaves.
double playouts_left(const search_limits &limits, double limit, double elapsed) {
    const double begun = static_cast<double>(playouts_begun.load(std::memory_order_relaxed));
    double remaining = begun / elapsed * (limit - elapsed);
    if (limits.playouts > 0 && static_cast<double>(limits.playouts) - begun < remaining)
        remaining = static_cast<double>(limits.playouts) - begun;
    return remaining;
}

// How the calling thread's loop ended: the playouts stopped by themselves
// (budget, proof), or the move is wanted at once (out of time or
// interrupted, or the best move settled).
enum class search_end { spent, cut, settled };

// The calling thread's part, begun at start: it searches too, shows the
// progress, keeps the clock and stops the search early once the best move
// can no longer be overtaken.
search_end search_and_watch(const search_limits &limits, double start) {
    const double limit = static_cast<double>(limits.time_ms);
    double next_progress = SEARCH_PROGRESS_AFTER_MS;
    double next_check_ms = EARLY_STOP_EVERY_MS;
    while (search_once(0)) {
        const double elapsed = monotonic_ms() - start;
        if ((limits.time_ms > 0 && elapsed >= limit) || search_interrupted.load(std::memory_order_relaxed))
            return search_end::cut;
        if (limits.progress != nullptr && elapsed >= next_progress) {
            next_progress = elapsed + SEARCH_PROGRESS_EVERY_MS;
            const root_summary now = summarize_roots();
            limits.progress(now.playouts, now.cell, &root_board);
        }
        // Only a search on the clock stops early: a search with a budget
        // alone runs it whole, since the solver may still prove the most
        // visited move lost or another one won (and a level's budget is what
        // makes its game repeatable).
        if (!active_settings.use_early_stop || limits.time_ms <= 0 || elapsed < next_check_ms)
            continue;
        next_check_ms = elapsed + EARLY_STOP_EVERY_MS;
        if (best_is_settled(playouts_left(limits, limit, elapsed)))
            return search_end::settled;
    }
    return search_end::spent;
}

// Stops the search as its loop ended. Out of time (or settled, or
// interrupted), the move is chosen at once: a playout that comes back later
// is dropped, so a worker that is not given the processor soon does not make
// the move late. Otherwise (budget, proof) the workers are about to stop and
// their last playouts count.
void stop_search(search_end end, int threads) {
    if (end != search_end::spent) {
        search_stop.store(1);
        return;
    }
    search_halt.store(1);
    if (threads > 1)
        wait_for_workers();  // each stops at its next playout's start
    search_stop.store(1);
}

// Fills the result in from the trees' roots once the search stopped.
void take_result(search_result *result, double start, long time_ms) {
    const root_summary summary = summarize_roots();
    result->cell = summary.cell;
    result->playouts = summary.playouts;
    result->proven = -summary.proof;
    result->arena_full = summary.full;
    result->elapsed_ms = static_cast<long>(monotonic_ms() - start);
    result->time_limit_ms = time_ms;
}

}  // namespace

search_result run_search(const search_settings *settings, const fast_board *b, int to_move, int last_stone,
                         const search_limits &limits) {
    const double start = monotonic_ms();
    search_result result{};
    net_search_last = 0;
    result.cell = -1;
    if (!search_arena_ready())
        return result;
    int threads = ready_threads(limits.threads);
    // Only now that the last search's workers are done: a late playout of
    // theirs still read the settings.
    active_settings = *settings;
    set_root(b, to_move, last_stone);
    result.cell = -1;
    if (root_empties.count == 0) {
        kept.valid = 0;
        return result;
    }
    threads = fit_slices(threads);
    int moves[2] = {-1, -1};
    const int since = moves_to_reuse(b, to_move, threads, limits.keep_tree, moves);
    result.kept_visits = plant_trees(threads, active_settings.arena_limit / threads, moves, since);
    seed_workers(threads, limits.seed);
    keep_position(b, to_move, threads, limits.keep_tree);
    dispatch(threads, limits.playouts);
    const search_end end = search_and_watch(limits, start);
    result.stopped_early = end == search_end::settled;
    stop_search(end, threads);
    take_result(&result, start, limits.time_ms);
    return result;
}

void search_interrupt() { search_interrupted.store(1); }

void search_interrupt_clear() { search_interrupted.store(0); }

int search_interrupt_pending() { return search_interrupted.load(std::memory_order_relaxed); }

void search_forget() {
    if (threads_started > 0)
        wait_for_workers();
    kept.valid = 0;
    net_search_forget();
}

void reset_search() {
    if (threads_started > 0)
        wait_for_workers();
    kept.valid = 0;
    net_search_forget();
    search_arena_used = 0;
    active_settings = search_settings{};
    tree_count = 1;
    trees[0] = search_tree{0, ARENA_NODES, 0, 0, 0, 0};
    playouts_begun.store(0);
    search_halt.store(0);
    search_stop.store(0);
}

int search_threads_started() { return threads_started; }

int search_tree_count() { return search_arena != nullptr ? tree_count : 0; }

int search_tree_root(int tree) { return tree >= 0 && tree < tree_count ? trees[tree].root : -1; }
