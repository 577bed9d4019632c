#include "players/falcon_search.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/options.h"
#include "players/falcon_threads.h"

tree_node search_arena[ARENA_NODES];   // the tree of the current search
int search_arena_limit = ARENA_NODES;  // nodes the search may use
int search_arena_used = 0;             // nodes used by the last search

int search_use_wins = 1;     // immediate wins and blocks
int search_use_solver = 1;   // proven positions
int search_use_rave = 1;     // all-moves-as-first statistics
int search_use_bridges = 1;  // bridge replies in the playouts

namespace {

// How much RAVE counts against a child's own statistics: its weight halves
// when the child's own visits reach this number (about).
constexpr double RAVE_EQUIVALENCE = 600.0;
// Weight of the exploration term.
constexpr double EXPLORATION = 0.25;
// The progress line's timing.
constexpr long PROGRESS_AFTER_MS = 200;
constexpr long PROGRESS_EVERY_MS = 100;

// One thread's working space: its board, empty cells and path through the
// tree.
struct search_worker {
    fast_board board;
    empty_cells empties;
    int path[FAST_CELLS + 1];
    int playout_side;  // the side to move where the playout starts
    int playout_last;  // the stone placed just before it
    std::uint64_t rng;
};
search_worker workers[MAX_THREADS];

// The position searched.
fast_board root_board;
empty_cells root_empties;
int root_to_move = 1;
int root_last_stone = -1;

// The shared search state, under the tree's lock.
long playouts_begun = 0;
long playouts_done = 0;
long playout_budget = 0;
int arena_full = 0;
std::atomic<int> search_stop{0};

// The worker threads: created once, they wait for the next search. Under the
// pool's lock.
int pool_generation = 0;   // one more for each search
int pool_threads = 1;      // threads of the current search, the caller's included
int pool_busy = 0;         // worker threads still searching
int threads_started = 0;   // worker threads created so far

// Visits, this one included, before a leaf is expanded: its first visit is a
// playout; on a large board only positions visited a few times grow
// children, so that the arena lasts.
unsigned expansion_threshold(int empties) { return static_cast<unsigned>(2 + empties / 48); }

// Takes count nodes from the arena; -1 when it is full.
int take_nodes(int count) {
    if (search_arena_used + count > search_arena_limit)
        return -1;
    const int first = search_arena_used;
    search_arena_used += count;
    return first;
}

void init_node(tree_node *node, int move, int proof) {
    node->first_child = -1;
    node->child_count = 0;
    node->move = static_cast<short>(move);
    node->proof = static_cast<signed char>(proof);
    node->visits = 0;
    node->wins = 0;
    node->rave_visits = 0;
    node->rave_wins = 0;
}

// Gives the node its children for the position b with side to play.
// Returns 0 when the arena is full.
int expand(int index, const fast_board *b, int side) {
    int cells[FAST_CELLS];
    int count = 0;
    int child_proof = 0;
    int node_proof = 0;
    if (search_use_wins) {
        count = fast_winning_cells(b, side, cells);
        if (count > 0) {
            count = 1;  // one winning cell is enough
            child_proof = 1;
            node_proof = -1;
        } else {
            count = fast_winning_cells(b, 3 - side, cells);
            if (count >= 2) {
                // Two threats: whichever is blocked, the other wins.
                child_proof = -1;
                node_proof = 1;
            }
        }
    }
    if (count == 0) {
        const int n = b->size;
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                const int cell = fast_cell(b, col, row);
                if (b->cell[cell] == FAST_EMPTY)
                    cells[count++] = cell;
            }
    }
    if (count == 0)
        return 1;  // a full board: a leaf
    const int first = take_nodes(count);
    if (first < 0)
        return 0;
    for (int i = 0; i < count; i++)
        init_node(&search_arena[first + i], cells[i], search_use_solver ? child_proof : 0);
    tree_node *node = &search_arena[index];
    node->first_child = first;
    node->child_count = static_cast<unsigned short>(count);
    if (search_use_solver)
        node->proof = static_cast<signed char>(node_proof);
    return 1;
}

