// The game commands (game_commands.cpp): the game a controller plays on
// the board (boardsize, clear_board, play, genmove, undo, showboard,
// final_score), with the computer player that answers genmove for both
// colours.
#ifndef HEXGAME_PROTOCOL_GAME_COMMANDS_H
#define HEXGAME_PROTOCOL_GAME_COMMANDS_H

#include "protocol/engine.h"

// A session's first game: the computer player session_start names answers
// genmove (kestrel when there is none of that name), on an empty board of
// ENGINE_START_SIZE with every player and the course of moves as a fresh
// run has them.
void start_engine_game();

// The side whose stones join its edges; 0 while neither does.
int game_winner();

int do_boardsize(const command_line &line);
int do_clear_board(const command_line &line);
int do_play(const command_line &line);
int do_genmove(const command_line &line);
int do_undo(const command_line &line);
int do_showboard(const command_line &line);
int do_final_score(const command_line &line);

#endif
