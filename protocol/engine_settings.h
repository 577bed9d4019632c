// The settings a controller changes (engine_settings.cpp): param lists and
// changes falcon's level, think time and threads, the swap rule, the live
// display and the budget of a solve; param_dfpn takes HexGui's
// setting of its solver display. The command line gives their start.
#ifndef HEXGAME_PROTOCOL_ENGINE_SETTINGS_H
#define HEXGAME_PROTOCOL_ENGINE_SETTINGS_H

#include "protocol/engine.h"

// The budget of a solve: its time at the start and at most (a day), and at
// most how many nodes.
constexpr long DEFAULT_SOLVE_MS = 60000;
constexpr long MOST_SOLVE_MS = 86400000;
constexpr long MOST_SOLVE_NODES = 2000000000;

// The session's own settings that param changes.
struct param_settings {
    int live_display = 0;                          // the live display of searches
    long solve_nodes = 0;                          // the nodes a solve may expand; 0 for no bound
    long solve_ms = DEFAULT_SOLVE_MS;              // the time a solve may take
    int dfpn_use_guifx = 0;                        // HexGui's solver display; kept, not used
};
extern param_settings engine_params;

// The settings a session starts with: the swap rule and the live display as
// session_start says, the others as a fresh run has them.
void start_engine_settings();

int do_param(const command_line &line);
int do_param_dfpn(const command_line &line);

#endif
