#include "falcon/vc.h"

#include <cstring>

namespace {

bool disjoint(const vc_state *s, const vc_set *x, const vc_set *y) {
    for (int w = 0; w < s->words; w++)
        if (x->bit[w] & y->bit[w])
            return false;
    return true;
}

bool subset(const vc_state *s, const vc_set *x, const vc_set *y) {  // x within y
    for (int w = 0; w < s->words; w++)
        if (x->bit[w] & ~y->bit[w])
            return false;
    return true;
}

bool empty_set(const vc_state *s, const vc_set *x) {
    for (int w = 0; w < s->words; w++)
        if (x->bit[w])
            return false;
    return true;
}

void unite(const vc_state *s, vc_set *into, const vc_set *x, const vc_set *y) {
    for (int w = 0; w < s->words; w++)
        into->bit[w] = x->bit[w] | y->bit[w];
}

bool is_group(const vc_state *s, int node) { return s->node_cell[node] < 0; }

// The bits of a word, by halves (the compiler's own count is a library call
// where the processor's instruction may not be assumed).
int bits_of(std::uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ULL);
    v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
    v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((v * 0x0101010101010101ULL) >> 56);
}

int cell_count(const vc_state *s, const vc_set *x) {
    int count = 0;
    for (int w = 0; w < s->words; w++)
        count += bits_of(x->bit[w]);
    return count;
}

long work_limit(const vc_state *s) { return s->work_limit > 0 ? s->work_limit : VC_MAX_WORK; }

// The pair's slot (created when asked); nullptr when the table is full.
vc_pair *pair_of(vc_state *s, int a, int b, bool create) {
    if (a > b) {
        const int t = a;
        a = b;
        b = t;
    }
    const int key = a * VC_MAX_NODES + b + 1;
    unsigned h = static_cast<unsigned>(key) * 2654435761u;
    for (int probe = 0; probe < VC_TABLE; probe++) {
        vc_pair *p = &s->table[(h + static_cast<unsigned>(probe)) & (VC_TABLE - 1)];
        if (p->key == key)
            return p;
        if (p->key == 0) {
            if (!create)
                return nullptr;
            s->used_slot[s->used_slots++] = static_cast<int>((h + static_cast<unsigned>(probe)) & (VC_TABLE - 1));
            p->key = key;
            p->fulls = p->semis = -1;
            p->full_count = p->semi_count = 0;
            return p;
        }
    }
    return nullptr;
}

int new_connection(vc_state *s, int a, int b, int key, const vc_set *carrier) {
    if (s->connection_count >= VC_MAX_CONNECTIONS) {
        s->overflow = 1;
        return -1;
    }
    const int i = s->connection_count++;
    vc_connection *c = &s->connections[i];
    c->a = a < b ? a : b;
    c->b = a < b ? b : a;
    c->key = key;
    c->size = cell_count(s, carrier);
    c->next = -1;
    c->next_at[0] = c->next_at[1] = -1;
    c->carrier = *carrier;
    return i;
}

void add_full(vc_state *s, int a, int b, const vc_set *carrier) {
    vc_pair *p = pair_of(s, a, b, true);
    if (p == nullptr) {
        s->overflow = 1;
        return;
    }
    for (int i = p->fulls; i >= 0; i = s->connections[i].next) {
        s->work += s->words;
        if (subset(s, &s->connections[i].carrier, carrier))
            return;  // a full as good or better is known
    }
    if (p->full_count >= (s->most_fulls > 0 ? s->most_fulls : VC_MAX_FULLS)) {
        s->overflow = 1;
        return;
    }
    const int i = new_connection(s, a, b, -1, carrier);
    if (i < 0)
        return;
    vc_connection *c = &s->connections[i];
    c->next = p->fulls;
    p->fulls = i;
    p->full_count++;
    c->next_at[0] = s->first_full[c->a];
    s->first_full[c->a] = i;
    c->next_at[1] = s->first_full[c->b];
    s->first_full[c->b] = i;
    // The same full by the kind of its far end, at each end.
    for (int end = 0; end < 2; end++) {
        const int at = end == 0 ? c->a : c->b;
        const int far = end == 0 ? c->b : c->a;
        const int kind = is_group(s, far) ? 0 : c->size <= VC_LOCAL_CELLS ? 1 : 2;
        c->next_kind_at[end] = s->first_kind[at][kind];
        s->first_kind[at][kind] = i;
    }
    s->queue[s->queue_tail++] = i;
}

