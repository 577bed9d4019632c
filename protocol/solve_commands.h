// The solver's commands (solve_commands.cpp): who wins the game's position
// with a colour to move (dfpn-solve-state, and gogui-gfx-analyze, HexGui's
// second try, as a text), every winning move (dfpn-solver-find-winning)
// and the proof's principal variation (dfpn-get-pv), all by falcon's
// proof-number solver (falcon/solver.h) within param's solve budget
// (solve_nodes, solve_time) and stopped by a controller's interrupt. The
// solver's table is kept from command to command (a position proven once
// answers at once), and cleared when the board's size changes.
#ifndef HEXGAME_PROTOCOL_SOLVE_COMMANDS_H
#define HEXGAME_PROTOCOL_SOLVE_COMMANDS_H

#include "protocol/engine.h"

// Drops the last solve's finding and the solver's table: what a session
// starts with.
void forget_last_solve();

int do_solve(const command_line &line);
int do_solve_text(const command_line &line);
int do_find_winning(const command_line &line);
int do_proof_variation(const command_line &line);

#endif
