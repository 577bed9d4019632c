#include "falcon/netsearch.h"

#include <cmath>
#include <cstring>

#include "falcon/inferior.h"
#include "falcon/knowledge.h"
#include "falcon/network.h"
#include "falcon/proof_backup.h"
#include "platform/clock.h"

static_assert(sizeof(net_node) == 24, "a network search node is 24 bytes");

namespace {

net_node nodes[NET_NODES];
int nodes_used = 0;
int root = 0;       // the root's index: 0, or a node kept from the last search
int root_side = 1;  // the side to move at the root of the last search

// The tree kept for the next search: the position of its root, the board it
// searched (filled in), and whether it serves.
struct kept_tree {
    int valid;
    int to_move;
    fast_board board;
    fast_board searched;
};
kept_tree kept{};

network_scratch scratch;
network_output evaluation;
knowledge_state analysis;

fast_board root_board;
fast_board walk;  // the board of the visit under way
int path[FAST_CELLS + 2];

// How often, in visits, a search on the clock asks whether its best move can
// still be overtaken.
constexpr unsigned SETTLE_EVERY = 16;

void init_node(net_node *node, int move, float prior) {
    node->first_child = -1;
    node->move = static_cast<short>(move);
    node->child_count = 0;
    node->proof = 0;
    node->analysed = 0;
    node->prior = prior;
    node->visits = 0;
    node->value_sum = 0.0f;
}

// The empty cells of b into cells; returns how many.
int empty_cells_list(const fast_board *b, int *cells) {
    int count = 0;
    for (int row = 1; row <= b->size; row++)
        for (int col = 1; col <= b->size; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] == FAST_EMPTY)
                cells[count++] = cell;
        }
    return count;
}

// Gives node index its children on the cells given, their priors from the
// network's policy (evaluation), spread evenly where the policy gives them
// nothing. Returns 0 when the tree is full.
int add_children(int index, const int *cells, int count) {
    if (count <= 0 || count > NET_NODES - nodes_used)
        return 0;
    const int first = nodes_used;
    nodes_used += count;
    float total = 0.0f;
    for (int i = 0; i < count; i++)
        total += evaluation.policy[cells[i]];
    for (int i = 0; i < count; i++) {
        const float prior = total > 0.0f ? evaluation.policy[cells[i]] / total : 1.0f / static_cast<float>(count);
        init_node(&nodes[first + i], cells[i], prior);
    }
    nodes[index].first_child = first;
    nodes[index].child_count = static_cast<unsigned short>(count);
    return 1;
}

// The chance that the side to move at a proven node wins: its mover, the
// other side, wins or loses for sure.
double proven_result(const net_node *node) { return node->proof > 0 ? 0.0 : 1.0; }

// Expands the leaf index, with side to play on b: the network's evaluation
// and the children, or the proof that immediate wins give. Returns the
// chance that side wins.
double expand(int index, const fast_board *b, int side) {
    net_node *node = &nodes[index];
    int cells[FAST_CELLS];
    if (fast_winning_cells(b, side, cells) > 0) {
        // One winning cell is enough: the mover of this node has lost.
        evaluation.policy[cells[0]] = 1.0f;
        if (add_children(index, cells, 1))
            nodes[node->first_child].proof = 1;
        node->proof = -1;
        return proven_result(node);
    }
    const int threats = fast_winning_cells(b, 3 - side, cells);
    if (threats >= 2) {
        node->proof = 1;  // whichever is blocked, the other wins
        return proven_result(node);
    }
    network_evaluate(falcon_network_weights, b, side, &scratch, &evaluation);
    const int count = threats == 1 ? 1 : empty_cells_list(b, cells);
    add_children(index, cells, count);
    return evaluation.value;
}

// What the analysis of the node index, with side to play on b, teaches it:
// a win, a loss (not at the root), or children that need no search, marked
// lost. Returns the winning cell when side wins, else -1.
int analyse(int index, const fast_board *b, int side, int at_root) {
    net_node *node = &nodes[index];
    node->analysed = 1;
    int cells[FAST_CELLS];
    int count = 0;
    analysis.fill_captured = 0;
    analysis.vc.or_depth = 2;  // the OR rule of the tree's analysis
    const int verdict = knowledge_moves(&analysis, b, side, cells, &count);
    if (verdict < 0) {
        if (!at_root)
            node->proof = 1;
        return -1;
    }
    unsigned char keep[FAST_CELLS];
    std::memset(keep, 0, sizeof keep);
    for (int i = 0; i < count; i++)
        keep[cells[i]] = 1;
    int open = 0;
    for (int c = 0; c < node->child_count; c++) {
        net_node *child = &nodes[node->first_child + c];
        if (verdict > 0 && keep[child->move]) {
            child->proof = 1;
            node->proof = -1;
            return child->move;
        }
        if (child->proof == 0 && !keep[child->move])
            child->proof = -1;
        open += child->proof >= 0;
    }
    if (verdict > 0) {
        node->proof = -1;  // the winning cell was not among the children: the win stands
        return cells[0];
    }
    if (open == 0 && !at_root)
        node->proof = 1;
    return -1;
}

