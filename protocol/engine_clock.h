// The controller's clock (engine_clock.cpp): time_settings gives the time
// of a game, time_left each side's time and stones left; genmove takes its
// budget from them. Without them the think time holds.
#ifndef HEXGAME_PROTOCOL_ENGINE_CLOCK_H
#define HEXGAME_PROTOCOL_ENGINE_CLOCK_H

#include "protocol/engine.h"

// No clock: what a session starts with.
void reset_engine_clock();

// The time side's next move may take by the clock as last told, in
// milliseconds, at most param's longest think time (MAX_THINK_MS); 0 when
// side has no clock (then the think time holds).
long clock_budget_ms(int side);

int do_time_settings(const command_line &line);
int do_time_left(const command_line &line);

#endif
