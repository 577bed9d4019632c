#include "protocol/engine_settings.h"

#include <cstring>

#include "core/swap_rule.h"
#include "falcon/settings.h"
#include "platform/clock.h"
#include "protocol/engine_commands.h"

param_settings engine_params{};  // as param last set them

namespace {

// A whole decimal number in low..high (high at most what a long holds, 32
// bits wide or 64): refused before a digit would take it past high.
int number_in(const char *text, long low, long high, long *value) {
    long number = 0;
    if (*text == '\0')
        return 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        const int digit = *p - '0';
        if (digit > high || number > (high - digit) / 10)
            return 0;
        number = number * 10 + digit;
    }
    if (number < low)
        return 0;
    *value = number;
    return 1;
}

// Sets *setting to value, a whole number in low..high; fails otherwise.
int set_number(const char *value, long low, long high, int *setting) {
    long number = 0;
    if (!number_in(value, low, high, &number))
        return fail("invalid value");
    *setting = static_cast<int>(number);
    return 1;
}

// Writes every setting param changes, in HexGui's parameter form.
void reply_params() {
    const int think = settings_think_ms(&falcon_config);
    reply("[list/1/2/3/4/5/6] level %d\n", settings_level(&falcon_config));
    reply("[string] think %d.%03d\n", think / 1000, think % 1000);
    reply("[string] threads %d\n", settings_threads(&falcon_config, processor_cores()));
    reply("[bool] swap %d\n", swap_rule);
    reply("[bool] live_display %d\n", engine_params.live_display);
    reply("[string] solve_nodes %ld\n", engine_params.solve_nodes);
    reply("[string] solve_time %ld.%03ld\n", engine_params.solve_ms / 1000, engine_params.solve_ms % 1000);
    const network_settings &net = falcon_config.network;
    const long puct = static_cast<long>(net.puct * 1000 + 0.5);
    const long fpu = static_cast<long>(net.fpu_reduction * 1000 + 0.5);
    reply("[bool] network %d\n", net.use);
    reply("[string] network_visits %ld\n", net.visits);
    reply("[string] network_puct %ld.%03ld\n", puct / 1000, puct % 1000);
    reply("[string] network_fpu %ld.%03ld", fpu / 1000, fpu % 1000);
}

// Sets *setting to value, a decimal number with at most three decimals in
// 0..most; fails otherwise.
int set_decimal(const char *value, long most, double *setting) {
    long thousandths = 0;
    if (!parse_seconds(value, most * 1000, &thousandths))
        return fail("invalid value");
    *setting = static_cast<double>(thousandths) / 1000.0;
    return 1;
}

// Sets the setting of that name to value; fails for an unknown name or a
// value out of its range.
int set_param(const char *name, const char *value) {
    if (std::strcmp(name, "level") == 0)
        return set_number(value, 1, MAX_LEVEL, &falcon_config.level);
    if (std::strcmp(name, "think") == 0) {
        int ms = 0;
        if (!parse_think_time(value, &ms))
            return fail("invalid value");
        falcon_config.think_ms = ms;
        return 1;
    }
    if (std::strcmp(name, "threads") == 0)
        return set_number(value, 1, MAX_THREADS, &falcon_config.threads);
    if (std::strcmp(name, "swap") == 0)
        return set_number(value, 0, 1, &swap_rule);
    if (std::strcmp(name, "live_display") == 0)
        return set_number(value, 0, 1, &engine_params.live_display);
    if (std::strcmp(name, "solve_nodes") == 0) {
        long number = 0;
        if (!number_in(value, 0, MOST_SOLVE_NODES, &number))
            return fail("invalid value");
        engine_params.solve_nodes = number;
        return 1;
    }
    if (std::strcmp(name, "solve_time") == 0) {
        long ms = 0;
        if (!parse_seconds(value, MOST_SOLVE_MS, &ms) || ms < 1)
            return fail("invalid value");
        engine_params.solve_ms = ms;
        return 1;
    }
    network_settings &net = falcon_config.network;
    if (std::strcmp(name, "network") == 0)
        return set_number(value, 0, 1, &net.use);
    if (std::strcmp(name, "network_visits") == 0) {
        long number = 0;
        if (!number_in(value, 0, 1000000000L, &number))
            return fail("invalid value");
        net.visits = number;
        return 1;
    }
    if (std::strcmp(name, "network_puct") == 0)
        return set_decimal(value, 100, &net.puct);
    if (std::strcmp(name, "network_fpu") == 0)
        return set_decimal(value, 1, &net.fpu_reduction);
    return fail("unknown parameter");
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
        reply_params();
        return 1;
    }
    if (!arguments_are(line, 2))
        return fail("wrong number of arguments");
    return set_param(line.words[1], line.words[2]);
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
    if (std::strcmp(line.words[1], "use_guifx") != 0)
        return fail("unknown parameter");
    return set_number(line.words[2], 0, 1, &engine_params.dfpn_use_guifx);
}