// The child of node to descend into; -1 when every child is proven lost.
int select_child(const net_node *node, double puct, double fpu_reduction) {
    const double parent_q = node->visits > 0 ? node->value_sum / node->visits : 0.5;
    const double first_q = 1.0 - parent_q - fpu_reduction;
    const double scale = puct * std::sqrt(static_cast<double>(node->visits));
    int best = -1;
    double best_score = -1e300;
    for (int c = 0; c < node->child_count; c++) {
        const int index = node->first_child + c;
        const net_node *child = &nodes[index];
        if (child->proof > 0)
            return index;
        if (child->proof < 0)
            continue;
        const double q = child->visits > 0 ? child->value_sum / child->visits : first_q;
        const double score = q + scale * child->prior / (1.0 + child->visits);
        if (score > best_score) {
            best_score = score;
            best = index;
        }
    }
    return best;
}

// After the node at path[depth] was proven, proves its ancestors where that
// follows.
void propagate_proof(int depth) { back_up_proof(nodes, path, depth); }

// One visit: down the tree from the root to a leaf or a proven node, the
// leaf expanded, and the result backed up the path.
void visit_once(const network_settings *settings) {
    std::memcpy(&walk, &root_board, sizeof walk);
    int index = root;
    int depth = 0;
    int side = root_side;
    path[0] = root;
    double result;  // the chance that side, to move at the path's end, wins
    for (;;) {
        net_node *node = &nodes[index];
        if (node->proof != 0) {
            result = proven_result(node);
            if (depth > 0)
                propagate_proof(depth);
            break;
        }
        if (node->child_count == 0) {
            result = expand(index, &walk, side);
            if (node->proof != 0 && depth > 0)
                propagate_proof(depth);
            break;
        }
        if (settings->use_knowledge && !node->analysed && settings->analysis_visits > 0 &&
            node->visits >= settings->analysis_visits) {
            analyse(index, &walk, side, depth == 0);
            if (node->proof != 0)
                continue;
        }
        const int child = select_child(node, settings->puct, settings->fpu_reduction);
        if (child < 0) {
            node->proof = 1;  // every child lost
            continue;
        }
        walk.cell[nodes[child].move] = static_cast<unsigned char>(side);
        side = 3 - side;
        index = child;
        path[++depth] = child;
    }
    // Node d's mover is the side not to move there: the one to move at the
    // end when depth - d is odd.
    for (int d = depth; d >= 0; d--) {
        net_node *node = &nodes[path[d]];
        node->visits++;
        node->value_sum += static_cast<float>((depth - d) % 2 == 1 ? result : 1.0 - result);
    }
}

// Whether root child a is to be played before b: more visits, or as many
// and a larger prior (so that a search of one visit plays the policy's
// choice).
bool ahead(const net_node *a, const net_node *b) {
    return a->visits != b->visits ? a->visits > b->visits : a->prior > b->prior;
}

// The root's child to play: a proven win, else the most visited not proven
// lost, else the most visited; -1 when the root has no children.
int best_child(unsigned *best_visits, unsigned *second_visits, int *open) {
    const net_node *top = &nodes[root];
    int best = -1;
    int fallback = -1;
    *open = 0;
    for (int c = 0; c < top->child_count; c++) {
        const int index = top->first_child + c;
        const net_node *child = &nodes[index];
        if (child->proof > 0) {
            *best_visits = child->visits;
            *second_visits = 0;
            *open = 1;
            return index;
        }
        if (fallback < 0 || ahead(child, &nodes[fallback]))
            fallback = index;
        if (child->proof < 0)
            continue;
        (*open)++;
        if (best < 0 || ahead(child, &nodes[best]))
            best = index;
    }
    const int pick = best >= 0 ? best : fallback;
    *best_visits = pick >= 0 ? nodes[pick].visits : 0;
    *second_visits = 0;
    for (int c = 0; c < top->child_count; c++) {
        const net_node *child = &nodes[top->first_child + c];
        if (top->first_child + c != pick && child->proof >= 0 && child->visits > *second_visits)
            *second_visits = child->visits;
    }
    return pick;
}

