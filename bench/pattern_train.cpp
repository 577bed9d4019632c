// Learns falcon's pattern weights (falcon/patterns.h) from games:
// every move of every game but its first (the opening, which a match
// schedules) is one choice among the empty cells of its position, and a
// generalized Bradley-Terry model is fitted by minorization-maximization
// (bench/pattern_fit.h):
// each candidate's strength is the weight of its pattern class times the
// weights of where it lies from the opponent's last stone and from its own,
// and of how far it lies from the edges. Not a test and not
// part of the game: run by hand, it writes the C++ table the game is built
// with.
//
//   pattern_train [--iterations N] [--least N] [--hold-out K] [--decided] [--out FILE] LOG...
//
// A LOG is the --log file of bench/htp_match.py: a line per game with
// "moves=a1,b2,..." in the engine protocol's cells (black first) and the
// board size taken from the cells' range given by --size N (default: the
// largest cell seen in the line). --least N lists only the classes met as a
// candidate at least N times (default 20); the rest weigh 1. --hold-out K
// keeps every K-th game out of the fit and judges the weights on those.
// --decided reads a game only up to the first position that falcon's
// analysis (falcon/knowledge.h) proves won or lost for the side to
// move: past it every move wins, or every move loses, and the engines'
// choices there say little about good shape. The table's header names the
// command, each LOG with its SHA-256, the counts and the held-out fit
// (bench/rebuild_patterns.sh, tests/pattern_inputs_check.py).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/pattern_fit.h"
#include "bench/sha256.h"
#include "falcon/board.h"
#include "falcon/knowledge.h"
#include "falcon/patterns.h"
#include "protocol/cells.h"

namespace {

using pattern_fit::candidate;
using pattern_fit::choice;
using pattern_fit::GROUPS;

pattern_fit::choice_set fitted;
pattern_fit::choice_set held_out;  // the games kept out of the fit, to judge it
std::unordered_map<int, int> dense_of_class;
int until_decided = 0;      // --decided
knowledge_state knowledge;  // large: one for the program
std::vector<int> class_of_dense;

int dense(int code) {
    const int cls = pattern_class(code);
    auto it = dense_of_class.find(cls);
    if (it != dense_of_class.end())
        return it->second;
    const int d = static_cast<int>(class_of_dense.size());
    dense_of_class.emplace(cls, d);
    class_of_dense.push_back(cls);
    return d;
}

// The moves of a log line, each a protocol cell's text.
std::vector<std::string> moves_of(const std::string &line) {
    std::vector<std::string> moves;
    const std::size_t at = line.find("moves=");
    if (at == std::string::npos)
        return moves;
    std::size_t i = at + 6;
    while (i < line.size() && line[i] != ' ' && line[i] != '\n') {
        std::size_t j = i;
        while (j < line.size() && line[j] != ',' && line[j] != ' ' && line[j] != '\n')
            j++;
        moves.push_back(line.substr(i, j - i));
        i = j < line.size() && line[j] == ',' ? j + 1 : j;
    }
    return moves;
}

// The board size a game's cells need: the largest column letter or row.
int size_of(const std::vector<std::string> &moves) {
    int n = 0;
    for (const std::string &m : moves) {
        if (m.size() < 2)
            continue;
        const int col = std::tolower(static_cast<unsigned char>(m[0])) - 'a' + 1;
        const int row = std::atoi(m.c_str() + 1);
        n = std::max(n, std::max(col, row));
    }
    return n;
}

void add_game(const std::vector<std::string> &moves, int n, pattern_fit::choice_set &into) {
    if (n < 3 || n > MAX_SIZE)
        return;
    static fast_board b;
    fast_setup(&b, n);
    int side = BLACK_SIDE;
    int last = -1;
    int own_last = -1;
    for (std::size_t m = 0; m < moves.size(); m++) {
        int row = 0;
        int col = 0;
        if (!parse_cell(moves[m].c_str(), n, &row, &col))
            return;  // a swap or a fault: the rest of the game is not read
        const int played = fast_cell(&b, col, row);
        if (b.cell[played] != FAST_EMPTY)
            return;
        if (m > 0 && until_decided) {
            int cells[FAST_CELLS];
            int count = 0;
            if (knowledge_moves(&knowledge, &b, side, cells, &count) != 0)
                return;
        }
        if (m > 0) {
            choice c{into.candidates.size(), 0, -1};
            for (int r = 1; r <= n; r++)
                for (int k = 1; k <= n; k++) {
                    const int cell = fast_cell(&b, k, r);
                    if (b.cell[cell] != FAST_EMPTY)
                        continue;
                    if (cell == played)
                        c.chosen = c.count;
                    into.candidates.push_back(candidate{{dense(pattern_code(&b, cell, side)), pattern_near(&b, cell, last),
                                                    pattern_near(&b, cell, own_last), pattern_edge(&b, cell, side)}});
                    c.count++;
                }
            into.choices.push_back(c);
        }
        b.cell[played] = static_cast<unsigned char>(side);
        own_last = last;  // the next side's own last stone
        last = played;
        side = 3 - side;
    }
}

}  // namespace

