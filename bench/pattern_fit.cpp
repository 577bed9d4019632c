/*
 * Learns how strongly features attract a choice: a candidate's strength is the product of one
 * weight from each group, and its chance is that strength over the sum for its choice. Weights
 * start at 1, fit_round improves them in place and can be repeated, and judge scores them against
 * uniform_log_likelihood. Weights need GROUPS groups, each covering its feature indices.
 */
#include "bench/pattern_fit.h"

#include <cmath>

namespace pattern_fit {

weights uniform_weights(const std::vector<std::size_t> &sizes) {
    weights w;
    for (std::size_t n : sizes)
        w.emplace_back(n, 1.0);
    return w;
}

double strength(const weights &w, const candidate &k) {
    double s = 1;
    for (int g = 0; g < GROUPS; g++)
        s *= w[static_cast<std::size_t>(g)][static_cast<std::size_t>(k.feature[g])];
    return s;
}

void fit_round(weights &w, const choice_set &set) {
    for (int g = 0; g < GROUPS; g++) {
        std::vector<double> &group = w[static_cast<std::size_t>(g)];
        std::vector<double> wins(group.size(), 1.0);  // the prior's win
        std::vector<double> sums(group.size());
        // Keeps every sum above zero and draws weights toward 1: an unseen weight of 3 becomes 1 /
        // (2 / 4) = 2 before rescaling.
        for (std::size_t i = 0; i < group.size(); i++)
            sums[i] = 2.0 / (group[i] + 1.0);  // the prior's two games against a weight of 1
        for (const choice &c : set.choices) {
            const candidate *team = &set.candidates[c.first];
            wins[static_cast<std::size_t>(team[c.chosen].feature[g])] += 1;
            double total = 0;
            for (int i = 0; i < c.count; i++)
                total += strength(w, team[i]);
            for (int i = 0; i < c.count; i++) {
                const std::size_t f = static_cast<std::size_t>(team[i].feature[g]);
                // Dividing by group[f] leaves the other groups' product, so group must keep its
                // old values until all choices are summed.
                sums[f] += strength(w, team[i]) / group[f] / total;
            }
        }
        for (std::size_t i = 0; i < group.size(); i++)
            group[i] = wins[i] / sums[i];
        // A group's common factor cancels in strength / total, so feature 0 can be pinned at 1.
        if (g > 0) {
            const double base = group[0];
            for (double &x : group)
                x /= base;
        }
    }
}

judgement judge(const weights &w, const choice_set &set) {
    double log_likelihood = 0;
    int top = 0;
    for (const choice &c : set.choices) {
        const candidate *team = &set.candidates[c.first];
        double total = 0;
        double best = 0;
        for (int i = 0; i < c.count; i++) {
            const double s = strength(w, team[i]);
            total += s;
            if (s > best)
                best = s;
        }
        const double chosen = strength(w, team[c.chosen]);
        log_likelihood += std::log(chosen / total);
        // Ties count as top, so uniform weights score 1.
        top += chosen >= best;
    }
    const double n = static_cast<double>(set.choices.size());
    return judgement{log_likelihood / n, top / n};
}

// Four candidates contribute log(1/4), about -1.386; the set must not be empty.
double uniform_log_likelihood(const choice_set &set) {
    double sum = 0;
    for (const choice &c : set.choices)
        sum -= std::log(static_cast<double>(c.count));
    return sum / static_cast<double>(set.choices.size());
}

}  // namespace pattern_fit
