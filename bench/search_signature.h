// falcon's search signature (bench/search_signature.cpp): one hash of what
// the search answers on a fixed suite of positions, budgets and seeds.
#ifndef HEXGAME_BENCH_SEARCH_SIGNATURE_H
#define HEXGAME_BENCH_SEARCH_SIGNATURE_H

#include <cstdint>

// Runs the suite and returns its hash; with verbose, prints each search.
std::uint64_t search_signature(int verbose);

// falcon_match signature [verbose=1] [check=FILE]: prints the hash; with
// check, compares it with the value FILE holds and answers 1 when they differ.
int run_signature(int argc, char **argv);

#endif
