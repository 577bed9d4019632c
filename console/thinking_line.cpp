/*
 * Formats the playout count and best move in fixed local buffers, then hands the finished line to
 * out_progress.
 */
#include "console/thinking_line.h"

#include <cstdio>

#include "console/terminal.h"
#include "falcon/board.h"

namespace {

// "思考中：プレイアウト %ld 回、最善手 %s"
const char progress_text[] =
    "\x8e\x76\x8d\x6c\x92\x86\x81\x46\x83\x76\x83\x8c\x83\x43\x83\x41\x83\x45\x83\x67 %ld "
    "\x89\xf1\x81\x41\x8d\xc5\x91\x50\x8e\xe8 %s";

}  // namespace

void show_thinking(long playouts, int best_cell, const fast_board *b) {
    char move[16] = "-";
    // A negative cell keeps the dash; column 3, row 2 gives "3b", since rows count from 1.
    if (best_cell >= 0)
        std::snprintf(move, sizeof move, "%d%c", fast_col(b, best_cell), 'a' + fast_row(b, best_cell) - 1);
    char line[128];
    std::snprintf(line, sizeof line, progress_text, playouts, move);
    out_progress(line);
}