// The child to descend into: a proven win at once; never a proven loss;
// otherwise the best blend of the child's own rate, its RAVE rate and an
// exploration term. -1 when every child is a proven loss.
int select_child(const tree_node *node) {
    const double log_visits = std::log(static_cast<double>(node->visits) + 1.0);
    int best = -1;
    double best_value = -1.0;
    for (int i = 0; i < node->child_count; i++) {
        const int index = node->first_child + i;
        const tree_node *child = &search_arena[index];
        if (child->proof > 0)
            return index;
        if (child->proof < 0)
            continue;
        const double n = child->visits;
        const double rn = search_use_rave ? child->rave_visits : 0.0;
        double value = 0.5;
        if (n > 0 || rn > 0) {
            const double own = n > 0 ? child->wins / n : 0.0;
            const double rave = rn > 0 ? child->rave_wins / rn : 0.0;
            const double beta = rn / (rn + n + rn * n / RAVE_EQUIVALENCE);
            value = (1.0 - beta) * own + beta * rave;
        }
        value += EXPLORATION * std::sqrt(log_visits / (n + 1.0));
        if (value > best_value) {
            best_value = value;
            best = index;
        }
    }
    return best;
}

// After the node at path[depth] was proven, proves its ancestors where that
// follows: a child won for its mover makes its parent lost for the parent's
// mover; a parent all of whose children are lost is won.
void propagate_proof(const int *path, int depth) {
    for (int i = depth - 1; i >= 0; i--) {
        tree_node *parent = &search_arena[path[i]];
        const tree_node *child = &search_arena[path[i + 1]];
        if (parent->proof != 0)
            return;
        if (child->proof > 0) {
            parent->proof = -1;
        } else if (child->proof < 0) {
            for (int c = 0; c < parent->child_count; c++)
                if (search_arena[parent->first_child + c].proof >= 0)
                    return;
            parent->proof = 1;
        } else {
            return;
        }
    }
}

// The mover of the node at depth d of the path: the root's is the side that
// is not to move.
int mover_at(int depth) { return depth % 2 == 0 ? 3 - root_to_move : root_to_move; }

// Adds one playout's result along the path: its own statistics to every node
// of the path, and RAVE statistics to every child of a node of the path whose
// cell the child's mover took later in the same playout.
void record_result(const int *path, int depth, int winner, const fast_board *b) {
    for (int i = 0; i <= depth; i++) {
        tree_node *node = &search_arena[path[i]];
        const int mover = mover_at(i);
        if (winner == mover)
            node->wins++;
        if (!search_use_rave || i == depth || node->child_count == 0)
            continue;
        const int chooser = 3 - mover;  // the mover of the children
        const unsigned won = winner == chooser ? 1u : 0u;
        tree_node *child = &search_arena[node->first_child];
        for (int c = 0; c < node->child_count; c++, child++)
            if (b->cell[child->move] == chooser) {
                child->rave_visits++;
                child->rave_wins += won;
            }
    }
}

