// falcon's thinking line names the best move so far as the console seat's
// input names it (column number, row letter). The line is shown only when
// standard output and standard error are terminals: the move runs in a child
// process whose two streams are one pseudo-terminal, in a position with one
// move to consider (the block of the other side's winning cell).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "core/board.h"
#include "core/options.h"
#include "console/terminal.h"
#include "console/thinking_line.h"
#include "players/falcon.h"
#include "falcon/search.h"
#include "tests/support/board_text.h"
#include "tests/support/run_program.h"

namespace {

// Every move the thinking lines in bytes name: the text after "最善手 "
// (Shift_JIS) up to the next blank or control character.
std::vector<std::string> named_moves(const std::string &bytes) {
    const std::string best = "\x8d\xc5\x91\x50\x8e\xe8 ";  // "最善手 "
    std::vector<std::string> moves;
    for (std::size_t at = bytes.find(best); at != std::string::npos; at = bytes.find(best, at + 1)) {
        std::size_t end = at + best.size();
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) > ' ')
            end++;
        moves.push_back(bytes.substr(at + best.size(), end - at - best.size()));
    }
    return moves;
}

// The position: side 1 (circles) has row e but for column 5, so side 2's
// one move to consider is 5e. By the tree's search, or by the network's
// (which shows its visits on the same line); the network's search stops
// as soon as its visits settle a forced move, so it thinks about the empty
// board instead.
int with_network = 0;

std::string thinking_lines_of_a_forced_move() {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
        return "no pseudo-terminal";
    const int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    if (screen < 0)
        return "no pseudo-terminal";
    dup2(screen, STDOUT_FILENO);
    dup2(screen, STDERR_FILENO);
    const char *middle = with_network ? ". . . . . . . . ." : "O O O O . O O O O";
    lay_board({". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", middle,
               ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . ."});
    reset_settings();
    falcon_config.level = MAX_LEVEL;  // on the clock: the line comes after 200 ms
    falcon_config.think_ms = 700;
    falcon_config.search.use_early_stop = 0;  // one move to consider is settled at once
    falcon_config.search.use_solver = 0;      // and a proof would end the search before the line's 200 ms
    falcon_config.search.use_knowledge = 0;
    falcon_config.threads = 1;
    falcon_config.network.use = with_network;
    falcon_config.network.use_knowledge = 0;  // the network's analysis would prove it at once too
    falcon_config.solver.play_share = 0;      // and so would the solver beside either search
    falcon_config.thinking = show_thinking;  // as the start-up wires the console's line
    falcon_config.thinking_end = out_progress_end;
    players_seed_given = 1;
    players_seed = 3;
    reset_falcon();
    if (!falcon_move(2, 0, 0))
        return "falcon gave up";
    const std::string placed = std::to_string(last_col) + static_cast<char>('a' + last_row - 1);
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return placed + "\n" + bytes;
}

class FalconThinkingLine : public ::testing::TestWithParam<int> {};

TEST_P(FalconThinkingLine, NamesTheBestMoveAsTheSeatTypesIt) {
    with_network = GetParam();
    const program_run run = run_in_child(thinking_lines_of_a_forced_move, "", 60);
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_status, 0);
    if (run.report == "no pseudo-terminal")
        GTEST_SKIP() << "the system gives no pseudo-terminal";
    const std::size_t end = run.report.find('\n');
    ASSERT_NE(end, std::string::npos) << run.report;
    const std::string placed = run.report.substr(0, end);
    const std::vector<std::string> moves = named_moves(run.report.substr(end + 1));
    ASSERT_FALSE(moves.empty()) << "no thinking line in " << escaped_bytes(run.report);
    if (!with_network) {
        EXPECT_EQ(placed, "5e") << "the move placed";
        for (const std::string &move : moves)
            EXPECT_EQ(move, "5e");
        return;
    }
    // A column 1 to 9 and a row a to i, as the seat reads them.
    for (const std::string &move : moves) {
        ASSERT_EQ(move.size(), 2u) << move;
        EXPECT_TRUE(move[0] >= '1' && move[0] <= '9' && move[1] >= 'a' && move[1] <= 'i') << move;
    }
}

INSTANTIATE_TEST_SUITE_P(TreeAndNetwork, FalconThinkingLine, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param ? "Network" : "Tree");
                         });

}  // namespace
