// The command line's options. Each begins with "--" and comes before the
// size and the first-seat argument; the first argument that does not begin
// with "--" (or the one after a lone "--") ends them, and it and every
// argument after it keep their meaning as size and first seat.
#ifndef HEXGAME_CORE_OPTIONS_H
#define HEXGAME_CORE_OPTIONS_H

#include "console/terminal.h"
#include "falcon/settings.h"

// What parse_options found.
constexpr int OPTIONS_PLAY = 0;     // options read: play (the dialogue or the protocol)
constexpr int OPTIONS_HELP = 1;     // --help came first: print the usage
constexpr int OPTIONS_VERSION = 2;  // --version came first: print the version
constexpr int OPTIONS_UNKNOWN = 3;  // an option that does not exist
constexpr int OPTIONS_BAD_VALUE = 4;  // a known option with a value it cannot take
constexpr int OPTIONS_NEEDS_VALUE = 5;  // an option that takes a value given without "=VALUE"

// --color takes COLOR_AUTO, COLOR_ALWAYS or COLOR_NEVER (console/terminal.h);
// --level, --think and --threads falcon's MAX_LEVEL, MAX_THINK_MS and
// MAX_THREADS (falcon/settings.h).
extern int option_htp;               // --htp: speak the engine protocol instead of the dialogue
extern const char *option_record;    // --record=FILE; nullptr when not given
extern const char *option_review;    // --review=FILE: review that record instead of playing; nullptr when not given
extern const char *option_opponent;  // --opponent=NAME; "kestrel" when not given
extern int option_opponent_given;    // 1 when --opponent=NAME was given
extern const char *option_continue;  // --continue=FILE: the record whose game goes on; nullptr when not given
extern int option_level;             // --level=N, 1..MAX_LEVEL; 0 for the player's default
extern int option_think_ms;          // --think=SECONDS in milliseconds; 0 for the default
extern int option_seed_given;        // 1 when --seed=N was given
extern unsigned option_seed;         // --seed=N, 0..4294967295
extern int option_threads;           // --threads=N, 1..MAX_THREADS; 0 for one per core
extern int option_color;             // --color=auto|always|never
extern int option_swap;              // --swap: the second player's first move may swap
extern int option_live_display;      // --live-display: the search shown to a controller
extern int option_network;           // --network: falcon's searches on the clock led by its network
extern long option_network_visits;   // --network-visits=N: the network search at N visits a move; 0 for none
extern int option_assist;            // --assist: take back, a hint and the computer's moves in words
extern int option_hint_level;        // --hint-level=N, 1..MAX_LEVEL; MAX_LEVEL when not given
extern int option_hint_think_ms;     // --hint-think=SECONDS in milliseconds; 1000 when not given
extern const char *option_error;     // the argument that parse_options refused

// Puts every option back to its default.
void reset_options();

// Reads the options of argv[1..argc-1] from their defaults. Stops at the
// first --help or --version, and at the first argument it refuses (left in
// option_error). *first_argument is the index of the size argument (argc
// when there is none).
int parse_options(int argc, char **argv, int *first_argument);

// Hands the options to the layers that take them: falcon's level, think
// time and threads (falcon_config), the run's seed (players/roster.h), the
// swap rule, the console seat's companions and how an engine protocol
// session starts. The colour goes to
// terminal_start, the record and the opponent to the start-up.
void apply_options();

#endif
