// Every setting a test may change, put back at once: the command line's
// options, falcon's settings (the whole struct), the run's seed, how an
// engine protocol session starts and the swap rule. Tests call it before and
// after their cases, so that no setting leaks from one case into the next,
// whatever its defaults are.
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
