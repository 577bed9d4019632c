#include "falcon/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "falcon/inferior.h"
#include "falcon/knowledge.h"
#include "falcon/resistance.h"
#include "platform/clock.h"

namespace {

// A move left out by its pattern: the cell and its neighbours on the board
// go into the frame's left-out cells.
void note_left_out(solver_frame *f, int cell) {
    const fast_board *b = &f->filled;
    f->vulnerable_used = 1;
    vc_add(&f->vulnerable_cells, vc_bit_of(b, cell));
    for (int d = 0; d < 6; d++) {
        const int around = cell + b->ring[d];
        const int r = fast_row(b, around), c = fast_col(b, around);
        if (r >= 1 && r <= b->size && c >= 1 && c <= b->size)
            vc_add(&f->vulnerable_cells, vc_bit_of(b, around));
    }
}

// What the fill-in fills, by the settings.
int fill_flags(const solver_settings *set) {
    return (set->fill_captured ? INFERIOR_CAPTURED : 0) | (set->fill_wide_dead ? INFERIOR_WIDE_DEAD : 0);
}

constexpr std::uint32_t MOST_FINITE = SOLVER_INFINITY - 1;

std::uint32_t saturated(std::uint64_t x) { return x >= MOST_FINITE ? MOST_FINITE : static_cast<std::uint32_t>(x); }

// Proofs as the table keeps them: a board of at most 64 cells in one word,
// a larger one always as every cell.
constexpr std::uint64_t EVERY_CELL = ~std::uint64_t{0};

std::uint64_t board_mask(int cells) { return cells >= 64 ? EVERY_CELL : (std::uint64_t{1} << cells) - 1; }

std::uint64_t packed(const vc_set *x, int cells) { return cells <= 64 ? x->bit[0] & board_mask(cells) : EVERY_CELL; }

void unpack(vc_set *x, std::uint64_t bits, int cells) {
    std::memset(x, 0, sizeof *x);
    if (cells <= 64) {
        x->bit[0] = bits & board_mask(cells);
        return;
    }
    for (int w = 0; w * 64 < cells; w++)
        x->bit[w] = w * 64 + 64 <= cells ? EVERY_CELL : board_mask(cells - w * 64);
}

void unite_into(vc_set *into, const vc_set *x) {
    for (int w = 0; w < VC_WORDS; w++)
        into->bit[w] |= x->bit[w];
}

// The cells of a proof turned half way round: cell bit i becomes bit
// cells - 1 - i.
std::uint64_t turned_bits(std::uint64_t x, int cells) {
    if (cells > 64)
        return x;
    std::uint64_t out = 0;
    for (int i = 0; i < cells; i++)
        if ((x >> i) & 1u)
            out |= std::uint64_t{1} << (cells - 1 - i);
    return out;
}

solver_key key_of(const solver_state *s, const fast_board *b, int side) {
    // The empty board's key is not 0, which marks a free slot.
    std::uint64_t key = s->empty_board ^ (side == 1 ? s->white_to_move : 0);
    solver_key k{key, key};
    const int n = b->size;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            const int code = b->cell[cell];
            if (code == 1 || code == 2) {
                k.plain ^= s->zobrist[code - 1][cell];
                k.turned ^= s->zobrist[code - 1][s->turn_sum - cell];
            }
        }
    return k;
}

// The key of the position after side's stone on cell, from the key of the
// position before it with side to move.
solver_key key_after(const solver_state *s, solver_key key, int side, int cell) {
    return solver_key{key.plain ^ s->zobrist[side - 1][cell] ^ s->white_to_move,
                      key.turned ^ s->zobrist[side - 1][s->turn_sum - cell] ^ s->white_to_move};
}

// Whether the table files the position under its turned key.
bool turned(solver_key key) { return key.turned < key.plain; }
std::uint64_t filed(solver_key key) { return turned(key) ? key.turned : key.plain; }

solver_entry *bucket_of(solver_state *s, std::uint64_t key) {
    const long index = static_cast<long>((key >> 20) & static_cast<std::uint64_t>(s->entries / 2 - 1)) * 2;
    return &s->table[index];
}

