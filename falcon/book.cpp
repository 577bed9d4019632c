#include "falcon/book.h"

namespace {

// b transposed, each stone given to the other side (and the frame to the
// other side's edges, as fast_setup lays them).
void turn(const fast_board *b, fast_board *out) {
    fast_setup(out, b->size);
    for (int row = 1; row <= b->size; row++)
        for (int col = 1; col <= b->size; col++) {
            const unsigned char c = b->cell[fast_cell(b, col, row)];
            out->cell[fast_cell(out, row, col)] = c == FAST_EMPTY ? FAST_EMPTY : static_cast<unsigned char>(3 - c);
        }
}

int find(const book_entry *entries, int count, std::uint64_t key) {
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (entries[mid].key < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low < count && entries[low].key == key ? entries[low].move : -1;
}

// The book's move on b as a cell of b, or -1 (an entry whose move is off
// the board or on a stone is not taken).
int move_on(const book_entry *entries, int count, const fast_board *b, int to_move) {
    const std::uint64_t key = book_key(b, to_move);
    if (key == 0)
        return -1;
    const int move = find(entries, count, key);
    const int n = b->size;
    if (move < 0 || move >= n * n)
        return -1;
    const int cell = fast_cell(b, move % n + 1, move / n + 1);
    return b->cell[cell] == FAST_EMPTY ? cell : -1;
}

}  // namespace

std::uint64_t book_key(const fast_board *b, int to_move) {
    // Bits 0-4 the size, 5 the side to move, 6-8 the number of stones, then
    // 11 bits a stone (its cell number and side): 64 bits for five.
    static_assert(9 + 11 * BOOK_MOST_STONES <= 64, "a key holds every stone");
    const int n = b->size;
    std::uint64_t key = static_cast<std::uint64_t>(n) | static_cast<std::uint64_t>(to_move - 1) << 5;
    int stones = 0;
    for (int row = 1; row <= n; row++)
        for (int col = 1; col <= n; col++) {
            const unsigned char c = b->cell[fast_cell(b, col, row)];
            if (c == FAST_EMPTY)
                continue;
            if (++stones > BOOK_MOST_STONES)
                return 0;
            const std::uint64_t bit = static_cast<std::uint64_t>((row - 1) * n + col - 1);
            key |= (bit | static_cast<std::uint64_t>(c - 1) << 10) << (9 + 11 * (stones - 1));
        }
    return key | static_cast<std::uint64_t>(stones) << 6;
}

int book_move_in(const book_entry *entries, int count, const fast_board *b, int to_move) {
    const int plain = move_on(entries, count, b, to_move);
    if (plain >= 0)
        return plain;
    fast_board turned;
    turn(b, &turned);
    const int turned_move = move_on(entries, count, &turned, 3 - to_move);
    if (turned_move < 0)
        return -1;
    return fast_cell(b, fast_row(&turned, turned_move), fast_col(&turned, turned_move));
}
