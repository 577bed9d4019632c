#include "protocol/side_memory.h"

#include "core/game_course.h"

namespace {

seat_memory fresh_memory;                   // a player's state at the start of a game
seat_memory side_memory[3];                 // the states of sides 1 and 2
seat_memory memory_before_move[MAX_MOVES];  // the mover's state before each move
seat_memory memory_before_swap;             // the first player's state before the swap

}  // namespace

void start_side_memories(const computer_player *player) {
    fresh_memory = seat_memory{};
    if (player->save != nullptr)
        player->save(&fresh_memory);
    for (seat_memory &memory : side_memory)
        memory = fresh_memory;
}

const seat_memory &side_memory_of(int side) { return side_memory[side]; }

void keep_side_memory(const computer_player *player, int side) {
    if (player->save != nullptr)
        player->save(&side_memory[side]);
}

void remember_stone(int move, const seat_memory &before) { memory_before_move[move] = before; }

void remember_swap(int side, int move, const seat_memory &before) {
    memory_before_swap = side_memory[3 - side];
    side_memory[3 - side] = fresh_memory;
    memory_before_move[move] = before;
}

void take_back_memory(int side, int move, int swap) {
    side_memory[side] = memory_before_move[move];
    if (swap)
        side_memory[3 - side] = memory_before_swap;
}
