// The review of a recorded game (--review=FILE): the record read whole
// (protocol/sgf_read.h), then every position of it judged by falcon at a
// fixed budget, so that a review repeats by seed: the network search at a
// budget of visits for the chance of the side to move, and the solver at a
// budget of nodes for a proven value where it finds one. For every move the
// mover's chance before and after it, the move falcon would have played;
// the move that changed the game's value most is marked, with the picture
// of the position it left, and the other moves that cost a fifth of a win
// or more. A progress line on a terminal while it works (never on a pipe).
#ifndef HEXGAME_CORE_REVIEW_H
#define HEXGAME_CORE_REVIEW_H

// The budgets of one position: the network search's visits (--network-visits
// replaces it) and the solver's nodes.
constexpr long REVIEW_VISITS = 400;
constexpr long REVIEW_SOLVER_NODES = 2000;

// A move that lowers its mover's chance by this much or more is marked.
constexpr double REVIEW_BAD_DROP = 0.2;

// Reviews the record at path with the seed (--seed, else 0) and visits a
// position. Returns the exit status: 0 after the review, 2 for a record
// refused (with a message on standard error, nothing reviewed).
int review_record(const char *path, unsigned seed, long visits);

#endif
