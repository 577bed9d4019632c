#include "core/options.h"

#include <cstring>
#include <ctime>
#include <cstdint>

#include "console/console_seat.h"
#include "console/thinking_line.h"
#include "core/swap_rule.h"
#include "players/roster.h"
#include "protocol/engine.h"

int option_htp = 0;                       // speak the engine protocol
const char *option_record = nullptr;      // where to write the game's record
const char *option_review = nullptr;      // the record to review
const char *option_opponent = "kestrel";  // the computer player's name
int option_opponent_given = 0;            // whether --opponent was given
const char *option_continue = nullptr;    // the record of the game to continue
int option_level = 0;                     // the player's level; 0 its default
int option_think_ms = 0;                  // time limit of a move; 0 the default
int option_seed_given = 0;                // whether --seed was given
unsigned option_seed = 0;                 // the seed of the random choices
int option_threads = 0;                   // search threads; 0 one per core
int option_color = COLOR_AUTO;            // when stones are coloured
int option_swap = 0;                      // the swap rule
int option_live_display = 0;              // the search shown while it runs
int option_network = 1;                   // falcon's clock searches led by its network
long option_network_visits = 0;           // the network search's visits a move; 0 the clock
int option_assist = 0;                    // the console seat's companions
int option_hint_level = MAX_LEVEL;        // the hint's level
int option_hint_think_ms = FALCON_DEFAULT_THINK_MS;  // the hint's time limit
const char *option_error = nullptr;       // the argument refused

namespace {

// The value of "--name=value" when argument is that option, else nullptr.
const char *value_of(const char *argument, const char *name) {
    const std::size_t length = std::strlen(name);
    // The comparison succeeds only if the argument has at least length characters, so reading
    // argument[length] stays inside the string. Requiring '=' there rejects longer names such as
    // "--levels=3", and also a bare "--level", which ends up as OPTIONS_UNKNOWN.
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=')
        return nullptr;
    return argument + length + 1;
}

// A whole decimal number of digits only, in low..high.
int parse_count(const char *text, long long low, long long high, long long *value) {
    if (*text == '\0')
        return 0;
    long long number = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        number = number * 10 + (*p - '0');
        // Checking after every digit keeps number at most high before the next multiplication, so
        // a long run of digits cannot overflow. Leading zeros pass: "007" gives 7.
        if (number > high)
            return 0;
    }
    if (number < low)
        return 0;
    *value = number;
    return 1;
}

