// The fit of falcon's pattern weights (bench/pattern_fit.h) on choices made
// up here, where the answer is known: a pattern always chosen, a pattern
// never chosen, moves drawn from a known model; and the SHA-256 the table's
// header names its inputs by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/pattern_fit.h"
#include "bench/sha256.h"

namespace {

using pattern_fit::candidate;
using pattern_fit::choice;
using pattern_fit::choice_set;
using pattern_fit::weights;

// The group sizes of falcon's table but for the classes: where a cell lies
// from either last stone (3 kinds each), how far from the edges (25 kinds).
constexpr std::size_t NEAR_KINDS = 3;
constexpr std::size_t EDGE_KINDS = 25;

// Choices of `per_choice` distinct pattern classes among `classes`, the
// other features drawn at random; pick(team) gives the offset of the move
// played.
template <typename Pick>
choice_set make_choices(std::mt19937 &random, int count, int classes, int per_choice, bool other_groups, Pick pick) {
    choice_set set;
    for (int n = 0; n < count; n++) {
        std::vector<int> order(static_cast<std::size_t>(classes));
        for (int i = 0; i < classes; i++)
            order[static_cast<std::size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), random);
        choice c{set.candidates.size(), per_choice, 0};
        for (int i = 0; i < per_choice; i++) {
            candidate k{{order[static_cast<std::size_t>(i)], 0, 0, 0}};
            if (other_groups) {
                k.feature[1] = static_cast<int>(random() % NEAR_KINDS);
                k.feature[2] = static_cast<int>(random() % NEAR_KINDS);
                k.feature[3] = static_cast<int>(random() % EDGE_KINDS);
            }
            set.candidates.push_back(k);
        }
        c.chosen = pick(&set.candidates[c.first], per_choice);
        set.choices.push_back(c);
    }
    return set;
}

weights fresh(std::size_t classes, bool other_groups) {
    return other_groups ? pattern_fit::uniform_weights({classes, NEAR_KINDS, NEAR_KINDS, EDGE_KINDS})
                        : pattern_fit::uniform_weights({classes, 1, 1, 1});
}

void expect_sane(const weights &w) {
    for (std::size_t g = 0; g < w.size(); g++) {
        SCOPED_TRACE("group " + std::to_string(g));
        for (double x : w[g]) {
            EXPECT_TRUE(std::isfinite(x)) << x;
            EXPECT_GT(x, 0.0);
        }
        if (g > 0) {
            EXPECT_DOUBLE_EQ(w[g][0], 1.0) << "the groups after the first are scaled to their first feature";
        }
    }
}

// Class 3 is played whenever it is a candidate, class 7 never; any other
// move is a uniform pick among the rest. Class 9 is never a candidate.
TEST(PatternFit, AlwaysChosenPatternOnTopNeverChosenBelowEveryChosen) {
    constexpr int ALWAYS = 3;
    constexpr int NEVER = 7;
    constexpr int ABSENT = 9;
    for (bool other_groups : {false, true}) {
        SCOPED_TRACE(other_groups ? "with the position groups drawn at random" : "patterns alone");
        std::mt19937 random(20270103);
        const choice_set set = make_choices(random, 600, ABSENT, 5, other_groups, [&](const candidate *team, int n) {
            std::vector<int> allowed;
            for (int i = 0; i < n; i++) {
                if (team[i].feature[0] == ALWAYS)
                    return i;
                if (team[i].feature[0] != NEVER)
                    allowed.push_back(i);
            }
            return allowed[random() % allowed.size()];
        });
        weights w = fresh(ABSENT + 1, other_groups);
        for (int round = 0; round < 20; round++)
            pattern_fit::fit_round(w, set);
        expect_sane(w);
        const std::vector<double> &pattern = w[0];
        for (int c = 0; c < ABSENT; c++) {
            SCOPED_TRACE("class " + std::to_string(c));
            if (c != ALWAYS) {
                EXPECT_GT(pattern[ALWAYS], 2 * pattern[static_cast<std::size_t>(c)]);
            }
            if (c != NEVER) {
                EXPECT_LT(pattern[NEVER], pattern[static_cast<std::size_t>(c)]);
            }
        }
        EXPECT_NEAR(pattern[ABSENT], 1.0, 1e-12) << "a class never met keeps the prior's weight";
        // Every choice with class 3 among its candidates is predicted.
        EXPECT_GT(pattern_fit::judge(w, set).top_share, 0.5);
    }
}