// The OR rule's search below a set of semis (their common cells common,
// all their cells all, depth more to take at most): each later semi of the
// pair's list from j that narrows the common cells; the cells of each set
// whose common cells are none go into found (room for OR_MOST_FOUND).
constexpr int OR_MOST_FOUND = 16;
void or_search(vc_state *s, int skip, int j, const vc_set *common, const vc_set *all, int depth, vc_set *found,
               int *count) {
    for (; j >= 0 && *count < OR_MOST_FOUND; j = s->connections[j].next) {
        if (j == skip)
            continue;
        const vc_set *other = &s->connections[j].carrier;
        vc_set narrowed;
        bool smaller = false, none = true;
        for (int w = 0; w < s->words; w++) {
            narrowed.bit[w] = common->bit[w] & other->bit[w];
            smaller = smaller || narrowed.bit[w] != common->bit[w];
            none = none && narrowed.bit[w] == 0;
        }
        s->work += s->words;
        if (!smaller)
            continue;
        vc_set both;
        unite(s, &both, all, other);
        if (none)
            found[(*count)++] = both;
        else if (depth > 1)
            or_search(s, skip, s->connections[j].next, &narrowed, &both, depth - 1, found, count);
        if (s->work > work_limit(s))
            return;
    }
}

// The OR rule on the pair's semis after semi i joined them: two with
// disjoint carriers, then, with or_depth, every small set of them with the
// new one; then a greedy run that narrows the common cells.
void or_rule(vc_state *s, vc_pair *p, int i) {
    const vc_connection *fresh = &s->connections[i];
    const int a = fresh->a;
    const int b = fresh->b;
    if (s->or_depth >= 2) {
        // Every set, the smallest unions first, so that a full of few cells
        // is not hidden behind a larger one found before it.
        vc_set found[OR_MOST_FOUND];
        int count = 0;
        const vc_set carrier = fresh->carrier;
        or_search(s, i, p->semis, &carrier, &carrier, s->or_depth - 1, found, &count);
        int size[OR_MOST_FOUND];
        for (int k = 0; k < count; k++)
            size[k] = cell_count(s, &found[k]);
        for (int done = 0; done < count; done++) {
            int least = -1;
            for (int k = 0; k < count; k++)
                if (size[k] >= 0 && (least < 0 || size[k] < size[least]))
                    least = k;
            add_full(s, a, b, &found[least]);
            size[least] = -1;
        }
        if (count > 0)
            return;
    }
    for (int j = p->semis; j >= 0; j = s->connections[j].next) {
        if (j == i)
            continue;
        s->work += s->words;
        if (disjoint(s, &fresh->carrier, &s->connections[j].carrier)) {
            vc_set both;
            unite(s, &both, &fresh->carrier, &s->connections[j].carrier);
            add_full(s, a, b, &both);
            return;
        }
    }
    vc_set common = fresh->carrier;
    vc_set all = fresh->carrier;
    for (int j = p->semis; j >= 0; j = s->connections[j].next) {
        if (j == i)
            continue;
        const vc_set *other = &s->connections[j].carrier;
        vc_set narrowed;
        bool smaller = false;
        for (int w = 0; w < s->words; w++) {
            narrowed.bit[w] = common.bit[w] & other->bit[w];
            smaller = smaller || narrowed.bit[w] != common.bit[w];
        }
        s->work += s->words;
        if (!smaller)
            continue;
        common = narrowed;
        unite(s, &all, &all, other);
        if (empty_set(s, &common)) {
            add_full(s, a, b, &all);
            return;
        }
    }
}

void add_semi(vc_state *s, int a, int b, int key, const vc_set *carrier) {
    vc_pair *p = pair_of(s, a, b, true);
    if (p == nullptr) {
        s->overflow = 1;
        return;
    }
    for (int i = p->fulls; i >= 0; i = s->connections[i].next) {
        s->work += s->words;
        if (subset(s, &s->connections[i].carrier, carrier))
            return;  // the full already does better
    }
    for (int i = p->semis; i >= 0; i = s->connections[i].next) {
        s->work += s->words;
        if (subset(s, &s->connections[i].carrier, carrier))
            return;
    }
    if (p->semi_count >= (s->most_semis > 0 ? s->most_semis : VC_MAX_SEMIS)) {
        s->overflow = 1;
        return;
    }
    const int i = new_connection(s, a, b, key, carrier);
    if (i < 0)
        return;
    s->connections[i].next = p->semis;
    p->semis = i;
    p->semi_count++;
    or_rule(s, p, i);
}