int main(int argc, char **argv) {
    int iterations = 20;
    int least = 20;
    int size = 0;
    int hold = 0;
    const char *out = nullptr;
    std::vector<const char *> logs;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc)
            iterations = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--least") == 0 && i + 1 < argc)
            least = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--hold-out") == 0 && i + 1 < argc)
            hold = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--decided") == 0)
            until_decided = 1;
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else
            logs.push_back(argv[i]);
    }
    if (logs.empty()) {
        std::fprintf(stderr, "usage: pattern_train [--iterations N] [--least N] [--hold-out K] [--size N] [--decided] [--out FILE] LOG...\n");
        return 2;
    }
    int games = 0;
    std::vector<std::string> hashes;
    for (const char *path : logs) {
        std::string hex;
        FILE *f = sha256_file(path, &hex) ? std::fopen(path, "r") : nullptr;
        if (f == nullptr) {
            std::fprintf(stderr, "pattern_train: cannot read %s\n", path);
            return 2;
        }
        hashes.push_back(hex);
        static char line[1 << 16];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            const std::vector<std::string> moves = moves_of(line);
            if (moves.empty())
                continue;
            const bool judge = hold > 0 && games % hold == hold - 1;
            add_game(moves, size > 0 ? size : size_of(moves), judge ? held_out : fitted);
            games++;
        }
        std::fclose(f);
    }
    const int held_games = hold > 0 ? games / hold : 0;
    std::fprintf(stderr, "%d games, %zu choices, %zu candidates, %zu pattern classes\n", games,
                 fitted.choices.size(), fitted.candidates.size(), class_of_dense.size());
    pattern_fit::weights w =
        pattern_fit::uniform_weights({class_of_dense.size(), PATTERN_NEAR_KINDS, PATTERN_NEAR_KINDS, PATTERN_EDGE_KINDS});
    // How well the weights predict the moves (of the games held out, if any):
    // the mean log-likelihood of the moves played and how often the move
    // played had the top weight.
    const pattern_fit::choice_set &judged = held_out.choices.empty() ? fitted : held_out;
    const char *judged_name = held_out.choices.empty() ? "fitted games" : "held-out games";
    pattern_fit::judgement j{0, 0};
    for (int it = 0; it < iterations; it++) {
        pattern_fit::fit_round(w, fitted);
        j = pattern_fit::judge(w, judged);
        std::fprintf(stderr, "iteration %d (%s): mean log-likelihood %.4f, top-weighted move played %.1f %%\n", it + 1,
                     judged_name, j.mean_log_likelihood, 100.0 * j.top_share);
    }
    const std::vector<double> &pattern = w[0];
    // The table this program was built with, judged on the same moves (on
    // the standard error only: the table written must not depend on it).
    {
        pattern_fit::weights linked = w;
        for (std::size_t d = 0; d < class_of_dense.size(); d++) {
            const pattern_weight_entry *end = pattern_weight_table + pattern_weight_count;
            const pattern_weight_entry *e = std::lower_bound(
                pattern_weight_table, end, class_of_dense[d],
                [](const pattern_weight_entry &x, int cls) { return x.code < cls; });
            linked[0][d] = e != end && e->code == class_of_dense[d] ? e->weight : 1.0;
        }
        for (int i = 0; i < PATTERN_NEAR_KINDS; i++) {
            linked[1][static_cast<std::size_t>(i)] = pattern_near_weight[i];
            linked[2][static_cast<std::size_t>(i)] = pattern_own_near_weight[i];
        }
        for (int i = 0; i < PATTERN_EDGE_KINDS; i++)
            linked[3][static_cast<std::size_t>(i)] = pattern_edge_weight[i];
        const pattern_fit::judgement old = pattern_fit::judge(linked, judged);
        std::fprintf(stderr, "the table built in (%s): mean log-likelihood %.4f, top-weighted move played %.1f %%\n",
                     judged_name, old.mean_log_likelihood, 100.0 * old.top_share);
    }

    std::vector<int> seen(class_of_dense.size(), 0);
    for (const candidate &k : fitted.candidates)
        seen[static_cast<std::size_t>(k.feature[0])]++;
    std::vector<std::pair<int, double>> listed;
    for (std::size_t i = 0; i < class_of_dense.size(); i++)
        if (seen[i] >= least)
            listed.emplace_back(class_of_dense[i], pattern[i]);
    std::sort(listed.begin(), listed.end());

    FILE *o = out != nullptr ? std::fopen(out, "w") : stdout;
    if (o == nullptr) {
        std::fprintf(stderr, "pattern_train: cannot write %s\n", out);
        return 2;
    }
    // The header: what wrote the table, from what, and how well it predicts.
    std::string command;
    for (int i = 0; i < argc; i++)
        command += (i == 0 ? "" : " ") + std::string(argv[i]);
    std::fprintf(o, "// Generated: do not edit. The pattern weights of falcon/patterns.h, fitted\n");
    std::fprintf(o, "// by bench/pattern_train (bench/pattern_fit.h) on falcon's own games. Written,\n");
    std::fprintf(o, "// from the repository root, by\n");
    std::fprintf(o, "//   %s\n", command.c_str());
    std::fprintf(o, "// which bench/rebuild_patterns.sh builds and runs. Its inputs (SHA-256):\n");
    for (std::size_t i = 0; i < logs.size(); i++)
        std::fprintf(o, "//   %s  %s\n", hashes[i].c_str(), logs[i]);
    if (hold > 0) {
        std::fprintf(o, "// Games: %d, of them %d held out of the fit (with --hold-out %d: each game\n", games,
                     held_games, hold);
        std::fprintf(o, "// whose number, counting from 1 through the inputs in order, is a multiple\n");
        std::fprintf(o, "// of %d).", hold);
    } else {
        std::fprintf(o, "// Games: %d, none held out of the fit.", games);
    }
    std::fprintf(o, " Moves: %zu fitted, %zu held out%s.\n", fitted.choices.size(), held_out.choices.size(),
                 until_decided ? "\n// (each game read up to its first position proven won or lost)" : "");
    std::fprintf(o, "// Pattern classes: %zu met, %zu listed below (met at least %d times as a\n", class_of_dense.size(),
                 listed.size(), least);
    std::fprintf(o, "// candidate in the fitted games; the rest weigh 1).\n");
    std::fprintf(o, "// After %d rounds, on the moves of the %s: mean log-likelihood per\n", iterations, judged_name);
    std::fprintf(o, "// move %.4f (a uniform choice among the empty cells: %.4f); the move played\n",
                 j.mean_log_likelihood, pattern_fit::uniform_log_likelihood(judged));
    std::fprintf(o, "// had the top weight in %.1f %% of them.\n", 100.0 * j.top_share);
    std::fprintf(o, "#include \"falcon/patterns.h\"\n\n");
    const char *group_names[GROUPS] = {nullptr, "pattern_near_weight[PATTERN_NEAR_KINDS]",
                                       "pattern_own_near_weight[PATTERN_NEAR_KINDS]",
                                       "pattern_edge_weight[PATTERN_EDGE_KINDS]"};
    for (int g = 1; g < GROUPS; g++) {
        std::fprintf(o, "const float %s = {", group_names[g]);
        const std::vector<double> &weights = w[static_cast<std::size_t>(g)];
        for (std::size_t i = 0; i < weights.size(); i++)
            std::fprintf(o, "%s%.6ef", i == 0 ? "" : i % 5 == 0 ? ",\n    " : ", ", weights[i]);
        std::fprintf(o, "};\n\n");
    }
    std::fprintf(o, "const pattern_weight_entry pattern_weight_table[] = {\n");
    for (const auto &e : listed)
        std::fprintf(o, "    {%d, %.5ef},\n", e.first, e.second);
    std::fprintf(o, "};\n\nconst int pattern_weight_count = %zu;\n", listed.size());
    if (o != stdout)
        std::fclose(o);
    std::fprintf(stderr, "%zu classes listed\n", listed.size());
    return 0;
}
