/*
 * Ties each player's name to its move function and reset in one table, which both the lookup and
 * the common reset walk in order.
 */
#include "players/roster.h"

#include <cstring>

#include "players/falcon.h"
#include "players/lane_walk.h"
#include "players/random_player.h"

namespace {

void reset_lane_walk() {
    walk_fresh = 1;
    walk_advance = 0;
    walk_lane = 0;
}

// The next random_move seeds again, so a fixed --seed starts the same sequence of draws over.
void reset_random_player() { random_fresh = 1; }

}  // namespace

// The players, by name: the lane walk, the random player, the tree search.
const computer_player computer_players[] = {
    {"kestrel", kestrel_move, reset_lane_walk},
    {"random", random_move, reset_random_player},
    {"falcon", falcon_move, reset_falcon},
};
const int computer_player_count = static_cast<int>(sizeof computer_players / sizeof computer_players[0]);

// The name must not be null, since strcmp reads it at once.
const computer_player *find_computer_player(const char *name) {
    for (int i = 0; i < computer_player_count; i++)
        if (std::strcmp(computer_players[i].name, name) == 0)
            return &computer_players[i];
    return nullptr;
}

void reset_computer_players() {
    for (int i = 0; i < computer_player_count; i++)
        computer_players[i].reset();
}