// Reads one option into the globals: OPTIONS_PLAY when taken.
int read_option(const char *argument) {
    const char *value = nullptr;
    long long number = 0;
    if (std::strcmp(argument, "--help") == 0)
        return OPTIONS_HELP;
    if (std::strcmp(argument, "--version") == 0)
        return OPTIONS_VERSION;
    if (std::strcmp(argument, "--htp") == 0) {
        option_htp = 1;
        return OPTIONS_PLAY;
    }
    if (std::strcmp(argument, "--swap") == 0) {
        option_swap = 1;
        return OPTIONS_PLAY;
    }
    if (std::strcmp(argument, "--live-display") == 0) {
        option_live_display = 1;
        return OPTIONS_PLAY;
    }
    if (std::strcmp(argument, "--assist") == 0) {
        option_assist = 1;
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--hint-level")) != nullptr) {
        if (!parse_count(value, 1, MAX_LEVEL, &number))
            return OPTIONS_BAD_VALUE;
        option_hint_level = static_cast<int>(number);
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--hint-think")) != nullptr)
        return parse_think_time(value, &option_hint_think_ms) ? OPTIONS_PLAY : OPTIONS_BAD_VALUE;
    if (std::strcmp(argument, "--network") == 0) {
        option_network = 1;
        return OPTIONS_PLAY;
    }
    if (std::strcmp(argument, "--no-network") == 0) {
        option_network = 0;
        option_network_visits = 0;
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--network-visits")) != nullptr) {
        if (!parse_count(value, 1, 1000000000LL, &number))
            return OPTIONS_BAD_VALUE;
        option_network = 1;
        option_network_visits = static_cast<long>(number);
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--record")) != nullptr) {
        if (*value == '\0')
            return OPTIONS_BAD_VALUE;
        option_record = value;
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--review")) != nullptr) {
        if (*value == '\0')
            return OPTIONS_BAD_VALUE;
        option_review = value;
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--continue")) != nullptr) {
        if (*value == '\0')
            return OPTIONS_BAD_VALUE;
        option_continue = value;
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--opponent")) != nullptr) {
        if (find_computer_player(value) == nullptr)
            return OPTIONS_BAD_VALUE;
        option_opponent = find_computer_player(value)->name;
        option_opponent_given = 1;
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--level")) != nullptr) {
        if (!parse_count(value, 1, MAX_LEVEL, &number))
            return OPTIONS_BAD_VALUE;
        option_level = static_cast<int>(number);
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--think")) != nullptr)
        return parse_think_time(value, &option_think_ms) ? OPTIONS_PLAY : OPTIONS_BAD_VALUE;
    if ((value = value_of(argument, "--seed")) != nullptr) {
        if (!parse_count(value, 0, 4294967295LL, &number))
            return OPTIONS_BAD_VALUE;
        option_seed_given = 1;
        option_seed = static_cast<unsigned>(number);
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--threads")) != nullptr) {
        if (!parse_count(value, 1, MAX_THREADS, &number))
            return OPTIONS_BAD_VALUE;
        option_threads = static_cast<int>(number);
        return OPTIONS_PLAY;
    }
    if ((value = value_of(argument, "--color")) != nullptr) {
        if (std::strcmp(value, "auto") == 0)
            option_color = COLOR_AUTO;
        else if (std::strcmp(value, "always") == 0)
            option_color = COLOR_ALWAYS;
        else if (std::strcmp(value, "never") == 0)
            option_color = COLOR_NEVER;
        else
            return OPTIONS_BAD_VALUE;
        return OPTIONS_PLAY;
    }
    return OPTIONS_UNKNOWN;
}

// An option not known as written: when it is the name of one that takes a
// value ("--level" for "--level=3", the value typed after a space), it is
// told apart from an option that does not exist.
int read_option_or_name(const char *argument) {
    const int result = read_option(argument);
    char with_value[64];
    const std::size_t length = std::strlen(argument);
    if (result != OPTIONS_UNKNOWN || std::strchr(argument, '=') != nullptr || length + 2 > sizeof with_value)
        return result;
    std::memcpy(with_value, argument, length);
    with_value[length] = '=';
    with_value[length + 1] = '\0';
    // Every option with a value refuses an empty one, and sets nothing then.
    return read_option(with_value) == OPTIONS_BAD_VALUE ? OPTIONS_NEEDS_VALUE : OPTIONS_UNKNOWN;
}

}  // namespace

void reset_options() {
    option_htp = 0;
    option_record = nullptr;
    option_review = nullptr;
    option_opponent = "kestrel";
    option_opponent_given = 0;
    option_continue = nullptr;
    option_level = 0;
    option_think_ms = 0;
    option_seed_given = 0;
    option_seed = 0;
    option_threads = 0;
    option_color = COLOR_AUTO;
    option_swap = 0;
    option_live_display = 0;
    option_network = 1;
    option_network_visits = 0;
    option_assist = 0;
    option_hint_level = MAX_LEVEL;
    option_hint_think_ms = FALCON_DEFAULT_THINK_MS;
    option_error = nullptr;
}

int parse_options(int argc, char **argv, int *first_argument) {
    reset_options();
    int index = 1;
    for (; index < argc; index++) {
        const char *argument = argv[index];
        if (std::strncmp(argument, "--", 2) != 0)
            break;
        if (argument[2] == '\0') {
            index++;  // a lone "--" ends the options
            break;
        }
        const int result = read_option_or_name(argument);
        if (result != OPTIONS_PLAY) {
            if (result != OPTIONS_HELP && result != OPTIONS_VERSION)
                option_error = argument;
            *first_argument = index + 1;
            return result;
        }
    }
    *first_argument = index;
    return OPTIONS_PLAY;
}

void apply_options() {
    falcon_config.level = option_level;
    falcon_config.think_ms = option_think_ms;
    falcon_config.threads = option_threads;
    falcon_config.network.use = option_network;
    falcon_config.network.visits = option_network_visits;
    players_seed_given = option_seed_given;
    players_seed = option_seed;
    swap_rule = option_swap;
    seat_assist = option_assist;
    hint_level = option_hint_level;
    hint_think_ms = option_hint_think_ms;
    session_start.opponent = option_opponent;
    session_start.swap = option_swap;
    session_start.live_display = option_live_display;
    // The engine protocol shows no thinking line: a controller has a
    // display of its own, and standard error is not the user's there.
    falcon_config.thinking = option_htp ? nullptr : show_thinking;
    falcon_config.thinking_end = option_htp ? nullptr : out_progress_end;
}
