#include "falcon/settings.h"

falcon_settings falcon_config{};  // the game's settings, from the command line

namespace {

// Playouts of levels 1..MAX_LEVEL - 1; the top level has none (the clock).
const long budget_of_level[MAX_LEVEL + 1] = {0, 30, 300, 2000, 10000, 40000, 0};

}  // namespace

long level_playouts(int level) {
    if (level < 1 || level > MAX_LEVEL)
        level = FALCON_DEFAULT_LEVEL;
    return budget_of_level[level];
}

int settings_level(const falcon_settings *s) {
    return s->level >= 1 && s->level <= MAX_LEVEL ? s->level : FALCON_DEFAULT_LEVEL;
}

int settings_think_ms(const falcon_settings *s) { return s->think_ms > 0 ? s->think_ms : FALCON_DEFAULT_THINK_MS; }

int settings_threads(const falcon_settings *s, int cores) {
    if (s->threads >= 1)
        return s->threads;
    if (cores < 1)
        return 1;
    return cores > FALCON_MOST_DEFAULT_THREADS ? FALCON_MOST_DEFAULT_THREADS : cores;
}

long settings_move_ms(const falcon_settings *s) {
    const long think = s->time_ms_override > 0 ? s->time_ms_override : settings_think_ms(s);
    // A tenth of the limit, at most 100 ms, stays in hand: on a busy machine
    // the search's thread can wait that long for the processor after the
    // clock has run out (measured: up to 90 ms at a load of 8 on 2 cores).
    const long in_hand = think / 10 < 100 ? think / 10 : 100;
    return think - in_hand > 1 ? think - in_hand : 1;
}

search_limits level_limits(const falcon_settings *s, long playouts, int cores) {
    search_limits limits{};
    if (playouts > 0) {
        limits.playouts = playouts;
    } else {
        limits.playouts = s->playouts_override > 0 ? s->playouts_override : level_playouts(settings_level(s));
        if (limits.playouts == 0 || s->think_ms > 0 || s->time_ms_override > 0)
            limits.time_ms = settings_move_ms(s);
    }
    limits.threads = limits.playouts > 0 ? 1 : settings_threads(s, cores);
    return limits;
}

int parse_seconds(const char *text, long most_ms, long *ms) {
    long long whole = 0;
    int digits = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9'; p++, digits++) {
        whole = whole * 10 + (*p - '0');
        if (whole > most_ms / 1000)
            return 0;
    }
    int fraction = 0;
    int decimals = 0;
    if (*p == '.') {
        for (p++; *p >= '0' && *p <= '9'; p++, decimals++) {
            if (decimals == 3)
                return 0;
            fraction = fraction * 10 + (*p - '0');
        }
        if (decimals == 0)
            return 0;
    }
    if (*p != '\0' || digits == 0)
        return 0;
    for (int d = decimals; d < 3; d++)
        fraction *= 10;
    const long long total = whole * 1000 + fraction;
    if (total > most_ms)
        return 0;
    *ms = static_cast<long>(total);
    return 1;
}

int parse_think_time(const char *text, int *ms) {
    long value = 0;
    if (!parse_seconds(text, MAX_THINK_MS, &value) || value <= 0)
        return 0;
    *ms = static_cast<int>(value);
    return 1;
}