// The AND rule for the full c (from x to z) with the full j (from z to y);
// 0 once the work runs out.
int and_pair(vc_state *s, int c, int x, int z, int j) {
    const vc_connection *other = &s->connections[j];
    const int y = other->a == z ? other->b : other->a;
    const vc_connection *first = &s->connections[c];
    const int x_cell = s->node_cell[x];
    const int z_cell = s->node_cell[z];
    // Two empty ends with local connections only: the carrier's size
    // decides before anything else is looked at (and costs no work).
    if (s->empty_pairs == 2 && x_cell >= 0 && s->node_cell[y] >= 0 &&
        first->size + other->size + (z_cell >= 0 ? 1 : 0) > VC_LOCAL_CELLS)
        return 1;
    s->work += 1 + s->words;
    // Without empty_pairs, connections between two empty cells are the
    // adjacent ones only.
    if (j != c && y != x && (s->empty_pairs || is_group(s, x) || is_group(s, y)) &&
        disjoint(s, &first->carrier, &other->carrier) && (x_cell < 0 || !vc_has(&other->carrier, x_cell)) &&
        (s->node_cell[y] < 0 || !vc_has(&first->carrier, s->node_cell[y]))) {
        vc_set both;
        unite(s, &both, &first->carrier, &other->carrier);
        if (z_cell < 0) {
            add_full(s, x, y, &both);
        } else {
            vc_add(&both, z_cell);
            add_semi(s, x, y, z_cell, &both);  // z_cell here is a bit number
        }
    }
    if (s->work > work_limit(s)) {
        s->overflow = 1;
        return 0;
    }
    return 1;
}

// The AND rule for the full c (from x to z) with every full at z; with
// local empty pairs, never through an edge, and for x an empty cell only
// with the fulls at z whose far end is a group or whose carrier is small
// enough (the others cannot combine).
void and_rule(vc_state *s, int c, int x, int z) {
    // Through an edge: whatever two nodes join that way, each of them joins
    // the edge itself, which is what an edge-to-edge connection needs.
    if (s->empty_pairs == 2 && (z == s->edge_node[0] || z == s->edge_node[1]))
        return;
    if (s->empty_pairs == 2 && s->node_cell[x] >= 0) {
        for (int kind = 0; kind < 2; kind++)
            for (int j = s->first_kind[z][kind]; j >= 0;) {
                const vc_connection *other = &s->connections[j];
                const int next = other->next_kind_at[other->a == z ? 0 : 1];
                if (!and_pair(s, c, x, z, j))
                    return;
                j = next;
            }
        return;
    }
    for (int j = s->first_full[z]; j >= 0;) {
        const vc_connection *other = &s->connections[j];
        const int next = other->next_at[other->a == z ? 0 : 1];
        if (!and_pair(s, c, x, z, j))
            return;
        j = next;
    }
}

// Clears the state for a computation of side on a board of size n.
void reset_state(vc_state *s, int side, int n) {
    s->side = side;
    s->size = n;
    s->words = (n * n + 63) / 64;
    s->connection_count = 0;
    s->queue_head = s->queue_tail = 0;
    s->work = 0;
    s->overflow = 0;
    // A zeroed state has no slot taken; afterwards only the slots the last
    // computation took are cleared.
    for (int i = 0; i < s->used_slots; i++)
        s->table[s->used_slot[i]].key = 0;
    s->used_slots = 0;
}

// Nodes 0 and 1: the side's home edge (left for side 1, top for side 2) and
// its goal edge, each a group; every other cell without a node yet.
void number_edges(vc_state *s, const fast_board *b) {
    const int n = b->size;
    for (int c = 0; c < FAST_CELLS; c++)
        s->node_of[c] = -1;
    s->edge_node[0] = 0;
    s->edge_node[1] = 1;
    s->node_cell[0] = s->node_cell[1] = -1;
    s->node_count = 2;
    for (int i = 1; i <= n; i++) {
        if (s->side == 1) {
            s->node_of[fast_cell(b, 0, i)] = 0;
            s->node_of[fast_cell(b, n + 1, i)] = 1;
        } else {
            s->node_of[fast_cell(b, i, 0)] = 0;
            s->node_of[fast_cell(b, i, n + 1)] = 1;
        }
    }
}