const solver_entry *lookup(solver_state *s, solver_key k) {
    const std::uint64_t key = filed(k);
    solver_entry *e = bucket_of(s, key);
    if (e[0].key == key)
        return &e[0];
    if (e[1].key == key)
        return &e[1];
    return nullptr;
}

// The entry's move on the position of key k (moves are filed turned with
// a turned key).
int best_of(const solver_state *s, solver_key k, const solver_entry *e) {
    if (e->best < 0 || !turned(k))
        return e->best;
    return s->turn_sum - e->best;
}

// The entry's proof on the position of key k.
std::uint64_t proof_of(const solver_state *s, solver_key k, const solver_entry *e) {
    return turned(k) ? turned_bits(e->proof, s->board_cells) : e->proof;
}

// Files the position of key k: its numbers, the work below it, its move and
// (when proven) its proof, the last on the position as it is.
void store(solver_state *s, solver_key k, std::uint32_t pn, std::uint32_t dn, long work, int best,
           std::uint64_t proof) {
    const std::uint64_t key = filed(k);
    solver_entry *e = bucket_of(s, key);
    solver_entry *slot = e[0].key == key ? &e[0] : e[1].key == key ? &e[1] : e[0].work <= e[1].work ? &e[0] : &e[1];
    slot->key = key;
    slot->pn = pn;
    slot->dn = dn;
    // Work beyond 32 bits is kept as the most there is (a long may be 32 or
    // 64 bits wide).
    const long long done = work;
    constexpr long long most = 0xffffffffLL;
    slot->work = static_cast<std::uint32_t>(done < most ? done : most);
    slot->best = static_cast<std::int16_t>(best >= 0 && turned(k) ? s->turn_sum - best : best);
    slot->proof = turned(k) ? turned_bits(proof, s->board_cells) : proof;
}

// The connections of side on the filled board b into *r: from the memo when
// it holds them, else computed and kept there.
void connections_of(solver_state *s, const fast_board *b, int side, vc_result *r) {
    // The size too: the same cells of boards of two sizes have the same keys.
    const std::uint64_t key = key_of(s, b, side).plain ^ (0x9e3779b97f4a7c15ULL * static_cast<unsigned>(b->size));
    solver_vc_memo *m = &s->vc_memo[(key >> 7) & (SOLVER_VC_MEMO - 1)];
    if (m->key == key) {
        *r = m->result;
        return;
    }
    vc_compute(&s->vc, b, side, r);
    m->key = key;
    m->result = *r;
}