// Replaces the share noise of each root child's prior by a random one
// (exponential draws normalised: a flat Dirichlet), from seed.
void add_root_noise(double noise, std::uint64_t seed) {
    if (noise <= 0)
        return;
    const net_node *top = &nodes[root];
    std::uint64_t rng = rng_seeded(seed);
    double draws[FAST_CELLS];
    double total = 0;
    for (int c = 0; c < top->child_count; c++) {
        const double u = (static_cast<double>(rng_next(&rng) >> 11) + 0.5) / 9007199254740992.0;
        draws[c] = -std::log(u);
        total += draws[c];
    }
    for (int c = 0; c < top->child_count; c++) {
        net_node *child = &nodes[top->first_child + c];
        child->prior = static_cast<float>((1 - noise) * child->prior + noise * draws[c] / total);
    }
}

// The child of node that played cell; -1 when it has none.
int child_playing(int node, int cell) {
    const net_node *parent = &nodes[node];
    for (int c = 0; c < parent->child_count; c++)
        if (nodes[parent->first_child + c].move == cell)
            return parent->first_child + c;
    return -1;
}

// The kept node that the position b, side to_move to play, on the filled
// board root_board, is, when the kept tree serves (and has room left for a
// search: at most half full); -1 to start afresh.
int kept_root(const fast_board *b, int to_move) {
    if (!kept.valid || nodes_used > NET_NODES / 2)
        return -1;
    int moves[2] = {-1, -1};
    const int since = fast_moves_since(&kept.board, kept.to_move, b, to_move, moves);
    if (since < 0 || !fast_leads_to(&kept.searched, b, moves, since, &root_board))
        return -1;
    int node = root;
    for (int k = 0; k < since && node >= 0; k++)
        node = child_playing(node, moves[k]);
    // A node without children of its own starts afresh: it may carry the
    // proof it was born with, and no move to play.
    if (node < 0 || nodes[node].child_count == 0)
        return -1;
    return node;
}

}  // namespace

int net_search_last = 0;

