// The command line's options: what each argument list sets, where the size
// argument begins, and what is refused. Also the seed that --seed gives every
// random choice, and the way back to a fresh game's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/settings_listener.h"
#include "console/console_seat.h"
#include "core/board.h"
#include "core/game_state.h"
#include "core/options.h"
#include "protocol/engine.h"
#include "core/turn_loop.h"
#include "players/lane_walk.h"
#include "players/random_player.h"
#include "players/roster.h"

namespace {

// A parse_options call's return value together with the index it reports. In argv the program's
// name holds index 0, so 1 means that no option was consumed.
struct parsed {
    int result;
    int first_argument;
};

// The options keep pointers into the arguments, as into a process's argv,
// so the arguments of the latest parse stay here.
parsed parse(const std::vector<std::string> &args) {
    // Static, because settings such as option_record are read after this function has returned.
    // The next call overwrites the strings, so a pointer kept from an earlier parse must not be
    // used after it.
    static std::vector<std::string> store;
    store = args;
    // The name goes in before any pointer is taken, since inserting can move the strings and would
    // leave earlier pointers dangling.
    store.insert(store.begin(), "hexgame");
    std::vector<char *> argv;
    for (auto &arg : store)
        argv.push_back(&arg[0]);
    // As in a real argv, a null pointer follows the last argument. It is not part of the count
    // passed on, which is store.size().
    argv.push_back(nullptr);
    // No row expects -1, so a field that parse_options left unset shows up as a mismatch.
    parsed p{-1, -1};
    p.result = parse_options(static_cast<int>(store.size()), argv.data(), &p.first_argument);
    return p;
}

TEST(Options, ResultAndFirstArgument) {
    struct row {
        std::vector<std::string> args;
        int result;
        int first_argument;  // index in argv, the program's name being 0
    };
    const row rows[] = {
        {{}, OPTIONS_PLAY, 1},
        {{"5", "1"}, OPTIONS_PLAY, 1},
        {{"-3"}, OPTIONS_PLAY, 1},  // one dash is a size, as always
        {{"-h"}, OPTIONS_PLAY, 1},
        {{"--help"}, OPTIONS_HELP, 2},
        {{"--help", "5"}, OPTIONS_HELP, 2},
        {{"--version", "--help"}, OPTIONS_VERSION, 2},
        {{"--seed=1", "--help"}, OPTIONS_HELP, 3},
        {{"5", "--help"}, OPTIONS_PLAY, 1},  // after the size, a seat argument
        {{"--", "--help"}, OPTIONS_PLAY, 2},
        {{"--"}, OPTIONS_PLAY, 2},
        {{"--seed=7", "--opponent=random", "9"}, OPTIONS_PLAY, 3},
        {{"--helpx"}, OPTIONS_UNKNOWN, 2},
        {{"--Help"}, OPTIONS_UNKNOWN, 2},
        // An option that takes a value, named without it (its value after
        // a space), told apart from one that does not exist.
        {{"--seed"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--level", "3"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--think"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--threads"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--record", "game.sgf"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--opponent", "falcon"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--color"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--network-visits"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--htp", "--swap", "--network", "--live-display", "7"}, OPTIONS_PLAY, 5},
        {{"--no-network", "--htp", "7"}, OPTIONS_PLAY, 3},
        {{"--no-network=1"}, OPTIONS_UNKNOWN, 2},
        {{"--levels"}, OPTIONS_UNKNOWN, 2},
        {{"--" + std::string(70, 'l')}, OPTIONS_UNKNOWN, 2},
        {{"--seed=3", "--bogus", "--help"}, OPTIONS_UNKNOWN, 3},
        {{"--opponent=Kestrel"}, OPTIONS_BAD_VALUE, 2},
        {{"--opponent="}, OPTIONS_BAD_VALUE, 2},
        {{"--record="}, OPTIONS_BAD_VALUE, 2},
        {{"--review="}, OPTIONS_BAD_VALUE, 2},
        {{"--review"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--continue="}, OPTIONS_BAD_VALUE, 2},
        {{"--continue"}, OPTIONS_NEEDS_VALUE, 2},
        {{"--color=sometimes"}, OPTIONS_BAD_VALUE, 2},
        {{"--level=0"}, OPTIONS_BAD_VALUE, 2},
        {{"--threads=0"}, OPTIONS_BAD_VALUE, 2},
    };
    for (const row &r : rows) {
        std::string shown;
        for (const auto &a : r.args)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const parsed p = parse(r.args);
        EXPECT_EQ(p.result, r.result);
        EXPECT_EQ(p.first_argument, r.first_argument);
        if (r.result == OPTIONS_UNKNOWN || r.result == OPTIONS_BAD_VALUE || r.result == OPTIONS_NEEDS_VALUE) {
            ASSERT_NE(option_error, nullptr);
            EXPECT_EQ(std::string(option_error), r.args[static_cast<std::size_t>(r.first_argument) - 2]);
        }
    }
}

TEST(Options, NumbersAtAndBeyondTheirBounds) {
    struct row {
        std::string argument;
        bool taken;
    };
    const std::string max_level = std::to_string(MAX_LEVEL);
    const std::string beyond_level = std::to_string(MAX_LEVEL + 1);
    const row rows[] = {
        {"--seed=0", true},
        {"--seed=4294967295", true},
        {"--seed=4294967296", false},
        {"--seed=99999999999999999999999", false},
        // Numbers whose value, taken modulo 2^64, falls in the range (2^64
        // plus 5, 1 and 2): refused only when the range is checked digit by
        // digit, before the number can overflow.
        {"--seed=18446744073709551621", false},
        {"--level=18446744073709551617", false},
        {"--threads=18446744073709551618", false},
        {"--seed=-1", false},
        {"--seed=+1", false},
        {"--seed= 1", false},
        {"--seed=1x", false},
        {"--seed=", false},
        {"--level=1", true},
        {"--level=" + max_level, true},
        {"--level=" + beyond_level, false},
        {"--threads=1", true},
        {"--threads=" + std::to_string(MAX_THREADS), true},
        {"--threads=" + std::to_string(MAX_THREADS + 1), false},
        {"--think=0.001", true},
        {"--think=3600", true},
        {"--think=3600.001", false},
        {"--think=0", false},
        {"--think=0.0001", false},
        {"--think=.5", false},
        {"--think=5.", false},
        {"--think=1e3", false},
        {"--think=-1", false},
        {"--think=18446744073709551617", false},
        {"--network-visits=1", true},
        {"--network-visits=1000000000", true},
        {"--network-visits=1000000001", false},
        {"--network-visits=0", false},
        {"--network-visits=18446744073709551617", false},
        {"--hint-level=1", true},
        {"--hint-level=" + max_level, true},
        {"--hint-level=" + beyond_level, false},
        {"--hint-level=0", false},
        {"--hint-level=", false},
        {"--hint-think=0.001", true},
        {"--hint-think=3600", true},
        {"--hint-think=3600.001", false},
        {"--hint-think=0", false},
        {"--hint-think=18446744073709551617", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.argument);
        EXPECT_EQ(parse({r.argument}).result, r.taken ? OPTIONS_PLAY : OPTIONS_BAD_VALUE);
    }
}

TEST(Options, ValuesReachTheirSettings) {
    ASSERT_EQ(parse({"--review=old game.sgf", "9"}).result, OPTIONS_PLAY);
    EXPECT_STREQ(option_review, "old game.sgf");
    ASSERT_EQ(parse({"--htp", "--record=game.sgf", "--opponent=random", "--level=2",
                     "--think=1.25", "--seed=4294967295", "--threads=3", "--color=never", "--network-visits=800"})
                  .result,
              OPTIONS_PLAY);
    EXPECT_EQ(option_htp, 1);
    EXPECT_STREQ(option_record, "game.sgf");
    EXPECT_STREQ(option_opponent, "random");
    EXPECT_EQ(option_level, 2);
    EXPECT_EQ(option_think_ms, 1250);
    EXPECT_EQ(option_seed_given, 1);
    EXPECT_EQ(option_seed, 4294967295u);
    EXPECT_EQ(option_threads, 3);
    EXPECT_EQ(option_color, COLOR_NEVER);
    // The start-up hands them to the layers that take them.
    const falcon_settings saved_falcon = falcon_config;
    const session_settings saved_session = session_start;
    apply_options();
    EXPECT_EQ(play_seed(), 4294967295u);
    EXPECT_EQ(falcon_config.level, 2);
    EXPECT_EQ(falcon_config.think_ms, 1250);
    EXPECT_EQ(falcon_config.threads, 3);
    EXPECT_EQ(falcon_config.network.use, 1);
    EXPECT_EQ(falcon_config.network.visits, 800);
    EXPECT_STREQ(session_start.opponent, "random");
    // Under --htp no thinking line: a controller has its own display.
    EXPECT_EQ(falcon_config.thinking, nullptr);
    EXPECT_EQ(falcon_config.thinking_end, nullptr);
    // The dialogue has it.
    ASSERT_EQ(parse({"--opponent=falcon"}).result, OPTIONS_PLAY);
    apply_options();
    EXPECT_NE(falcon_config.thinking, nullptr);
    EXPECT_NE(falcon_config.thinking_end, nullptr);
    falcon_config = saved_falcon;
    session_start = saved_session;
    players_seed_given = 0;

    // A later parse starts again from the defaults; a later option wins.
    ASSERT_EQ(parse({"--color=always", "--color=auto", "7"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_htp, 0);
    EXPECT_EQ(option_record, nullptr);
    EXPECT_EQ(option_review, nullptr);
    EXPECT_STREQ(option_opponent, "kestrel");
    EXPECT_EQ(option_level, 0);
    EXPECT_EQ(option_think_ms, 0);
    EXPECT_EQ(option_seed_given, 0);
    EXPECT_EQ(option_threads, 0);
    EXPECT_EQ(option_color, COLOR_AUTO);
    // The network leads falcon's clock searches unless told otherwise; the
    // later of --network and --no-network wins, and --no-network takes a
    // budget of visits away with the network.
    EXPECT_EQ(option_network, 1);
    EXPECT_EQ(option_network_visits, 0);
    ASSERT_EQ(parse({"--no-network"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_network, 0);
    ASSERT_EQ(parse({"--no-network", "--network"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_network, 1);
    EXPECT_EQ(option_network_visits, 0);
    ASSERT_EQ(parse({"--network-visits=300", "--no-network"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_network, 0);
    EXPECT_EQ(option_network_visits, 0);
    ASSERT_EQ(parse({"--no-network", "--network-visits=300"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_network, 1);
    EXPECT_EQ(option_network_visits, 300);
}

TEST(Options, TheCompanionsAndTheirHint) {
    // Without them: no companions, the hint at falcon's top level for a second.
    ASSERT_EQ(parse({"5"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_assist, 0);
    EXPECT_EQ(option_hint_level, MAX_LEVEL);
    EXPECT_EQ(option_hint_think_ms, 1000);
    ASSERT_EQ(parse({"--assist", "--hint-level=2", "--hint-think=0.25", "5"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_assist, 1);
    EXPECT_EQ(option_hint_level, 2);
    EXPECT_EQ(option_hint_think_ms, 250);
    // The console seat takes them; falcon's own level and time stay.
    const falcon_settings saved_falcon = falcon_config;
    const session_settings saved_session = session_start;
    apply_options();
    EXPECT_EQ(seat_assist, 1);
    EXPECT_EQ(hint_level, 2);
    EXPECT_EQ(hint_think_ms, 250);
    EXPECT_EQ(falcon_config.level, 0);
    EXPECT_EQ(falcon_config.think_ms, 0);
    falcon_config = saved_falcon;
    session_start = saved_session;
    // --continue keeps its file; a given --opponent is known as given, so
    // that it wins over the player a continued record names.
    EXPECT_EQ(option_continue, nullptr);
    EXPECT_EQ(option_opponent_given, 0);
    ASSERT_EQ(parse({"--continue=old.sgf", "--opponent=kestrel"}).result, OPTIONS_PLAY);
    EXPECT_STREQ(option_continue, "old.sgf");
    EXPECT_EQ(option_opponent_given, 1);
    ASSERT_EQ(parse({"--continue=old.sgf"}).result, OPTIONS_PLAY);
    EXPECT_EQ(option_opponent_given, 0);
    ASSERT_EQ(parse({"--assists"}).result, OPTIONS_UNKNOWN);
    ASSERT_EQ(parse({"--assist=1"}).result, OPTIONS_UNKNOWN);
    reset_options();
    apply_options();
    EXPECT_EQ(seat_assist, 0);
    falcon_config = saved_falcon;
    session_start = saved_session;
}

// The one grammar of seconds, for --think, the protocol's think parameter
// and its clock: digits with at most three decimals after a point.
TEST(Options, SecondsToMilliseconds) {
    const struct {
        const char *text;
        long most_ms;
        int taken;
        long ms;
    } rows[] = {
        {"2", MAX_THINK_MS, 1, 2000},       {"0.5", MAX_THINK_MS, 1, 500},
        {"1.25", MAX_THINK_MS, 1, 1250},    {"0.001", MAX_THINK_MS, 1, 1},
        {"007", MAX_THINK_MS, 1, 7000},     {"12.340", MAX_THINK_MS, 1, 12340},
        {"0", MAX_THINK_MS, 1, 0},          {"3600", MAX_THINK_MS, 1, 3600000},
        {"3600.001", MAX_THINK_MS, 0, 0},   {"999999.999", 999999999L, 1, 999999999L},
        {"1000000", 999999999L, 0, 0},      {".5", MAX_THINK_MS, 0, 0},
        {"5.", MAX_THINK_MS, 0, 0},         {"1.2345", MAX_THINK_MS, 0, 0},
        {"", MAX_THINK_MS, 0, 0},           {"-1", MAX_THINK_MS, 0, 0},
        {"+1", MAX_THINK_MS, 0, 0},         {"1e3", MAX_THINK_MS, 0, 0},
        {"1 ", MAX_THINK_MS, 0, 0},         {"99999999999999999999", MAX_THINK_MS, 0, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        long ms = -1;
        EXPECT_EQ(parse_seconds(r.text, r.most_ms, &ms), r.taken);
        EXPECT_EQ(ms, r.taken ? r.ms : -1);
    }
    // A think time is more than nothing.
    int think = -1;
    EXPECT_EQ(parse_think_time("0", &think), 0);
    EXPECT_EQ(parse_think_time("0.000", &think), 0);
    EXPECT_EQ(think, -1);
    EXPECT_EQ(parse_think_time("0.25", &think), 1);
    EXPECT_EQ(think, 250);
}

TEST(Roster, NamesFitTheSeatAndFindTheirPlayer) {
    ASSERT_GE(computer_player_count, 2);
    EXPECT_STREQ(computer_players[0].name, "kestrel");
    EXPECT_EQ(computer_players[0].move, kestrel_move);
    for (int i = 0; i < computer_player_count; i++) {
        const char *name = computer_players[i].name;
        SCOPED_TRACE(name);
        // One byte of SEAT_NAME_SIZE is left for the terminating zero.
        EXPECT_LE(std::string(name).size(), static_cast<std::size_t>(SEAT_NAME_SIZE - 1));
        for (const char *p = name; *p; p++)
            EXPECT_TRUE((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'));
        // Comparing addresses also rules out duplicate names, because a lookup can return only one
        // of two entries sharing a name.
        EXPECT_EQ(find_computer_player(name), &computer_players[i]);
    }
    EXPECT_EQ(find_computer_player("random")->move, random_move);
    EXPECT_EQ(find_computer_player("kestrel "), nullptr);
    EXPECT_EQ(find_computer_player(""), nullptr);
}

// The stones a random player places for side 2 on an empty board of size 9,
// from its first call on.
std::vector<int> random_game(unsigned seed, int moves) {
    reset_game();
    board_size = 9;
    setup_board(board_size, board);
    players_seed_given = 1;
    players_seed = seed;
    std::vector<int> cells;
    for (int i = 0; i < moves; i++) {
        EXPECT_EQ(random_move(2, 0, 0), 1);
        cells.push_back(last_row * BOARD_DIM + last_col);
    }
    reset_options();
    return cells;
}

TEST(Seed, TheSameSeedGivesTheSameStones) {
    const std::vector<int> first = random_game(12345, 40);
    EXPECT_EQ(random_game(12345, 40), first);
    // Forty stones make it very unlikely that two seeds agree by chance; with one or two stones
    // they easily could.
    EXPECT_NE(random_game(54321, 40), first);
}

TEST(GameState, ResetPutsBackAFreshRun) {
    // A game's worth of changes to every piece of state.
    board_size = 5;
    setup_board(board_size, board);
    board[3][3] = 4;
    last_row = 3;
    last_col = 3;
    // Every value assigned in this block differs from the fresh one expected below; otherwise a
    // reset that forgot the variable would still pass.
    walk_fresh = 0;
    walk_advance = 3;
    walk_lane = 2;
    random_fresh = 0;
    seat_names[1] = "random";
    seat_moves[1] = random_move;
    seat_moves[0] = kestrel_move;

    reset_game();
    EXPECT_EQ(board_size, 10);
    EXPECT_EQ(last_row, 0);
    EXPECT_EQ(last_col, 0);
    EXPECT_EQ(walk_fresh, 1);
    EXPECT_EQ(walk_advance, 0);
    EXPECT_EQ(walk_lane, 0);
    EXPECT_EQ(random_fresh, 1);
    EXPECT_STREQ(seat_names[0], "human");
    EXPECT_STREQ(seat_names[1], "kestrel");
    EXPECT_EQ(seat_moves[0], human_move);
    EXPECT_EQ(seat_moves[1], kestrel_move);
    // Covers the whole array, not just the 10 by 10 playing area, so leftovers in the frame or
    // beyond it are found too. ASSERT stops at the first wrong cell instead of reporting hundreds.
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            ASSERT_EQ(board[r][c], EMPTY) << "row " << r << ", column " << c;
}

}  // namespace