// What the knowledge says of the frame's node: +1 won (the winning move in
// *best), -1 lost, 0 unknown with the moves to try in the frame. A node
// the knowledge decides gets its proof.
int expand(solver_state *s, solver_frame *f, int side, int *best) {
    const solver_settings *set = &s->settings;
    const int other = 3 - side;
    const fast_board *b = &f->board;
    *best = -1;
    std::memset(&f->fill, 0, sizeof f->fill);
    std::memset(&f->proof, 0, sizeof f->proof);
    f->must_play_used = 0;
    f->vulnerable_used = 0;
    const int wins = fast_winning_cells(b, side, s->cells);
    if (wins > 0) {
        *best = s->cells[0];
        vc_add(&f->proof, vc_bit_of(b, *best));
        return 1;
    }
    std::memcpy(&f->filled, b, sizeof *b);
    int filled_now = 0;
    if (set->use_fill)
        filled_now = inferior_fill(&f->filled, fill_flags(set));
    s->counters.filled += filled_now;
    const fast_board *filled = &f->filled;
    const int n = b->size;
    if (filled_now > 0)
        for (int row = 1; row <= n; row++)
            for (int col = 1; col <= n; col++) {
                const int cell = fast_cell(b, col, row);
                if (b->cell[cell] == FAST_EMPTY && filled->cell[cell] != FAST_EMPTY)
                    vc_add(&f->fill, vc_bit_of(b, cell));
            }
    // A filled cell stays filled whatever the loser plays elsewhere: its
    // pattern is of stones and of the filled cells themselves.
    f->proof = f->fill;
    if (fast_has_won(filled, side)) {
        *best = knowledge_some_move(b, filled, side, nullptr);
        if (*best >= 0)
            vc_add(&f->proof, vc_bit_of(b, *best));
        return 1;
    }
    if (fast_has_won(filled, other))
        return -1;
    // The side to move found no edge connection of its own at the parent,
    // and the other side has played a stone since: a connection of its own
    // is then hardly ever there (the fill-in alone can bring one), and its
    // computation is left out.
    const bool hopeless = set->skip_hopeless_vc && f > s->frames && f[-1].their_edge == 0;
    f->their_edge = 1;
    if (set->use_vc && !hopeless) {
        connections_of(s, filled, side, &s->mine);
        if (s->mine.semi || s->mine.full) {
            s->counters.vc_proofs++;
            *best = s->mine.semi ? s->mine.key : knowledge_some_move(b, filled, side, &s->mine.full_carrier);
            unite_into(&f->proof, s->mine.semi ? &s->mine.semi_carrier : &s->mine.full_carrier);
            if (*best >= 0)
                vc_add(&f->proof, vc_bit_of(b, *best));
            return 1;
        }
    }
    const bool must_play = set->use_must_play != 0;
    if (set->use_vc || must_play) {
        connections_of(s, filled, other, &s->theirs);
        f->their_edge = s->theirs.semi || s->theirs.full;
        if (set->use_vc && s->theirs.full) {
            s->counters.vc_disproofs++;
            unite_into(&f->proof, &s->theirs.full_carrier);
            return -1;
        }
    }
    if (must_play && s->theirs.semi) {
        f->must_play_used = 1;
        f->must_play_union = s->theirs.semi_union;
    }
    f->count = 0;
    int left_out = 0;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(filled, col, row);
            if (filled->cell[cell] != FAST_EMPTY)
                continue;
            if (f->must_play_used && !vc_has(&s->theirs.must_play, vc_bit_of(filled, cell))) {
                left_out++;
                continue;
            }
            f->moves[f->count++] = cell;
        }
    s->counters.must_play_cuts += left_out;
    std::memset(&f->vulnerable_cells, 0, sizeof f->vulnerable_cells);
    if (set->prune_vulnerable) {
        // Moves the other side kills with its answer: some winning move, if
        // there is one, is not among them (falcon/inferior.h).
        int kept = 0;
        for (int i = 0; i < f->count; i++) {
            const int cell = f->moves[i];
            if (inferior_killer(&f->filled, cell, other, set->fill_wide_dead) < 0) {
                f->moves[kept++] = cell;
                continue;
            }
            note_left_out(f, cell);
        }
        s->counters.vulnerable_cuts += f->count - kept;
        f->count = kept;
    }
    if (set->prune_dominated) {
        // A move y after which the cell x is dead is at least as good as x
        // (the position after y is that after y and x): x is left out while
        // y is still tried, so that a chain of them ends on a move tried.
        for (int i = 0; i < f->count; i++)
            s->tried[f->moves[i]] = 1;
        int kept = 0;
        for (int i = 0; i < f->count; i++) {
            const int cell = f->moves[i];
            bool dominated = false;
            for (int d = 0; d < 6 && !dominated; d++) {
                const int y = cell + filled->ring[d];
                if (!s->tried[y])
                    continue;
                f->filled.cell[y] = static_cast<unsigned char>(side);
                dominated = (set->fill_wide_dead ? inferior_dead_wide(filled, cell) : inferior_dead_owner(filled, cell)) != 0;
                f->filled.cell[y] = FAST_EMPTY;
            }
            if (!dominated) {
                f->moves[kept++] = cell;
                continue;
            }
            s->tried[cell] = 0;
            note_left_out(f, cell);
        }
        for (int i = 0; i < f->count; i++)
            s->tried[f->moves[i]] = 0;
        s->counters.dominated_cuts += f->count - kept;
        f->count = kept;
    }
    if (f->count == 0) {
        if (left_out > 0)
            s->counters.empty_must_play++;
        if (f->must_play_used)
            unite_into(&f->proof, &f->must_play_union);
        if (f->vulnerable_used)
            unite_into(&f->proof, &f->vulnerable_cells);
        return -1;
    }
    f->filled_key = key_of(s, filled, side);
    s->ordering_last = f->last_move;
    s->order(s->order_context, filled, side, f->moves, f->count, f->cost);
    const std::uint64_t every = board_mask(s->board_cells);
    for (int i = 0; i < f->count; i++) {
        f->child_pn[i] = 1;
        f->child_dn[i] = set->use_initial ? f->cost[i] : 1;
        f->child_proof[i] = every;
    }
    return 0;
}