search_result net_search(const network_settings *settings, const fast_board *b, int to_move,
                         const search_limits &limits) {
    const double start = monotonic_ms();
    search_result result{};
    result.cell = -1;
    result.time_limit_ms = limits.time_ms;
    root_side = to_move;
    net_search_last = 1;
    std::memcpy(&root_board, b, sizeof root_board);
    if (settings->use_knowledge) {
        static fast_board filled;
        std::memcpy(&filled, b, sizeof filled);
        inferior_fill(&filled, 0);
        if (!fast_has_won(&filled, 1) && !fast_has_won(&filled, 2))
            std::memcpy(&root_board, &filled, sizeof root_board);
    }
    int cells[FAST_CELLS];
    if (empty_cells_list(&root_board, cells) == 0) {
        // Filled to the end: any empty cell of the real board will do.
        nodes_used = 0;
        root = 0;
        kept.valid = 0;
        if (empty_cells_list(b, cells) > 0) {
            result.cell = cells[0];
        }
        return result;
    }
    const int reused = limits.keep_tree ? kept_root(b, to_move) : -1;
    kept.valid = limits.keep_tree;
    kept.to_move = to_move;
    std::memcpy(&kept.board, b, sizeof kept.board);
    std::memcpy(&kept.searched, &root_board, sizeof kept.searched);
    if (reused >= 0) {
        root = reused;
        result.kept_visits = nodes[root].visits;
    } else {
        root = 0;
        nodes_used = 1;
        init_node(&nodes[0], -1, 1.0f);
        const double first = expand(0, &root_board, to_move);
        nodes[0].visits = 1;
        nodes[0].value_sum = static_cast<float>(1.0 - first);
        add_root_noise(settings->noise, limits.seed);
    }
    if (nodes[root].proof == 0 && settings->use_knowledge && !nodes[root].analysed) {
        const int key = analyse(root, &root_board, to_move, 1);
        if (key >= 0 && b->cell[key] == FAST_EMPTY) {
            result.cell = key;
            result.proven = 1;
            result.playouts = 1;
            result.elapsed_ms = static_cast<long>(monotonic_ms() - start);
            return result;
        }
    }
    long visits = reused >= 0 ? 0 : 1;  // a fresh root's expansion was a visit
    const double limit = static_cast<double>(limits.time_ms);
    double next_progress = SEARCH_PROGRESS_AFTER_MS;
    while (nodes[root].proof == 0) {
        if (limits.playouts > 0 && visits >= limits.playouts)
            break;
        const double elapsed = monotonic_ms() - start;
        if ((limits.time_ms > 0 && elapsed >= limit) || search_interrupt_pending())
            break;
        if (limits.progress != nullptr && elapsed >= next_progress) {
            next_progress = elapsed + SEARCH_PROGRESS_EVERY_MS;
            unsigned most = 0;
            unsigned runner_up = 0;
            int open = 0;
            const int leading = best_child(&most, &runner_up, &open);
            limits.progress(visits, leading >= 0 ? nodes[leading].move : -1, &root_board);
        }
        visit_once(settings);
        visits++;
        if (limits.time_ms > 0 && visits % SETTLE_EVERY == 0) {
            unsigned best = 0;
            unsigned second = 0;
            int open = 0;
            best_child(&best, &second, &open);
            double remaining = visits / (elapsed + 1e-3) * (limit - elapsed);
            if (limits.playouts > 0 && limits.playouts - visits < remaining)
                remaining = static_cast<double>(limits.playouts - visits);
            if (open == 1 || static_cast<double>(best) - static_cast<double>(second) > remaining) {
                result.stopped_early = 1;
                break;
            }
        }
    }
    unsigned best = 0;
    unsigned second = 0;
    int open = 0;
    const int pick = best_child(&best, &second, &open);
    result.cell = pick >= 0 ? nodes[pick].move : -1;
    if (result.cell >= 0 && b->cell[result.cell] != FAST_EMPTY)
        result.cell = -1;  // cannot happen: the filled board's empty cells are the real one's
    if (result.cell < 0 && empty_cells_list(b, cells) > 0)
        result.cell = cells[0];
    result.proven = nodes[root].proof < 0 ? 1 : nodes[root].proof > 0 ? -1 : 0;
    result.playouts = visits;
    result.elapsed_ms = static_cast<long>(monotonic_ms() - start);
    return result;
}

int net_root_moves(net_root_move *out) {
    if (nodes_used == 0)
        return 0;
    const net_node *top = &nodes[root];
    const int count = top->child_count;
    for (int c = 0; c < count; c++) {
        const net_node *child = &nodes[top->first_child + c];
        out[c] = {child->move, child->visits, child->visits > 0 ? child->value_sum / child->visits : 0.5,
                  child->proof};
    }
    for (int i = 1; i < count; i++) {
        const net_root_move moving = out[i];
        int j = i;
        auto before = [](const net_root_move &a, const net_root_move &b) {
            if ((a.proof > 0) != (b.proof > 0))
                return a.proof > 0;
            return a.visits > b.visits;
        };
        while (j > 0 && before(moving, out[j - 1])) {
            out[j] = out[j - 1];
            j--;
        }
        out[j] = moving;
    }
    return count;
}

int net_principal_variation(int *cells, int size) {
    if (nodes_used == 0)
        return 0;
    int count = 0;
    int index = root;
    while (count < size) {
        const net_node *node = &nodes[index];
        int next = -1;
        for (int c = 0; c < node->child_count; c++) {
            const int child = node->first_child + c;
            if (nodes[child].proof > 0) {
                next = child;
                break;
            }
            if (next < 0 || nodes[child].visits > nodes[next].visits)
                next = child;
        }
        if (next < 0 || nodes[next].visits == 0)
            break;
        cells[count++] = nodes[next].move;
        index = next;
    }
    return count;
}

void net_search_forget() { kept.valid = 0; }

int net_even_opening(const fast_board *b, int side) {
    static fast_board trial;
    std::memcpy(&trial, b, sizeof trial);
    int best = -1;
    double best_gap = 2.0;
    for (int row = 1; row <= b->size; row++)
        for (int col = 1; col <= b->size; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            trial.cell[cell] = static_cast<unsigned char>(side);
            network_evaluate(falcon_network_weights, &trial, 3 - side, &scratch, &evaluation);
            trial.cell[cell] = FAST_EMPTY;
            const double gap = std::fabs(evaluation.value - 0.5);
            if (gap < best_gap) {
                best_gap = gap;
                best = cell;
            }
        }
    return best;
}
