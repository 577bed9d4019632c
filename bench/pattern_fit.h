// The fit behind falcon's pattern weights (bench/pattern_train): a
// generalized Bradley-Terry model of the moves played, fitted by
// minorization-maximization. Each move of a game is one choice among its
// candidates (the empty cells); a candidate is a team of features, one of
// each group (its pattern class, where it lies from the last stones, how far
// from the edges), and its strength is the product of their weights. An
// offline tool's library: nothing of the game depends on it.
#ifndef HEXGAME_BENCH_PATTERN_FIT_H
#define HEXGAME_BENCH_PATTERN_FIT_H

#include <cstddef>
#include <vector>

namespace pattern_fit {

constexpr int GROUPS = 4;

// A candidate move: its feature in each group, an index into that group's
// weights.
struct candidate {
    int feature[GROUPS];
};

// One move played: candidates[first .. first + count) of its set, the one
// at offset chosen played.
struct choice {
    std::size_t first;
    int count;
    int chosen;
};

struct choice_set {
    std::vector<candidate> candidates;
    std::vector<choice> choices;
};

// Each group's weights, indexed by feature.
using weights = std::vector<std::vector<double>>;

// Every weight 1, group g with sizes[g] features.
weights uniform_weights(const std::vector<std::size_t> &sizes);

// A candidate's strength: the product of its features' weights.
double strength(const weights &w, const candidate &k);

// One round of minorization-maximization (Hunter 2004, as Coulom applied it
// to move patterns) over the choices of set: each group in turn, each of its
// weights set to its wins over the sum, across the choices it took part in,
// of its team-mates' strength over the choice's total. A prior of one win
// and one loss against a weight of 1 keeps features seen rarely near 1 (and
// every weight finite and above 0). The groups after the first are scaled so
// that their first feature weighs 1, which leaves every choice's shares as
// they were.
void fit_round(weights &w, const choice_set &set);

// How well weights predict the moves of a set.
struct judgement {
    double mean_log_likelihood;  // of the move played, per choice
    double top_share;            // of the choices whose move played had the top strength (ties count)
};
judgement judge(const weights &w, const choice_set &set);

// The mean log-likelihood per choice of a uniform choice among the candidates.
double uniform_log_likelihood(const choice_set &set);

}  // namespace pattern_fit

#endif