void look_at_budget(solver_state *s) {
    if (s->node_budget > 0 && s->counters.nodes >= s->node_budget)
        s->stopped = 1;
    if ((s->deadline > 0 && monotonic_ms() >= s->deadline) || (s->interrupted != nullptr && s->interrupted()))
        s->stopped = 1;
}

// The numbers of the frame's child i: from the table, else as last seen
// (at first from the ordering's cost).
void child_numbers(solver_state *s, solver_frame *f, int side, int i, std::uint32_t *p, std::uint32_t *d) {
    const solver_entry *e = lookup(s, key_after(s, f->filled_key, side, f->moves[i]));
    if (e != nullptr) {
        f->child_pn[i] = e->pn;
        f->child_dn[i] = e->dn;
        if (e->pn == 0 || e->dn == 0)
            f->child_proof[i] = proof_of(s, key_after(s, f->filled_key, side, f->moves[i]), e);
    }
    *p = f->child_pn[i];
    *d = f->child_dn[i];
}

// The child after the frame's move is won for the other side, with its
// proof. A move outside that proof loses too: the position after it is the
// child's with one stone of the loser moved out of the proof, and the
// loser's stones there change nothing (the one taken away only helps the
// winner). Those children go into the table as won for the other side, by
// the same reply and with the same proof.
void cut_by_proof(solver_state *s, solver_frame *f, int side, int move, const solver_frame *child) {
    const std::uint64_t proof = packed(&child->proof, s->board_cells);
    for (int i = 0; i < f->count; i++) {
        const int other = f->moves[i];
        if (other == move || vc_has(&child->proof, vc_bit_of(&f->filled, other)))
            continue;
        const solver_key key = key_after(s, f->filled_key, side, other);
        const solver_entry *e = lookup(s, key);
        if (e != nullptr && (e->pn == 0 || e->dn == 0))
            continue;
        store(s, key, 0, SOLVER_INFINITY, 1, child->best, proof);
        f->child_pn[i] = 0;
        f->child_dn[i] = SOLVER_INFINITY;
        f->child_proof[i] = proof;
        s->counters.proof_cuts++;
    }
}

// The proof of the frame's node once its numbers prove it: with the winning
// move chosen, that child's proof and the move; lost, every child's proof
// and the other side's semis that left moves out; the filled cells in both.
void proof_of_node(solver_state *s, solver_frame *f, bool won, int chosen, int last) {
    const int cells = s->board_cells;
    vc_set child;
    f->proof = f->fill;
    if (won) {
        if (chosen == last && f[1].proven)
            child = f[1].proof;
        else
            unpack(&child, f->child_proof[chosen], cells);
        unite_into(&f->proof, &child);
        vc_add(&f->proof, vc_bit_of(&f->filled, f->moves[chosen]));
        return;
    }
    if (f->must_play_used)
        unite_into(&f->proof, &f->must_play_union);
    if (f->vulnerable_used)
        unite_into(&f->proof, &f->vulnerable_cells);
    for (int i = 0; i < f->count; i++) {
        if (i == last && f[1].proven)
            child = f[1].proof;
        else
            unpack(&child, f->child_proof[i], cells);
        unite_into(&f->proof, &child);
    }
}

