// The console's thinking line for falcon's search: the playouts so far and
// the best move, as the console seat's input names it (column number, row
// letter), on standard error through out_progress (console/terminal.h).
#ifndef HEXGAME_CONSOLE_THINKING_LINE_H
#define HEXGAME_CONSOLE_THINKING_LINE_H

struct fast_board;

// A search_display (falcon/settings.h): writes the line over the last one.
void show_thinking(long playouts, int best_cell, const fast_board *b);

#endif