// Moves drawn from a known model: the fit learns its order of classes, and
// on other choices from the same model its likelihood is near the model's
// own and well above a uniform choice's.
class KnownModel : public ::testing::Test {
  protected:
    static constexpr int CLASSES = 8;
    const std::vector<double> truth = {0.05, 0.15, 0.4, 1.0, 2.0, 5.0, 12.0, 30.0};
    const std::vector<double> near_truth = {1.0, 6.0, 2.5};

    choice_set draw(std::mt19937 &random, int count, bool other_groups) {
        return make_choices(random, count, CLASSES, 6, other_groups, [&](const candidate *team, int n) {
            std::vector<double> s(static_cast<std::size_t>(n));
            for (int i = 0; i < n; i++)
                s[static_cast<std::size_t>(i)] = truth[static_cast<std::size_t>(team[i].feature[0])] *
                                                 near_truth[static_cast<std::size_t>(team[i].feature[1])];
            std::discrete_distribution<int> pick(s.begin(), s.end());
            return pick(random);
        });
    }

    weights true_weights() const {
        weights w = fresh(CLASSES, true);
        w[0] = truth;
        w[1] = near_truth;
        return w;
    }
};

TEST_F(KnownModel, HeldOutLikelihoodBeatsUniformAndNearsTheModel) {
    std::mt19937 random(5);
    const choice_set fitted = draw(random, 3000, true);
    const choice_set held_out = draw(random, 1000, true);
    weights w = fresh(CLASSES, true);
    EXPECT_NEAR(pattern_fit::judge(w, held_out).mean_log_likelihood, pattern_fit::uniform_log_likelihood(held_out),
                1e-12);
    for (int round = 0; round < 30; round++)
        pattern_fit::fit_round(w, fitted);
    expect_sane(w);
    const double uniform = pattern_fit::uniform_log_likelihood(held_out);
    const double model = pattern_fit::judge(true_weights(), held_out).mean_log_likelihood;
    const double fit = pattern_fit::judge(w, held_out).mean_log_likelihood;
    EXPECT_NEAR(uniform, -std::log(6.0), 1e-12);
    EXPECT_GT(fit, uniform + 0.5 * (model - uniform));
    EXPECT_GT(fit, model - 0.02) << "uniform " << uniform << ", the model " << model;
    for (int c = 1; c < CLASSES; c++) {
        SCOPED_TRACE("class " + std::to_string(c));
        EXPECT_GT(w[0][static_cast<std::size_t>(c)], w[0][static_cast<std::size_t>(c - 1)]);
    }
    // The near kinds, scaled to their first: 6 and 2.5.
    EXPECT_NEAR(w[1][1], 6.0, 1.5);
    EXPECT_NEAR(w[1][2], 2.5, 0.7);
    // The own-stone and edge features played no part: near 1.
    for (std::size_t g = 2; g < w.size(); g++) {
        for (double x : w[g]) {
            EXPECT_NEAR(x, 1.0, 0.5) << "group " << g;
        }
    }
}

// With the classes alone, each round of minorization-maximization cannot
// lower the posterior: the log-likelihood of the moves plus the prior's one
// win and one loss against a weight of 1 for each class.
TEST_F(KnownModel, NoRoundLowersThePosterior) {
    std::mt19937 random(11);
    const choice_set set = draw(random, 800, false);
    const auto posterior = [&](const weights &w) {
        double sum = pattern_fit::judge(w, set).mean_log_likelihood * static_cast<double>(set.choices.size());
        for (double x : w[0])
            sum += std::log(x) - 2 * std::log(1 + x);
        return sum;
    };
    weights w = fresh(CLASSES, false);
    double before = posterior(w);
    const double start = before;
    for (int round = 0; round < 15; round++) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        pattern_fit::fit_round(w, set);
        const double after = posterior(w);
        EXPECT_GE(after, before - 1e-9 * std::fabs(before));
        before = after;
    }
    EXPECT_GT(before, start + 50) << "the fit moved";
}

TEST(Sha256, KnownDigests) {
    struct known {
        std::string text;
        const char *digest;
    };
    // One block's tail and two blocks' at the lengths around their edges.
    const known cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (const known &k : cases) {
        SCOPED_TRACE("length " + std::to_string(k.text.size()));
        EXPECT_EQ(sha256_hex(reinterpret_cast<const unsigned char *>(k.text.data()), k.text.size()), k.digest);
    }
}

}  // namespace
