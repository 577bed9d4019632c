#include "falcon/tree.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "falcon/patterns.h"
#include "falcon/proof_backup.h"
#include "platform/memory.h"

// The prior lives in what was padding: the arena stays 8 Mi nodes of 28
// bytes, within the game's 256 MiB.
static_assert(sizeof(tree_node) == 28, "a tree node is 28 bytes");

tree_node *search_arena = nullptr;  // the trees of the current search, ARENA_NODES nodes

int search_arena_ready() {
    if (search_arena == nullptr)
        search_arena = static_cast<tree_node *>(memory_reserve(sizeof(tree_node) * ARENA_NODES));
    return search_arena != nullptr;
}

search_settings active_settings{};

namespace {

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

// 1 / sqrt(n + 1) for the visits n most children have, so that the
// selection's loop needs no square root there.
constexpr int INVERSE_ROOTS = 4096;
float inverse_root[INVERSE_ROOTS];
int inverse_roots_ready = 0;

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

}  // namespace

// Visits, this one included, before a leaf of tree t is expanded: its first
// visit is a playout; on a large board only positions visited a few times
// grow children, so that the arena lasts. With the settings' slow_growth the
// threshold is divided by the square of the share of t's slice still free,
// so that a long search goes on growing its most visited lines, ever more
// slowly, instead of stopping at a full slice.
unsigned expansion_threshold(const search_tree *t, int empties) {
    const int step = active_settings.expansion_step > 0 ? active_settings.expansion_step : 1;
    const int base = active_settings.expansion_base > 1 ? active_settings.expansion_base : 1;
    const unsigned threshold = static_cast<unsigned>(base + empties / step);
    if (!active_settings.slow_growth || t->used <= t->base)
        return threshold;
    const double free_share = static_cast<double>(t->limit - t->used) / static_cast<double>(t->limit - t->base);
    const double slowed = threshold / (free_share * free_share + 1e-9);
    return slowed < 1e9 ? static_cast<unsigned>(slowed) : 1000000000u;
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
    k->fill_captured = active_settings.fill_captured;
    k->vc.or_depth = active_settings.vc_or_depth;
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
int expand_node(search_tree *t, int index, const fast_board *b, int side, int last, int own_last) {
    int cells[FAST_CELLS];
    int count = 0;
    int child_proof = 0;
    int node_proof = 0;
    if (active_settings.use_wins) {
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
        init_node(&search_arena[first + i], cells[i], active_settings.use_solver ? child_proof : 0);
    if (active_settings.use_patterns && count > 1)
        set_priors(first, count, b, side, last, own_last);
    tree_node *node = &search_arena[index];
    node->first_child = first;
    node->child_count = static_cast<unsigned short>(count);
    if (active_settings.use_solver)
        node->proof = static_cast<signed char>(node_proof);
    return 1;
}

// Fills the table of inverse roots; the calling thread does it before any
// search thread runs.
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
    const double explore = active_settings.exploration * std::sqrt(std::log(static_cast<double>(node->visits) + 1.0));
    const double prior_scale = active_settings.prior_weight / 65535.0;
    const double inverse_k = 1.0 / active_settings.rave_equivalence;
    const bool rave = active_settings.use_rave != 0;
    // Progressive widening by the priors: a child takes part once the node's
    // visits times its share reach the widening (children without a
    // prior always do); when none does, the children with the largest prior
    // of those left out do.
    double admitted = active_settings.widening > 0 ? active_settings.widening * 65535.0 / (node->visits + 1.0) : 0.0;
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

void propagate_proof(const int *path, int depth) { back_up_proof(search_arena, path, depth); }

// Adds one playout's result along the path: its own statistics to every node
// of the path, and RAVE statistics to every child of a node of the path whose
// cell the child's mover took later in the same playout.
void record_result(const int *path, int depth, int winner, const fast_board *b, int to_move) {
    for (int i = 0; i <= depth; i++) {
        tree_node *node = &search_arena[path[i]];
        const int mover = mover_at(i, to_move);
        if (winner == mover)
            node->wins++;
        if (!active_settings.use_rave || i == depth || node->child_count == 0)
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

// Sets tree t up afresh in its slice: an empty root.
void fresh_tree(search_tree *t, int base, int limit) {
    t->base = base;
    t->limit = limit;
    t->used = t->base;
    t->root = t->base;
    take_nodes(t, 1);
    init_node(&search_arena[t->base], -1, 0);
}

void root_sum_clear(root_sum *s) {
    for (int c = 0; c < FAST_CELLS; c++)
        s->slot[c] = -1;
    s->count = 0;
    s->won = -1;
    s->proof = 0;
}

void root_sum_add(root_sum *s, int root) {
    const tree_node *node = &search_arena[root];
    if (node->proof != 0)
        s->proof = node->proof;
    for (int c = 0; c < node->child_count; c++) {
        const tree_node *child = &search_arena[node->first_child + c];
        if (child->move < 0 || child->move >= FAST_CELLS)
            continue;
        int k = s->slot[child->move];
        if (k < 0) {
            k = s->slot[child->move] = s->count++;
            s->cells[k] = {child->move, 0, 0, 0, 0};
        }
        root_cell *cell = &s->cells[k];
        cell->visits += child->visits;
        cell->wins += child->wins;
        if (child->proof != 0)
            cell->proof = child->proof;
        if (child->proof > 0 && s->won < 0)
            s->won = child->move;
        if (child->proof < 0)
            cell->lost = 1;
    }
}

root_summary sum_roots(const int *roots, int count) {
    static root_sum sum;
    root_sum_clear(&sum);
    for (int i = 0; i < count; i++)
        root_sum_add(&sum, roots[i]);
    root_summary s{-1, 0, 0, 0, 0, 0, 0};
    s.proof = sum.proof;
    const root_cell *cells = sum.cells;
    int best = -1;
    int fallback = -1;
    for (int k = 0; k < sum.count; k++) {
        if (fallback < 0 || cells[k].visits > cells[fallback].visits)
            fallback = k;
        if (!cells[k].lost && (best < 0 || cells[k].visits > cells[best].visits))
            best = k;
    }
    const int pick = sum.won >= 0 ? sum.slot[sum.won] : best >= 0 ? best : fallback;
    if (pick < 0)
        return s;
    s.cell = cells[pick].cell;
    s.best_visits = cells[pick].visits;
    for (int k = 0; k < sum.count; k++)
        s.candidates += !cells[k].lost;
    for (int k = 0; k < sum.count; k++)
        if (k != pick && !cells[k].lost && cells[k].visits > static_cast<unsigned>(s.second_visits))
            s.second_visits = cells[k].visits;
    return s;
}