// The multiple-iterative-deepening step of df-pn at depth: searches the
// node of frames[depth] until its proof number reaches th_pn or its
// disproof number th_dn, and stores what it found.
void mid(solver_state *s, int depth, int side, std::uint32_t th_pn, std::uint32_t th_dn) {
    solver_frame *f = &s->frames[depth];
    s->counters.nodes++;
    look_at_budget(s);
    const long start = s->counters.nodes;
    if (lookup(s, f->key) != nullptr)
        s->counters.revisits++;
    int best = -1;
    const int known = expand(s, f, side, &best);
    if (known != 0) {
        f->pn = known > 0 ? 0 : SOLVER_INFINITY;
        f->dn = known > 0 ? SOLVER_INFINITY : 0;
        f->proven = 1;
        f->best = best;
        store(s, f->key, f->pn, f->dn, 1, best, packed(&f->proof, s->board_cells));
        return;
    }
    int last = -1;    // the child searched last (its frame is the next one)
    int chosen = -1;  // the child of least disproof number
    std::uint32_t pn = 0;
    std::uint32_t dn = 0;
    for (;;) {
        // pn is the least disproof number of a child, dn the sum of their
        // proof numbers.
        std::uint32_t least = SOLVER_INFINITY;
        std::uint32_t second = SOLVER_INFINITY;
        std::uint32_t least_p = 0;
        std::uint64_t sum = 0;
        chosen = -1;
        bool disproven_child = false;
        for (int i = 0; i < f->count; i++) {
            std::uint32_t p = 0;
            std::uint32_t d = 0;
            child_numbers(s, f, side, i, &p, &d);
            if (p == SOLVER_INFINITY)
                disproven_child = true;
            sum += p;
            if (d < least) {
                second = least;
                least = d;
                least_p = p;
                chosen = i;
            } else if (d < second) {
                second = d;
            }
        }
        pn = least;
        dn = disproven_child ? SOLVER_INFINITY : saturated(sum);
        if (dn == 0) {
            // Lost: the reply that took the most work shows the proof.
            std::uint32_t most = 0;
            for (int i = 0; i < f->count; i++) {
                const solver_entry *e = lookup(s, key_after(s, f->filled_key, side, f->moves[i]));
                if (e != nullptr && (best < 0 || e->work > most)) {
                    best = f->moves[i];
                    most = e->work;
                }
            }
            break;
        }
        if (chosen < 0)
            break;  // cannot happen: a child without a proof has a finite disproof number
        best = f->moves[chosen];
        if (pn == 0 || pn >= th_pn || dn >= th_dn || s->stopped)
            break;
        // The child's thresholds: its disproof number below the runner-up's
        // times 1 + epsilon (and our own bound), its proof number within what
        // our disproof bound leaves.
        std::uint64_t next_dn = second >= MOST_FINITE ? SOLVER_INFINITY
                                                      : static_cast<std::uint64_t>(std::ceil(second * (1 + s->settings.epsilon)));
        if (next_dn < static_cast<std::uint64_t>(second) + 1)
            next_dn = static_cast<std::uint64_t>(second) + 1;
        if (next_dn > th_pn)
            next_dn = th_pn;
        std::uint64_t next_pn = static_cast<std::uint64_t>(th_dn) - dn + least_p;
        if (th_dn == SOLVER_INFINITY || next_pn > SOLVER_INFINITY)
            next_pn = SOLVER_INFINITY;
        solver_frame *child = &s->frames[depth + 1];
        const int move = f->moves[chosen];
        std::memcpy(&child->board, &f->filled, sizeof f->filled);
        child->board.cell[move] = static_cast<unsigned char>(side);
        child->key = key_after(s, f->filled_key, side, move);
        child->last_move = move;
        mid(s, depth + 1, 3 - side, static_cast<std::uint32_t>(next_pn), static_cast<std::uint32_t>(next_dn));
        last = chosen;
        f->child_pn[chosen] = child->pn;
        f->child_dn[chosen] = child->dn;
        if (child->proven)
            f->child_proof[chosen] = packed(&child->proof, s->board_cells);
        if (s->settings.use_proof_cut && child->proven && child->pn == 0)
            cut_by_proof(s, f, side, move, child);
    }
    f->pn = pn;
    f->dn = dn;
    f->best = best;
    f->proven = pn == 0 || dn == 0;
    if (f->proven)
        proof_of_node(s, f, pn == 0, chosen, last);
    store(s, f->key, pn, dn, s->counters.nodes - start + 1, best,
          f->proven ? packed(&f->proof, s->board_cells) : EVERY_CELL);
}

struct scored_move {
    int cell;
    double score;
};

}  // namespace

