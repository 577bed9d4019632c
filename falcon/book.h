// falcon's opening book: positions of the first moves of a small board in
// which the side to move wins, each with a winning move, found by the
// solver and built into the program (falcon/opening_book.cpp, written by
// bench/make_book.py, which says how the positions were chosen and solved).
// A position is looked up as it is and turned by Hex's own symmetry (the
// board transposed with the colours exchanged, the side to move too), so
// the book serves either side moving first.
#ifndef HEXGAME_FALCON_BOOK_H
#define HEXGAME_FALCON_BOOK_H

#include <cstdint>

#include "falcon/board.h"

// The most stones of a position the book holds.
constexpr int BOOK_MOST_STONES = 5;

// One position: its key (book_key) and the winning move as a cell number
// (row - 1) * N + column - 1.
struct book_entry {
    std::uint64_t key;
    int move;
};

// The book built into the program, sorted by key (falcon/opening_book.cpp).
extern const book_entry falcon_book[];
extern const int falcon_book_entries;

// The key of b with side to_move to play: the size, the side, the number of
// stones and each stone's cell and side, in increasing cell order; exact
// (two positions share a key only when they are the same). 0 for a position
// of more than BOOK_MOST_STONES stones.
std::uint64_t book_key(const fast_board *b, int to_move);

// The book's winning move of to_move on b (a cell of falcon's board), from
// the entries given (sorted by key; falcon_book for the program's own), or
// -1 when the book does not hold the position either way round.
int book_move_in(const book_entry *entries, int count, const fast_board *b, int to_move);
inline int book_move(const fast_board *b, int to_move) {
    return book_move_in(falcon_book, falcon_book_entries, b, to_move);
}

#endif
