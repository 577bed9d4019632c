// The analysis commands (analysis_commands.cpp): what falcon sees in the
// game's position, for a graphical board's menu (hexgui-analyze_commands
// lists them): the moves of a search with their win rates or visits
// (falcon-candidates, falcon-visits), its principal variation
// (falcon-variation), the fill-in (falcon-inferior), a side's connection
// (falcon-vc), where it must play (falcon-must-play) and HexGui's Hint
// (vc-build: the cells not worth playing); the solver's
// commands are in protocol/solve_commands.h. Also the live display:
// HexGui's search paragraphs, written while any command searches.
#ifndef HEXGAME_PROTOCOL_ANALYSIS_COMMANDS_H
#define HEXGAME_PROTOCOL_ANALYSIS_COMMANDS_H

#include "falcon/settings.h"
#include "protocol/engine.h"

// The live display of a search for side to move, as falcon's display hook:
// it writes HexGui's paragraphs while param's live_display is on, nothing
// while it is off.
search_display live_display_for(int side);

// After the search of a command that wrote paragraphs on the live display:
// an empty paragraph, so that the controller clears the last one's marks.
void live_display_end();

// The colour argument of an analysis command into *side, on a game still
// going; else the command's failure ("game is over", or the argument's).
int analysis_side(const command_line &line, int *side);

int do_analyze_commands(const command_line &line);
int do_candidates(const command_line &line);
int do_visits(const command_line &line);
int do_variation(const command_line &line);
int do_inferior(const command_line &line);
int do_vc(const command_line &line);
int do_must_play(const command_line &line);
int do_vc_build(const command_line &line);

#endif
