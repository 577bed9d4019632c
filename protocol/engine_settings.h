// The settings a controller changes (engine_settings.cpp): param lists and
// changes falcon's level, think time and threads, the swap rule, the live
// display and the playouts a solve may spend; param_dfpn takes HexGui's
// setting of its solver display. The command line gives their start.
#ifndef HEXGAME_PROTOCOL_ENGINE_SETTINGS_H
#define HEXGAME_PROTOCOL_ENGINE_SETTINGS_H

#include "protocol/engine.h"

// The playouts a solve may spend, at the start and at most.
constexpr long DEFAULT_SOLVE_PLAYOUTS = 200000;
constexpr long MOST_SOLVE_PLAYOUTS = 100000000;

// The session's own settings that param changes.
struct param_settings {
    int live_display = 0;                          // the live display of searches
    long solve_playouts = DEFAULT_SOLVE_PLAYOUTS;  // the playouts a solve may spend
    int dfpn_use_guifx = 0;                        // HexGui's solver display; kept, not used
};
extern param_settings engine_params;

// The settings a session starts with: the swap rule and the live display as
// session_start says, the others as a fresh run has them.
void start_engine_settings();

int do_param(const command_line &line);
int do_param_dfpn(const command_line &line);

#endif
