#include "protocol/engine_clock.h"

#include "core/board.h"
#include "falcon/settings.h"
#include "players/falcon.h"
#include "protocol/cells.h"
#include "protocol/engine_commands.h"

namespace {

// The controller's clock (time_settings, time_left): the byo-yomi period
// after main time, and each side's time and stones left as last told.
// Without them the think time holds.
struct engine_clock {
    int set;          // time_settings gave a time limit
    long byo_ms;      // byo-yomi period
    int byo_stones;   // stones to play in it
    int told[3];      // time_left was given for the side
    long left_ms[3];  // time left of each side
    int stones[3];    // stones to play in it, 0 in main time
};
engine_clock game_clock{};

// A number of seconds of a clock, in the one grammar of seconds; at most
// 999999.999, so that the milliseconds fit a 32-bit long on every platform
// (over eleven days: refused rather than wrapped).
constexpr long MOST_CLOCK_MS = 999999999L;
int clock_seconds(const char *text, long *ms) { return parse_seconds(text, MOST_CLOCK_MS, ms); }

// A count of stones: digits only, at most 6.
int stone_count(const char *text, int *count) { return digits_number(text, 6, count); }

}  // namespace

void reset_engine_clock() { game_clock = engine_clock{}; }

long clock_budget_ms(int side) {
    if (!game_clock.set || !game_clock.told[side])
        return 0;
    int empties = 0;
    for (int r = 1; r <= board_size; r++)
        for (int c = 1; c <= board_size; c++)
            empties += board[r][c] == EMPTY;
    const long budget = falcon_clock_budget_ms(game_clock.left_ms[side], game_clock.stones[side], game_clock.byo_ms,
                                               game_clock.byo_stones, empties);
    // A move's share of the clock is capped as param's think time is.
    return budget < MAX_THINK_MS ? budget : MAX_THINK_MS;
}

// time_settings MAIN BYO_YOMI STONES: the time of a game; all zero for none.
int do_time_settings(const command_line &line) {
    if (!arguments_are(line, 3))
        return fail("wrong number of arguments");
    long main_ms = 0;
    long byo_ms = 0;
    int stones = 0;
    if (!clock_seconds(line.words[1], &main_ms) || !clock_seconds(line.words[2], &byo_ms) ||
        !stone_count(line.words[3], &stones))
        return fail("syntax error");
    game_clock = engine_clock{};
    // No time at all means no limit (then the think time holds); a byo-yomi
    // of no stones is no byo-yomi.
    game_clock.set = main_ms > 0 || (byo_ms > 0 && stones > 0);
    game_clock.byo_ms = stones > 0 ? byo_ms : 0;
    game_clock.byo_stones = stones;
    for (int side = 1; side <= 2; side++) {
        game_clock.told[side] = game_clock.set;
        game_clock.left_ms[side] = main_ms > 0 ? main_ms : game_clock.byo_ms;
        game_clock.stones[side] = main_ms > 0 ? 0 : stones;
    }
    return 1;
}

// time_left COLOUR TIME STONES: the side's clock now (STONES 0 in main time).
int do_time_left(const command_line &line) {
    if (!arguments_are(line, 3))
        return fail("wrong number of arguments");
    const int side = parse_colour(line.words[1]);
    if (side == 0)
        return fail("invalid color");
    long left_ms = 0;
    int stones = 0;
    if (!clock_seconds(line.words[2], &left_ms) || !stone_count(line.words[3], &stones))
        return fail("syntax error");
    game_clock.told[side] = 1;
    game_clock.left_ms[side] = left_ms;
    game_clock.stones[side] = stones;
    // A controller that sends time_left without time_settings still has a clock.
    game_clock.set = 1;
    return 1;
}
