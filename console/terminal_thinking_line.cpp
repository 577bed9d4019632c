// The thinking line: a line on standard error, written over by the next
// one while a computer player thinks, and erased before the game goes on.
#include <cstdio>
#include <cstring>

#include "console/terminal.h"
#include "console/terminal_platform.h"

#ifdef _WIN32
#include <io.h>
#define HEXGAME_ISATTY _isatty
#else
#include <unistd.h>
#define HEXGAME_ISATTY isatty
#endif

namespace {

int progress_columns = 0;  // columns of the thinking line shown, 0 for none
int progress_shown = -1;   // whether it is shown at all; -1 before the first line

bool progress_wanted() {
    if (progress_shown < 0)
        progress_shown = HEXGAME_ISATTY(1) && HEXGAME_ISATTY(2) ? 1 : 0;
    return progress_shown != 0;
}

// Writes the line shown, or blanks over it, in one piece: a carriage return,
// the text, and blanks over what is left of a longer line shown before.
void write_progress(const char *text, int length, int back_to_start) {
    static char piece[512];
    int used = 0;
    piece[used++] = '\r';
    if (length > static_cast<int>(sizeof piece) / 2)
        length = static_cast<int>(sizeof piece) / 2;
    std::memcpy(piece + used, text, static_cast<std::size_t>(length));
    used += length;
    for (int column = length; column < progress_columns && used < static_cast<int>(sizeof piece) - 1; column++)
        piece[used++] = ' ';
    if (back_to_start)
        piece[used++] = '\r';
    emit_text(stderr, notice_encodes, 0, piece, used);
}

}  // namespace

void out_progress(const char *text) {
    if (!progress_wanted())
        return;
    std::fflush(stdout);
    const int length = static_cast<int>(std::strlen(text));
    write_progress(text, length, 0);
    std::fflush(stderr);
    progress_columns = length;  // a Shift_JIS byte is one column
}

void out_progress_end() {
    if (progress_columns == 0)
        return;
    write_progress("", 0, 1);
    std::fflush(stderr);
    progress_columns = 0;
}