// One playout: down the tree (under the lock), out to the end of the board
// (without it), and its result back up (under the lock). Returns 0 when the
// search is to stop.
int search_once(search_worker *w) {
    int depth = 0;
    int winner = 0;
    {
        tree_lock_take();
        if (search_stop.load(std::memory_order_relaxed) || arena_full || search_arena[0].proof != 0 ||
            (playout_budget > 0 && playouts_begun >= playout_budget)) {
            tree_lock_give();
            return 0;
        }
        playouts_begun++;
        std::memcpy(&w->board, &root_board, sizeof root_board);
        std::memcpy(&w->empties, &root_empties, sizeof root_empties);
        int index = 0;
        int side = root_to_move;
        int last = root_last_stone;
        w->path[0] = 0;
        search_arena[0].visits++;
        for (;;) {
            tree_node *node = &search_arena[index];
            if (node->proof != 0) {
                winner = node->proof > 0 ? mover_at(depth) : 3 - mover_at(depth);
                if (depth > 0)
                    propagate_proof(w->path, depth);
                break;
            }
            if (node->child_count == 0) {
                if (depth > 0 && node->visits < expansion_threshold(w->empties.count))
                    break;
                if (!expand(index, &w->board, side)) {
                    arena_full = 1;
                    break;
                }
                if (node->proof != 0)
                    continue;  // proven by its children: handled above
                if (node->child_count == 0)
                    break;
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
        if (winner == 0) {
            w->playout_side = side;  // the playout runs outside the lock
            w->playout_last = last;
        }
        tree_lock_give();
    }
    if (winner == 0) {
        winner = fast_playout(&w->board, &w->empties, w->playout_side, w->playout_last, search_use_bridges,
                              &w->rng);
    }
    tree_lock_take();
    // After the clock stopped the search, its move is chosen: a playout that
    // comes back late is dropped.
    if (search_stop.load(std::memory_order_relaxed)) {
        tree_lock_give();
        return 0;
    }
    record_result(w->path, depth, winner, &w->board);
    playouts_done++;
    tree_lock_give();
    return 1;
}

// The cell the search would play now: a proven win; else the most visited
// child not proven lost; else the most visited child.
int best_root_cell() {
    const tree_node *root = &search_arena[0];
    int best = -1;
    unsigned best_visits = 0;
    int fallback = -1;
    unsigned fallback_visits = 0;
    for (int i = 0; i < root->child_count; i++) {
        const tree_node *child = &search_arena[root->first_child + i];
        if (child->proof > 0)
            return child->move;
        if (fallback < 0 || child->visits > fallback_visits) {
            fallback = child->move;
            fallback_visits = child->visits;
        }
        if (child->proof == 0 && (best < 0 || child->visits > best_visits)) {
            best = child->move;
            best_visits = child->visits;
        }
    }
    return best >= 0 ? best : fallback;
}

void worker_search(int index) {
    search_worker *w = &workers[index];
    while (!search_stop.load(std::memory_order_relaxed) && search_once(w)) {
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

// Starts worker threads 1..threads-1 that do not exist yet. Threads are
// never ended: they wait between searches for the rest of the run.
void start_workers(int threads) {
    while (threads_started + 1 < threads) {
        threads_started++;
        thread_start(worker_main, threads_started);
    }
}

}  // namespace

search_result run_search(const fast_board *b, int to_move, int last_stone, const search_limits &limits) {
    const double start = clock_ms();
    search_result result{};
    threads_ready();
    int threads = limits.threads < 1 ? 1 : limits.threads > MAX_THREADS ? MAX_THREADS : limits.threads;

    // Workers of the last search may still be finishing a playout that the
    // clock cut off: the tree is theirs until they are done.
    if (threads_started > 0)
        wait_for_workers();
    std::memcpy(&root_board, b, sizeof root_board);
    empty_cells_of(&root_board, &root_empties);
    root_to_move = to_move;
    root_last_stone = last_stone;
    result.cell = -1;
    if (root_empties.count == 0)
        return result;

    search_arena_used = 0;
    if (search_arena_limit > ARENA_NODES || search_arena_limit < 1)
        search_arena_limit = ARENA_NODES;
    take_nodes(1);
    init_node(&search_arena[0], -1, 0);
    playouts_begun = 0;
    playouts_done = 0;
    playout_budget = limits.playouts;
    arena_full = 0;
    search_stop.store(0);
    for (int i = 0; i < threads; i++)
        workers[i].rng = rng_seeded(limits.seed + 0x1000193ULL * static_cast<std::uint64_t>(i));

    if (threads > 1) {
        start_workers(threads);
        pool_lock_take();
        pool_threads = threads;
        pool_busy = threads - 1;
        pool_generation++;
        pool_signal_begin();
        pool_lock_give();
    }

    // The calling thread searches too, and keeps the clock.
    const double limit = static_cast<double>(limits.time_ms);
    double next_progress = PROGRESS_AFTER_MS;
    search_worker *w = &workers[0];
    bool out_of_time = false;
    while (search_once(w)) {
        const double elapsed = clock_ms() - start;
        if (limits.time_ms > 0 && elapsed >= limit) {
            out_of_time = true;
            break;
        }
        if (limits.progress != nullptr && elapsed >= next_progress) {
            next_progress = elapsed + PROGRESS_EVERY_MS;
            long done = 0;
            int cell = -1;
            tree_lock_take();
            done = playouts_done;
            cell = best_root_cell();
            tree_lock_give();
            limits.progress(done, cell, &root_board);
        }
    }
    // Out of time, the move is chosen at once, under the tree's lock: a
    // worker that is not given the processor soon does not make the move
    // late. Otherwise (budget, proof, full arena) the workers are about to
    // stop and their last playouts count.
    if (out_of_time) {
        tree_lock_take();
        search_stop.store(1);
        tree_lock_give();
    } else {
        if (threads > 1)
            wait_for_workers();  // each stops at its next playout's start
        search_stop.store(1);
    }

    tree_lock_take();
    result.cell = best_root_cell();
    result.playouts = playouts_done;
    result.proven = -search_arena[0].proof;
    result.arena_full = arena_full;
    tree_lock_give();
    result.elapsed_ms = static_cast<long>(clock_ms() - start);
    return result;
}

void reset_search() {
    if (threads_started > 0)
        wait_for_workers();
    search_arena_used = 0;
    search_arena_limit = ARENA_NODES;
    playouts_begun = 0;
    playouts_done = 0;
    arena_full = 0;
    search_stop.store(0);
}

int search_threads_started() { return threads_started; }
