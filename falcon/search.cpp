#include "falcon/search.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/clock.h"
#include "falcon/inferior.h"
#include "falcon/knowledge.h"
#include "falcon/patterns.h"
#include "platform/threads.h"

// The prior lives in what was padding: the arena stays 8 Mi nodes of 28
// bytes, within the game's 256 MiB.
static_assert(sizeof(tree_node) == 28, "a tree node is 28 bytes");

tree_node search_arena[ARENA_NODES];   // the tree of the current search
int search_arena_used = 0;             // nodes used by the last search

namespace {

// The settings of the search under way, read when it begins.
search_settings active{};

// The progress line's timing.
constexpr long PROGRESS_AFTER_MS = 200;
constexpr long PROGRESS_EVERY_MS = 100;
// How often the calling thread asks whether the best move can still be
// overtaken.
constexpr double EARLY_STOP_EVERY_MS = 20;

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
struct search_tree {
    int base;       // the slice begins there
    int limit;      // one past the slice's last node
    int root;       // arena index of the root: base, or a node kept from the last search
    int used;       // one past the last node taken
    int full;       // the slice ran out: the tree grows no more in this search
    long done;      // playouts recorded in this tree
};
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

// Visits, this one included, before a leaf of tree t is expanded: its first
// visit is a playout; on a large board only positions visited a few times
// grow children, so that the arena lasts. With the settings' slow_growth the
// threshold is divided by the square of the share of t's slice still free,
// so that a long search goes on growing its most visited lines, ever more
// slowly, instead of stopping at a full slice.
unsigned expansion_threshold(const search_tree *t, int empties) {
    const int step = active.expansion_step > 0 ? active.expansion_step : 1;
    const int base = active.expansion_base > 1 ? active.expansion_base : 1;
    const unsigned threshold = static_cast<unsigned>(base + empties / step);
    if (!active.slow_growth || t->used <= t->base)
        return threshold;
    const double free_share = static_cast<double>(t->limit - t->used) / static_cast<double>(t->limit - t->base);
    const double slowed = threshold / (free_share * free_share + 1e-9);
    return slowed < 1e9 ? static_cast<unsigned>(slowed) : 1000000000u;
}

// Takes count nodes from the tree's slice; -1 when it is full.
int take_nodes(search_tree *t, int count) {
    if (count > t->limit - t->used)
        return -1;
    const int first = t->used;
    t->used += count;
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
    node->known = 0;
    node->prior = 0;
}

// Gives the count new children from first, with side to play on b after the
// other side's stone last and its own stone own_last, their shares of the
// pattern weights.
void set_priors(int first, int count, const fast_board *b, int side, int last, int own_last) {
    double weights[FAST_CELLS];
    double total = 0;
    for (int i = 0; i < count; i++) {
        weights[i] = pattern_weight(b, search_arena[first + i].move, side, last, own_last);
        total += weights[i];
    }
    if (!(total > 0))
        return;
    for (int i = 0; i < count; i++) {
        // At least 1: a child with a prior is told from one without.
        const double share = weights[i] / total * 65535.0 + 0.5;
        search_arena[first + i].prior =
            static_cast<unsigned short>(share > 65535.0 ? 65535.0 : share < 1.0 ? 1.0 : share);
    }
}

// What the analysis of the position b, with side to play, teaches the
// expanded node: a win (the key child won), a loss, or children that need
// no search, marked lost: those outside the must-play region lose, and
// those on inferior cells are never better than the rest, so the node is
// lost only when the rest are.
// At the root a loss is not taken: the search goes on among every move, so
// that falcon plays the move that resists longest against an opponent who
// may not see the win.
void apply_knowledge(tree_node *node, const fast_board *b, int side, knowledge_state *k, int at_root) {
    node->known = 1;
    int cells[FAST_CELLS];
    int count = 0;
    k->fill_captured = active.fill_captured;
    const int verdict = knowledge_moves(k, b, side, cells, &count);
    if (verdict < 0) {
        if (!at_root)
            node->proof = 1;
        return;
    }
    unsigned char keep[FAST_CELLS];
    std::memset(keep, 0, sizeof keep);
    for (int i = 0; i < count; i++)
        keep[cells[i]] = 1;
    int open = 0;
    for (int c = 0; c < node->child_count; c++) {
        tree_node *child = &search_arena[node->first_child + c];
        if (verdict > 0 && keep[child->move]) {
            child->proof = 1;
            node->proof = -1;
            return;
        }
        if (child->proof == 0 && !keep[child->move])
            child->proof = -1;
        open += child->proof >= 0;
    }
    if (open == 0 && !at_root)
        node->proof = 1;
}

// Gives the node of tree t its children for the position b with side to
// play. Returns 0 when the tree's slice is full.
int expand(search_tree *t, int index, const fast_board *b, int side, int last, int own_last) {
    int cells[FAST_CELLS];
    int count = 0;
    int child_proof = 0;
    int node_proof = 0;
    if (active.use_wins) {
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
    const int first = take_nodes(t, count);
    if (first < 0)
        return 0;
    for (int i = 0; i < count; i++)
        init_node(&search_arena[first + i], cells[i], active.use_solver ? child_proof : 0);
    if (active.use_patterns && count > 1)
        set_priors(first, count, b, side, last, own_last);
    tree_node *node = &search_arena[index];
    node->first_child = first;
    node->child_count = static_cast<unsigned short>(count);
    if (active.use_solver)
        node->proof = static_cast<signed char>(node_proof);
    return 1;
}

// 1 / sqrt(n + 1) for the visits n most children have, so that the
// selection's loop needs no square root there.
constexpr int INVERSE_ROOTS = 4096;
float inverse_root[INVERSE_ROOTS];
int inverse_roots_ready = 0;

// Fills the table; the calling thread does it before any search thread runs.
void fill_inverse_roots() {
    if (inverse_roots_ready)
        return;
    for (int n = 0; n < INVERSE_ROOTS; n++)
        inverse_root[n] = static_cast<float>(1.0 / std::sqrt(n + 1.0));
    inverse_roots_ready = 1;
}

// The child to descend into: a proven win at once; never a proven loss;
// otherwise the best blend of the child's own rate and its RAVE rate, plus
// the exploration term and the prior's bonus, which both fall with
// 1 / sqrt(visits + 1). The blend (1 - beta) * wins / n + beta * rave_wins /
// rn with beta = rn / (rn + n + rn * n / K) is computed as (wins * (1 + rn /
// K) + rave_wins) / (rn + n + rn * n / K), one division, and 0.5 for a child
// never seen. -1 when every child is a proven loss.
int select_child(const tree_node *node) {
    const double explore = active.exploration * std::sqrt(std::log(static_cast<double>(node->visits) + 1.0));
    const double prior_scale = active.prior_weight / 65535.0;
    const double inverse_k = 1.0 / active.rave_equivalence;
    const bool rave = active.use_rave != 0;
    // Progressive widening by the priors: a child takes part once the node's
    // visits times its share reach the widening (children without a
    // prior always do); when none does, the children with the largest prior
    // of those left out do.
    double admitted = active.widening > 0 ? active.widening * 65535.0 / (node->visits + 1.0) : 0.0;
    for (int pass = 0; pass < 2; pass++) {
        int best = -1;
        double best_value = -1.0;
        unsigned top_left_out = 0;  // the largest prior left out, 0 for none
        const tree_node *child = &search_arena[node->first_child];
        for (int i = 0; i < node->child_count; i++, child++) {
            if (child->proof > 0)
                return node->first_child + i;
            if (child->proof < 0)
                continue;
            if (child->prior != 0 && child->prior < admitted) {
                if (child->prior > top_left_out)
                    top_left_out = child->prior;
                continue;
            }
            const unsigned visits = child->visits;
            const double n = visits;
            const double rn = rave ? child->rave_visits : 0.0;
            const double rave_wins = rave ? child->rave_wins : 0.0;
            const double weight = rn * inverse_k;
            const double denominator = rn + n + n * weight;
            double value = denominator > 0 ? (child->wins * (1.0 + weight) + rave_wins) / denominator : 0.5;
            const double shrink = visits < INVERSE_ROOTS ? inverse_root[visits] : 1.0 / std::sqrt(n + 1.0);
            value += (explore + prior_scale * child->prior) * shrink;
            if (value > best_value) {
                best_value = value;
                best = node->first_child + i;
            }
        }
        if (best >= 0 || top_left_out == 0)
            return best;
        admitted = top_left_out;
    }
    return -1;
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
        if (!active.use_rave || i == depth || node->child_count == 0)
            continue;
        const int chooser = 3 - mover;  // the mover of the children
        const unsigned won = winner == chooser ? 1u : 0u;
        tree_node *child = &search_arena[node->first_child];
        // Without a branch: whether the child's cell went to its mover is
        // as good as random, and every child is touched anyway.
        for (int c = 0; c < node->child_count; c++, child++) {
            const unsigned took = b->cell[child->move] == chooser ? 1u : 0u;
            child->rave_visits += took;
            child->rave_wins += took & won;
        }
    }
}

// One playout of worker i in tree i: down the tree, out to the end of the
// board (without the tree's lock), and its result back up. Returns 0 when
// the search is to stop.
int search_once(int i) {
    search_worker *w = &workers[i];
    search_tree *t = &trees[i];
    const int root = t->root;
    int depth = 0;
    int winner = 0;
    {
        tree_lock_take(i);
        if (search_stop.load(std::memory_order_relaxed) || search_halt.load(std::memory_order_relaxed)) {
            tree_lock_give(i);
            return 0;
        }
        if (search_arena[root].proof != 0) {
            search_halt.store(1);  // the other trees stop too
            tree_lock_give(i);
            return 0;
        }
        // Counted with or without a budget: the early stop estimates the
        // playouts left from the rate so far.
        const long begun = playouts_begun.fetch_add(1);
        if (playout_budget > 0 && begun >= playout_budget) {
            tree_lock_give(i);
            return 0;
        }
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
                winner = node->proof > 0 ? mover_at(depth) : 3 - mover_at(depth);
                if (depth > 0)
                    propagate_proof(w->path, depth);
                break;
            }
            if (node->child_count == 0) {
                // A full slice grows no more: the leaf gets a playout, and
                // the search goes on in the tree it has.
                if (t->full || (depth > 0 && node->visits < expansion_threshold(t, w->empties.count)))
                    break;
                // The stone before the other side's last is this side's own
                // (none known at the root and its children).
                const int own_last = depth >= 2 ? search_arena[w->path[depth - 1]].move : -1;
                if (!expand(t, index, &w->board, side, last, own_last)) {
                    t->full = 1;
                    break;
                }
                if (node->proof != 0)
                    continue;  // proven by its children: handled above
                if (node->child_count == 0)
                    break;
            }
            if (active.use_knowledge && active.use_solver && i < KNOWLEDGE_THREADS && !node->known &&
                (depth == 0 || node->visits >= active.knowledge_visits)) {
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
        if (winner == 0) {
            w->playout_side = side;  // the playout runs outside the lock
            w->playout_last = last;
        }
        tree_lock_give(i);
    }
    if (winner == 0) {
        winner = fast_playout(&w->board, &w->empties, w->playout_side, w->playout_last, active.use_bridges,
                              &w->rng);
    }
    tree_lock_take(i);
    // After the clock stopped the search, its move is chosen: a playout that
    // comes back late is dropped.
    if (search_stop.load(std::memory_order_relaxed)) {
        tree_lock_give(i);
        return 0;
    }
    record_result(w->path, depth, winner, &w->board);
    t->done++;
    tree_lock_give(i);
    return 1;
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
// kept one: first the stone of the side that was to move there, then maybe
// the other side's answer. Returns how many (0..2) into moves, -1 when b
// does not follow from the kept position that way.
int moves_since_kept(const fast_board *b, int to_move, int *moves) {
    if (!kept.valid || kept.board.size != b->size)
        return -1;
    int count = 0;
    int stones[2] = {-1, -1};  // the new stone of each side, by side - 1
    const int n = b->size;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            const unsigned char was = kept.board.cell[cell];
            const unsigned char now = b->cell[cell];
            if (was == now)
                continue;
            if (was != FAST_EMPTY || stones[now - 1] >= 0)
                return -1;  // a stone taken away, or two new stones of one side
            stones[now - 1] = cell;
            count++;
        }
    const int first = kept.to_move;
    if (count == 0)
        return to_move == first ? 0 : -1;
    if (count == 1 && stones[first - 1] >= 0 && to_move == 3 - first) {
        moves[0] = stones[first - 1];
        return 1;
    }
    if (count == 2 && to_move == first) {
        moves[0] = stones[first - 1];
        moves[1] = stones[2 - first];
        return 2;
    }
    return -1;
}

// The child of node that played cell; -1 when it has none.
int child_playing(int node, int cell) {
    const tree_node *parent = &search_arena[node];
    for (int c = 0; c < parent->child_count; c++)
        if (search_arena[parent->first_child + c].move == cell)
            return parent->first_child + c;
    return -1;
}

// Scratch of the compaction: one bit per arena node (live or not) and the
// live nodes before each word of bits.
std::uint64_t live_bits[ARENA_NODES / 64 + 1];
int live_before[ARENA_NODES / 64 + 1];

int count_bits(std::uint64_t bits) {
    int count = 0;
    for (; bits != 0; bits &= bits - 1)
        count++;
    return count;
}

bool is_live(int i) { return (live_bits[i >> 6] >> (i & 63)) & 1u; }
void set_live(int i) { live_bits[i >> 6] |= std::uint64_t{1} << (i & 63); }

// Slides the tree under t->root down to the start of its slice, dropping
// every node that is not below the root, and keeps the order of the nodes.
// A node's children lie after it in the arena, so one sweep marks what is
// live; a node moves to base plus the live nodes before it, which is never
// above where it was.
void compact_tree(search_tree *t) {
    const int from = t->root;
    const int first_word = from >> 6;
    const int last_word = (t->used - 1) >> 6;
    for (int w = first_word; w <= last_word; w++)
        live_bits[w] = 0;
    set_live(from);
    for (int i = from; i < t->used; i++) {
        if (!is_live(i))
            continue;
        const tree_node *node = &search_arena[i];
        for (int c = 0; c < node->child_count; c++)
            set_live(node->first_child + c);
    }
    int live = 0;
    for (int w = first_word; w <= last_word; w++) {
        live_before[w] = live;
        std::uint64_t bits = live_bits[w];
        if (w == first_word)
            bits &= ~std::uint64_t{0} << (from & 63);
        live += count_bits(bits);
    }
    const auto new_index = [&](int i) {
        std::uint64_t bits = live_bits[i >> 6] & ((std::uint64_t{1} << (i & 63)) - 1);
        if ((i >> 6) == first_word)
            bits &= ~std::uint64_t{0} << (from & 63);
        return t->base + live_before[i >> 6] + count_bits(bits);
    };
    for (int i = from; i < t->used; i++) {
        if (!is_live(i))
            continue;
        tree_node node = search_arena[i];
        if (node.child_count > 0)
            node.first_child = new_index(node.first_child);
        search_arena[new_index(i)] = node;
    }
    t->root = t->base;
    t->used = t->base + live;
}

// Makes tree t start from the node reached by moves from its kept root, and
// compacts it when it fills more than half its slice. Returns 0 when the
// node is not in the tree (the tree then starts afresh).
int reuse_tree(search_tree *t, const int *moves, int count) {
    int node = t->root;
    for (int k = 0; k < count && node >= 0; k++)
        node = child_playing(node, moves[k]);
    // A node with no children of its own starts afresh: it may carry the
    // proof it was born with (a move that loses to two threats), and a
    // proven root is not searched, so it would never get a move to play.
    if (node < 0 || search_arena[node].child_count == 0)
        return 0;
    t->root = node;
    if (t->used - t->base > (t->limit - t->base) / 2)
        compact_tree(t);
    return 1;
}

// Sets tree i up afresh in its slice: an empty root.
void fresh_tree(int i, int threads, int slice) {
    search_tree *t = &trees[i];
    t->base = i * slice;
    t->limit = i + 1 == threads ? active.arena_limit : (i + 1) * slice;
    t->used = t->base;
    t->root = t->base;
    take_nodes(t, 1);
    init_node(&search_arena[t->base], -1, 0);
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

}  // namespace

root_summary sum_roots(const int *roots, int count) {
    static unsigned visits[FAST_CELLS];
    static signed char lost[FAST_CELLS];  // proven lost in some tree
    static int order[FAST_CELLS];         // cells in the order the roots list them
    static int slot[FAST_CELLS];          // a cell's place in order, -1 for none
    for (int c = 0; c < FAST_CELLS; c++)
        slot[c] = -1;
    int cells = 0;
    root_summary s{-1, 0, 0, 0, 0, 0, 0};
    int won = -1;
    for (int i = 0; i < count; i++) {
        const tree_node *root = &search_arena[roots[i]];
        if (root->proof != 0)
            s.proof = root->proof;
        for (int c = 0; c < root->child_count; c++) {
            const tree_node *child = &search_arena[root->first_child + c];
            int k = slot[child->move];
            if (k < 0) {
                k = slot[child->move] = cells++;
                order[k] = child->move;
                visits[k] = 0;
                lost[k] = 0;
            }
            visits[k] += child->visits;
            if (child->proof > 0 && won < 0)
                won = child->move;
            if (child->proof < 0)
                lost[k] = 1;
        }
    }
    int best = -1;
    int fallback = -1;
    for (int k = 0; k < cells; k++) {
        if (fallback < 0 || visits[k] > visits[fallback])
            fallback = k;
        if (!lost[k] && (best < 0 || visits[k] > visits[best]))
            best = k;
    }
    const int pick = won >= 0 ? slot[won] : best >= 0 ? best : fallback;
    if (pick < 0)
        return s;
    s.cell = order[pick];
    s.best_visits = visits[pick];
    for (int k = 0; k < cells; k++)
        s.candidates += !lost[k];
    for (int k = 0; k < cells; k++)
        if (k != pick && !lost[k] && visits[k] > static_cast<unsigned>(s.second_visits))
            s.second_visits = visits[k];
    return s;
}

search_result run_search(const search_settings *settings, const fast_board *b, int to_move, int last_stone,
                         const search_limits &limits) {
    const double start = monotonic_ms();
    search_result result{};
    int threads = limits.threads < 1 ? 1 : limits.threads > MAX_THREADS ? MAX_THREADS : limits.threads;
    if (!threads_ready())
        threads = 1;  // no locks for workers: the calling thread searches alone

    // Workers of the last search may still be finishing a playout that the
    // clock cut off: the tree, and the settings their playout reads, are
    // theirs until they are done.
    if (threads_started > 0)
        wait_for_workers();
    active = *settings;
    if (threads > 1)
        threads = start_workers(threads);
    std::memcpy(&root_board, b, sizeof root_board);
    if (active.use_knowledge) {
        // Playouts on the filled-in board, unless the fill-in decides the
        // game: then the real board is searched, where its proof is made.
        static fast_board filled;
        std::memcpy(&filled, b, sizeof filled);
        inferior_fill(&filled, active.fill_captured);
        if (!fast_has_won(&filled, 1) && !fast_has_won(&filled, 2))
            std::memcpy(&root_board, &filled, sizeof root_board);
    }
    empty_cells_of(&root_board, &root_empties);
    pattern_prepare(&root_board);
    fill_inverse_roots();
    root_to_move = to_move;
    root_last_stone = last_stone;
    result.cell = -1;
    if (root_empties.count == 0) {
        kept.valid = 0;
        return result;
    }

    search_arena_used = 0;
    if (active.arena_limit > ARENA_NODES || active.arena_limit < 1)
        active.arena_limit = ARENA_NODES;
    // Each tree's slice holds its root and at least one expansion.
    if (threads > active.arena_limit / (FAST_CELLS + 1))
        threads = active.arena_limit / (FAST_CELLS + 1) < 1 ? 1 : active.arena_limit / (FAST_CELLS + 1);
    const int slice = active.arena_limit / threads;
    int moves[2] = {-1, -1};
    int since = limits.keep_tree && kept.count == threads && kept.arena_limit == active.arena_limit
                    ? moves_since_kept(b, to_move, moves)
                    : -1;
    // The kept trees hold only the cells their board left empty: they serve
    // only when this board is that one with the moves since (a stone on a
    // cell filled in then, or a fill-in that differs, starts afresh).
    if (since >= 0) {
        static fast_board expected;
        std::memcpy(&expected, &kept.searched, sizeof expected);
        for (int k = 0; k < since; k++) {
            if (expected.cell[moves[k]] != FAST_EMPTY)
                since = -1;
            else
                expected.cell[moves[k]] = b->cell[moves[k]];
        }
        if (since >= 0 && std::memcmp(expected.cell, root_board.cell, sizeof expected.cell) != 0)
            since = -1;
    }
    tree_count = threads;
    for (int i = 0; i < threads; i++) {
        search_tree *t = &trees[i];
        if (since < 0 || !reuse_tree(t, moves, since))
            fresh_tree(i, threads, slice);
        result.kept_visits += search_arena[t->root].visits;
        t->full = 0;
        t->done = 0;
        workers[i].rng = rng_seeded(limits.seed + 0x1000193ULL * static_cast<std::uint64_t>(i));
    }
    kept.valid = limits.keep_tree;
    kept.to_move = to_move;
    kept.count = threads;
    kept.arena_limit = active.arena_limit;
    std::memcpy(&kept.board, b, sizeof kept.board);
    std::memcpy(&kept.searched, &root_board, sizeof kept.searched);
    playouts_begun.store(0);
    playout_budget = limits.playouts;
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

    // The calling thread searches too, and keeps the clock.
    const double limit = static_cast<double>(limits.time_ms);
    double next_progress = PROGRESS_AFTER_MS;
    double next_check_ms = EARLY_STOP_EVERY_MS;
    bool stop_now = false;
    while (search_once(0)) {
        const double elapsed = monotonic_ms() - start;
        if ((limits.time_ms > 0 && elapsed >= limit) || search_interrupted.load(std::memory_order_relaxed)) {
            stop_now = true;
            break;
        }
        if (limits.progress != nullptr && elapsed >= next_progress) {
            next_progress = elapsed + PROGRESS_EVERY_MS;
            const root_summary now = summarize_roots();
            limits.progress(now.playouts, now.cell, &root_board);
        }
        // Only a search on the clock stops early: a search with a budget
        // alone runs it whole, since the solver may still prove the most
        // visited move lost or another one won (and a level's budget is what
        // makes its game repeatable).
        if (!active.use_early_stop || limits.time_ms <= 0 || elapsed < next_check_ms)
            continue;
        next_check_ms = elapsed + EARLY_STOP_EVERY_MS;
        const double begun = static_cast<double>(playouts_begun.load(std::memory_order_relaxed));
        double remaining = begun / elapsed * (limit - elapsed);
        if (limits.playouts > 0 && static_cast<double>(limits.playouts) - begun < remaining)
            remaining = static_cast<double>(limits.playouts) - begun;
        if (best_is_settled(remaining)) {
            result.stopped_early = 1;
            stop_now = true;
            break;
        }
    }
    // Out of time (or settled, or interrupted), the move is chosen at once:
    // a playout that comes back later is dropped, so a worker that is not
    // given the processor soon does not make the move late. Otherwise
    // (budget, proof) the workers are about to stop and their last playouts
    // count.
    if (stop_now) {
        search_stop.store(1);
    } else {
        search_halt.store(1);
        if (threads > 1)
            wait_for_workers();  // each stops at its next playout's start
        search_stop.store(1);
    }

    const root_summary summary = summarize_roots();
    result.cell = summary.cell;
    result.playouts = summary.playouts;
    result.proven = -summary.proof;
    result.arena_full = summary.full;
    result.elapsed_ms = static_cast<long>(monotonic_ms() - start);
    result.time_limit_ms = limits.time_ms;
    return result;
}

void search_interrupt() { search_interrupted.store(1); }

void search_interrupt_clear() { search_interrupted.store(0); }

void search_forget() {
    if (threads_started > 0)
        wait_for_workers();
    kept.valid = 0;
}

void reset_search() {
    if (threads_started > 0)
        wait_for_workers();
    kept.valid = 0;
    search_arena_used = 0;
    active = search_settings{};
    tree_count = 1;
    trees[0] = search_tree{0, ARENA_NODES, 0, 0, 0, 0};
    playouts_begun.store(0);
    search_halt.store(0);
    search_stop.store(0);
}

int search_threads_started() { return threads_started; }

int search_tree_count() { return tree_count; }

int search_tree_root(int tree) { return tree >= 0 && tree < tree_count ? trees[tree].root : -1; }