void solver_resistance_ordering(void *context, const fast_board *b, int side, int *moves, int count,
                                std::uint32_t *cost) {
    solver_state *s = static_cast<solver_state *>(context);
    const solver_settings *set = &s->settings;
    scored_move scored[SOLVER_MOST_MOVES];
    const double mid = (b->size + 1) / 2.0;
    if (!set->use_ordering) {
        const int last = s->ordering_last;
        for (int i = 0; i < count; i++) {
            const double dr = fast_row(b, moves[i]) - mid;
            const double dc = fast_col(b, moves[i]) - mid;
            double score = -(dr * dr + dc * dc + dr * dc);
            if (set->order_near_last > 0 && last >= 0) {
                const int r = fast_row(b, moves[i]) - fast_row(b, last);
                const int c = fast_col(b, moves[i]) - fast_col(b, last);
                const int far = (r >= 0) == (c >= 0) ? std::max(std::abs(r), std::abs(c)) : std::abs(r) + std::abs(c);
                if (far <= set->order_near_last)
                    score += 100;
            }
            scored[i] = {moves[i], score};
        }
    } else {
        resistance_result *mine = &s->circuits[0];
        resistance_result *theirs = &s->circuits[1];
        resistance_compute(b, side, mine);
        resistance_compute(b, 3 - side, theirs);
        const double mine_total = mine->total > 0 ? mine->total : 1;
        const double theirs_total = theirs->total > 0 ? theirs->total : 1;
        for (int i = 0; i < count; i++)
            scored[i] = {moves[i], mine->flow[moves[i]] / mine_total + theirs->flow[moves[i]] / theirs_total};
    }
    // Insertion sort, best first; ties keep the board's order.
    for (int i = 1; i < count; i++) {
        const scored_move m = scored[i];
        int j = i;
        for (; j > 0 && scored[j - 1].score < m.score; j--)
            scored[j] = scored[j - 1];
        scored[j] = m;
    }
    const double top = count > 0 && scored[0].score > 0 ? scored[0].score : 1;
    for (int i = 0; i < count; i++) {
        moves[i] = scored[i].cell;
        if (!set->use_ordering) {
            cost[i] = 1;
            continue;
        }
        // 1 for the strongest moves, up to 4 for the weakest.
        const double share = scored[i].score / top;
        cost[i] = 1 + static_cast<std::uint32_t>(3 * (1 - share) + 0.5);
    }
}

void solver_init(solver_state *s, solver_entry *table, long entries, const solver_settings *settings) {
    s->settings = *settings;
    long wanted = settings->table_entries < entries ? settings->table_entries : entries;
    long size = 2;
    while (size * 2 <= wanted)
        size *= 2;
    s->table = table;
    s->entries = size;
    std::memset(s->tried, 0, sizeof s->tried);
    s->order = solver_resistance_ordering;
    s->order_context = s;
    s->interrupted = nullptr;
    s->vc.empty_pairs = settings->vc_empty_pairs;
    s->vc.work_limit = settings->vc_work;
    s->vc.most_fulls = settings->vc_fulls;
    s->vc.most_semis = settings->vc_semis;
    s->vc.or_depth = settings->vc_or_depth;
    std::uint64_t rng = rng_seeded(0x5eed50171);
    for (int side = 0; side < 2; side++)
        for (int c = 0; c < FAST_CELLS; c++)
            s->zobrist[side][c] = rng_next(&rng);
    s->white_to_move = rng_next(&rng);
    s->empty_board = rng_next(&rng);
    solver_clear(s);
}

void solver_clear(solver_state *s) {
    std::memset(s->table, 0, sizeof(solver_entry) * static_cast<unsigned long>(s->entries));
    for (solver_vc_memo &m : s->vc_memo)
        m.key = 0;
}

solver_result solver_solve(solver_state *s, const fast_board *b, int to_move, long node_budget, long time_ms) {
    const double start = monotonic_ms();
    solver_result r{0, -1, 0, 0};
    std::memset(&s->counters, 0, sizeof s->counters);
    if (fast_has_won(b, 1) || fast_has_won(b, 2)) {
        r.winner = fast_has_won(b, 1) ? 1 : 2;
        r.ms = monotonic_ms() - start;
        return r;
    }
    s->node_budget = node_budget > 0 ? node_budget : s->settings.node_budget;
    const long ms = time_ms > 0 ? time_ms : s->settings.time_ms;
    s->deadline = ms > 0 ? start + static_cast<double>(ms) : 0;
    s->stopped = 0;
    solver_frame *root = &s->frames[0];
    std::memcpy(&root->board, b, sizeof *b);
    s->turn_sum = (b->size + 1) * (b->stride + 1);
    s->board_cells = b->size * b->size;
    root->key = key_of(s, b, to_move);
    root->last_move = -1;
    const solver_entry *e = lookup(s, root->key);
    if (e == nullptr || (e->pn != 0 && e->dn != 0))
        mid(s, 0, to_move, SOLVER_INFINITY, SOLVER_INFINITY);
    e = lookup(s, root->key);
    if (e != nullptr && e->pn == 0) {
        r.winner = to_move;
        r.move = best_of(s, root->key, e);
    } else if (e != nullptr && e->dn == 0) {
        r.winner = 3 - to_move;
    }
    r.nodes = s->counters.nodes;
    r.ms = monotonic_ms() - start;
    return r;
}