// The node of the side's chain through the stone start: the edge's node when
// the chain touches an edge of the side's, else a new group.
void number_chain(vc_state *s, const fast_board *b, int start) {
    const int side = s->side;
    int stack[FAST_CELLS];
    int chain[FAST_CELLS];
    int length = 0;
    int top = 0;
    int edge = -1;
    stack[top++] = start;
    s->node_of[start] = -2;
    while (top > 0) {
        const int cell = stack[--top];
        chain[length++] = cell;
        for (int d = 0; d < 6; d++) {
            const int next = cell + b->ring[d];
            if (b->cell[next] == side && s->node_of[next] == -1) {
                s->node_of[next] = -2;
                stack[top++] = next;
            } else if (b->cell[next] == (side | FAST_EDGE)) {
                edge = s->node_of[next];
            }
        }
    }
    int node = edge;
    if (node < 0) {
        node = s->node_count++;
        s->node_cell[node] = -1;
    }
    for (int k = 0; k < length; k++)
        s->node_of[chain[k]] = node;
}

// The nodes after the edges: the side's chains not touching an edge, then
// the empty cells, each with its bit number (its carrier bit) in node_cell;
// every node without fulls yet.
void number_nodes(vc_state *s, const fast_board *b) {
    const int n = b->size;
    number_edges(s, b);
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int start = fast_cell(b, col, row);
            if (b->cell[start] == s->side && s->node_of[start] < 0)
                number_chain(s, b, start);
        }
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            const int node = s->node_count++;
            s->node_of[cell] = node;
            s->node_cell[node] = vc_bit_of(b, cell);
        }
    for (int i = 0; i < s->node_count; i++) {
        s->first_full[i] = -1;
        s->first_kind[i][0] = s->first_kind[i][1] = s->first_kind[i][2] = -1;
    }
}

// The base fulls: an empty cell and each node it touches, with an empty
// carrier.
void add_adjacent_fulls(vc_state *s, const fast_board *b) {
    const int n = b->size;
    vc_set none;
    std::memset(&none, 0, sizeof none);
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            for (int d = 0; d < 6; d++) {
                const int next = cell + b->ring[d];
                const int other = s->node_of[next];
                if (other < 0 || (b->cell[next] == FAST_EMPTY && next < cell))
                    continue;
                add_full(s, s->node_of[cell], other, &none);
            }
        }
}

// Combines each full, in the order found, with every full at either end,
// until none is left or the work runs out (an overflow).
void combine_fulls(vc_state *s) {
    while (s->queue_head < s->queue_tail && s->work <= work_limit(s)) {
        const int c = s->queue[s->queue_head++];
        const int a = s->connections[c].a;
        const int bnode = s->connections[c].b;
        and_rule(s, c, a, bnode);
        and_rule(s, c, bnode, a);
    }
    if (s->queue_head < s->queue_tail)
        s->overflow = 1;
}

// What the state keeps between the side's two edges, into r: a full, or the
// semis with one's key and carrier and the cells common to all of them.
void read_edges(vc_state *s, const fast_board *b, vc_result *r) {
    const vc_pair *p = pair_of(s, 0, 1, false);
    if (p == nullptr)
        return;
    if (p->fulls >= 0) {
        r->full = 1;
        r->full_carrier = s->connections[p->fulls].carrier;
        return;
    }
    if (p->semis < 0)
        return;
    r->semi = 1;
    const vc_connection *first = &s->connections[p->semis];
    r->key = vc_cell_of(b, first->key);
    r->semi_carrier = first->carrier;
    r->must_play = first->carrier;
    for (int i = p->semis; i >= 0; i = s->connections[i].next) {
        r->semi_count++;
        for (int w = 0; w < s->words; w++) {
            r->must_play.bit[w] &= s->connections[i].carrier.bit[w];
            r->semi_union.bit[w] |= s->connections[i].carrier.bit[w];
        }
    }
}

}  // namespace

int vc_between(vc_state *s, int node_a, int node_b) {
    if (node_a < 0 || node_b < 0 || node_a == node_b)
        return node_a >= 0 && node_a == node_b ? 1 : 0;
    const vc_pair *p = pair_of(s, node_a, node_b, false);
    if (p == nullptr)
        return 0;
    return p->fulls >= 0 ? 1 : p->semis >= 0 ? 2 : 0;
}

int vc_cells(const fast_board *b, const vc_set *s, int *cells) {
    int count = 0;
    const int bits = b->size * b->size;
    for (int i = 0; i < bits; i++)
        if (vc_has(s, i))
            cells[count++] = vc_cell_of(b, i);
    return count;
}

void vc_compute(vc_state *s, const fast_board *b, int side, vc_result *r) {
    reset_state(s, side, b->size);
    std::memset(r, 0, sizeof *r);
    r->key = -1;
    if (fast_has_won(b, side)) {
        r->full = 1;
        return;
    }
    number_nodes(s, b);
    add_adjacent_fulls(s, b);
    combine_fulls(s);
    read_edges(s, b, r);
}
