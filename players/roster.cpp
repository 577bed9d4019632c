/*
 * Keeps the constant table that ties each player's name to its move function and hooks, and
 * chooses the run's seed. Lookups return pointers into that table, so they stay valid and nobody
 * frees them.
 */
#include "players/roster.h"

#include <cstring>
#include <ctime>

#include "players/falcon.h"
#include "players/lane_walk.h"
#include "players/random_player.h"

// A flag apart from the value lets 0 be given as a seed.
int players_seed_given = 0;  // --seed was given
unsigned players_seed = 0;   // its value

namespace {

// Only rearms the flag: the next random_move seeds again, so a given seed repeats the same draws.
void reset_random_player() { random_fresh = 1; }

}  // namespace

// The players, by name: the lane walk, the random player, the tree search.
const computer_player computer_players[] = {
    {"kestrel", kestrel_move, 0, reset_lane_walk, nullptr, nullptr, lane_walk_lost_stone, lane_walk_save,
     lane_walk_restore},
    {"random", random_move, 0, reset_random_player, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"falcon", falcon_move, 1, reset_falcon, falcon_swap_wanted, search_forget, nullptr, nullptr, nullptr},
};
const int computer_player_count = static_cast<int>(sizeof computer_players / sizeof computer_players[0]);

const computer_player *find_computer_player(const char *name) {
    for (int i = 0; i < computer_player_count; i++)
        if (std::strcmp(computer_players[i].name, name) == 0)
            return &computer_players[i];
    return nullptr;
}

void reset_computer_players() {
    // Called without a null check, so each table entry must have a reset, unlike the optional
    // hooks.
    for (int i = 0; i < computer_player_count; i++)
        computer_players[i].reset();
}

unsigned play_seed() {
    if (players_seed_given)
        return players_seed;
    // Read afresh on each call, so calls in different seconds return different seeds.
    return static_cast<unsigned>(static_cast<unsigned long long>(std::time(nullptr)) & 0xffffffffULL);
}
