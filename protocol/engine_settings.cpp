#include "protocol/engine_settings.h"

#include <cstring>

#include "core/swap_rule.h"
#include "falcon/settings.h"
#include "platform/clock.h"
#include "protocol/engine_commands.h"

param_settings engine_params{};  // as param last set them

namespace {

// A whole decimal number in low..high.
int number_in(const char *text, long low, long high, long *value) {
    long number = 0;
    if (*text == '\0')
        return 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        number = number * 10 + (*p - '0');
        if (number > high)
            return 0;
    }
    if (number < low)
        return 0;
    *value = number;
    return 1;
}

}  // namespace

void start_engine_settings() {
    swap_rule = session_start.swap;
    engine_params = param_settings{};
    engine_params.live_display = session_start.live_display;
}

// param: falcon's settings, listed in HexGui's parameter form without
// arguments; "param NAME VALUE" changes one.
int do_param(const command_line &line) {
    if (arguments_are(line, 0)) {
        const int think = settings_think_ms(&falcon_config);
        reply("[list/1/2/3/4/5/6] level %d\n", settings_level(&falcon_config));
        reply("[string] think %d.%03d\n", think / 1000, think % 1000);
        reply("[string] threads %d\n", settings_threads(&falcon_config, processor_cores()));
        reply("[bool] swap %d\n", swap_rule);
        reply("[bool] live_display %d\n", engine_params.live_display);
        reply("[string] solve_playouts %ld", engine_params.solve_playouts);
        return 1;
    }
    if (!arguments_are(line, 2))
        return fail("wrong number of arguments");
    const char *name = line.words[1];
    const char *value = line.words[2];
    long number = 0;
    int ms = 0;
    if (std::strcmp(name, "level") == 0) {
        if (!number_in(value, 1, MAX_LEVEL, &number))
            return fail("invalid value");
        falcon_config.level = static_cast<int>(number);
    } else if (std::strcmp(name, "think") == 0) {
        if (!parse_think_time(value, &ms))
            return fail("invalid value");
        falcon_config.think_ms = ms;
    } else if (std::strcmp(name, "threads") == 0) {
        if (!number_in(value, 1, MAX_THREADS, &number))
            return fail("invalid value");
        falcon_config.threads = static_cast<int>(number);
    } else if (std::strcmp(name, "swap") == 0) {
        if (!number_in(value, 0, 1, &number))
            return fail("invalid value");
        swap_rule = static_cast<int>(number);
    } else if (std::strcmp(name, "live_display") == 0) {
        if (!number_in(value, 0, 1, &number))
            return fail("invalid value");
        engine_params.live_display = static_cast<int>(number);
    } else if (std::strcmp(name, "solve_playouts") == 0) {
        if (!number_in(value, 1, MOST_SOLVE_PLAYOUTS, &number))
            return fail("invalid value");
        engine_params.solve_playouts = number;
    } else {
        return fail("unknown parameter");
    }
    return 1;
}

// param_dfpn: HexGui sets its solver display (use_guifx) before a solve;
// the setting is taken and shown, and changes nothing here.
int do_param_dfpn(const command_line &line) {
    if (arguments_are(line, 0)) {
        reply("[bool] use_guifx %d", engine_params.dfpn_use_guifx);
        return 1;
    }
    if (!arguments_are(line, 2))
        return fail("wrong number of arguments");
    long number = 0;
    if (std::strcmp(line.words[1], "use_guifx") != 0)
        return fail("unknown parameter");
    if (!number_in(line.words[2], 0, 1, &number))
        return fail("invalid value");
    engine_params.dfpn_use_guifx = static_cast<int>(number);
    return 1;
}