int solver_winning_moves(solver_state *s, const fast_board *b, int to_move, long node_budget, long time_ms,
                         int *moves, int *count) {
    *count = 0;
    const double deadline = time_ms > 0 ? monotonic_ms() + static_cast<double>(time_ms) : 0;
    long nodes_left = node_budget;
    // What is left of the budget for the next solve; 0 when none is.
    auto budget_left = [&](long *nodes, long *ms) {
        *nodes = node_budget > 0 ? nodes_left : 0;
        *ms = 0;
        if (deadline > 0) {
            const double left = deadline - monotonic_ms();
            if (left < 1)
                return 0;
            *ms = static_cast<long>(left);
        }
        return node_budget > 0 && nodes_left <= 0 ? 0 : 1;
    };
    long nodes = 0;
    long ms = 0;
    if (!budget_left(&nodes, &ms))
        return 0;
    const solver_result whole = solver_solve(s, b, to_move, nodes, ms);
    nodes_left -= whole.nodes;
    if (whole.winner == 3 - to_move)
        return 1;
    int decided = 1;
    fast_board after;
    const int n = b->size;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const int cell = fast_cell(b, col, row);
            if (b->cell[cell] != FAST_EMPTY)
                continue;
            if (s->interrupted != nullptr && s->interrupted()) {
                decided = 0;
                continue;
            }
            if (!budget_left(&nodes, &ms)) {
                decided = 0;
                continue;
            }
            std::memcpy(&after, b, sizeof *b);
            after.cell[cell] = static_cast<unsigned char>(to_move);
            const solver_result r = solver_solve(s, &after, 3 - to_move, nodes, ms);
            nodes_left -= r.nodes;
            if (r.winner == to_move)
                moves[(*count)++] = cell;
            else if (r.winner == 0)
                decided = 0;
        }
    return decided;
}

int solver_move_known(solver_state *s, const fast_board *b, int to_move, int cell) {
    s->turn_sum = (b->size + 1) * (b->stride + 1);
    s->board_cells = b->size * b->size;
    fast_board board;
    std::memcpy(&board, b, sizeof *b);
    if (board.cell[cell] != FAST_EMPTY)
        return 0;
    if (s->settings.use_fill)
        inferior_fill(&board, fill_flags(&s->settings));
    if (board.cell[cell] != FAST_EMPTY)
        return 0;
    board.cell[cell] = static_cast<unsigned char>(to_move);
    if (fast_has_won(&board, to_move))
        return 1;
    const solver_entry *e = lookup(s, key_of(s, &board, 3 - to_move));
    if (e == nullptr)
        return 0;
    return e->pn == 0 ? -1 : e->dn == 0 ? 1 : 0;
}

int solver_principal_variation(solver_state *s, const fast_board *b, int to_move, int *moves, int most) {
    s->turn_sum = (b->size + 1) * (b->stride + 1);
    s->board_cells = b->size * b->size;
    fast_board board;
    std::memcpy(&board, b, sizeof *b);
    int side = to_move;
    int length = 0;
    while (length < most) {
        const solver_key key = key_of(s, &board, side);
        const solver_entry *e = lookup(s, key);
        if (e == nullptr)
            break;
        const int move = best_of(s, key, e);
        if (move < 0 || board.cell[move] != FAST_EMPTY)
            break;
        moves[length++] = move;
        // The solver went on from the filled board.
        if (s->settings.use_fill)
            inferior_fill(&board, fill_flags(&s->settings));
        if (board.cell[move] != FAST_EMPTY)
            break;
        board.cell[move] = static_cast<unsigned char>(side);
        if (fast_has_won(&board, side))
            break;
        side = 3 - side;
    }
    return length;
}
