// Every setting a test may change, put back at once: the command line's
// options, falcon's settings (the whole struct), the run's seed, how an
// engine protocol session starts and the swap rule, for test programs and
// fuzz targets (tests/support/settings_listener.h calls it around every
// GoogleTest case).
#ifndef HEXGAME_TESTS_SETTINGS_RESET_H
#define HEXGAME_TESTS_SETTINGS_RESET_H

#include "core/options.h"
#include "core/swap_rule.h"
#include "falcon/settings.h"
#include "players/roster.h"
#include "protocol/engine.h"

inline void reset_settings() {
    reset_options();
    falcon_config = falcon_settings{};
    players_seed_given = 0;
    players_seed = 0;
    session_start = session_settings{};
    swap_rule = 0;
}

#endif
