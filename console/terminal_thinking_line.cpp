// The thinking line: a line on standard error, written over by the next
// one while a computer player thinks, and erased before the game goes on.
#include <csignal>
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

volatile std::sig_atomic_t progress_on_screen = 0;  // columns an interrupt blanks

namespace {

// Room for one line and its blanks: a line is never wider than this.
constexpr int PIECE_ROOM = 512;

int progress_columns = 0;  // columns of the thinking line shown, 0 for none
int progress_shown = -1;   // whether it is shown at all; -1 before the first line

// The line is shown only when both streams are terminals: standard error
// alone on a terminal (the game's output in a file) gets nothing.
bool progress_wanted() {
    if (progress_shown < 0) {
        progress_shown = HEXGAME_ISATTY(1) && HEXGAME_ISATTY(2) ? 1 : 0;
        if (progress_shown)
            watch_interrupt();
    }
    return progress_shown != 0;
}

// The columns a line may take: one fewer than the terminal has, so that the
// cursor never reaches the last column (where some terminals wrap at once);
// the whole room when the width is unknown.
int progress_room() {
    const int columns = terminal_columns();
    if (columns <= 0)
        return PIECE_ROOM / 2;
    return columns - 1 < PIECE_ROOM / 2 ? columns - 1 : PIECE_ROOM / 2;
}

// Writes the line shown, or blanks over it, in one piece: a carriage return,
// the text, blanks over what is left of a longer line shown before, and a
// carriage return, so that what the terminal echoes meanwhile (^C) lands on
// the line and is blanked with it.
void write_progress(const char *text, int length, int room) {
    static char piece[PIECE_ROOM + 2];
    int used = 0;
    piece[used++] = '\r';
    std::memcpy(piece + used, text, static_cast<std::size_t>(length));
    used += length;
    const int blanks = progress_columns < room ? progress_columns : room;
    for (int column = length; column < blanks; column++)
        piece[used++] = ' ';
    piece[used++] = '\r';
    emit_text(stderr, notice_encodes, 0, piece, used);
}

}  // namespace

int progress_fit(const char *text, int length, int columns, int *start) {
    *start = 0;
    if (sjis_fit(text, length, columns) == length)
        return length;
    // Without its label: what follows the first full-width colon.
    for (int at = 0; at + 1 < length; at += sjis_length(static_cast<unsigned char>(text[at]))) {
        if (text[at] == '\x81' && text[at + 1] == '\x46') {
            if (sjis_fit(text + at + 2, length - at - 2, columns) == length - at - 2) {
                *start = at + 2;
                return length - at - 2;
            }
            break;
        }
    }
    // Whole words: up to the last blank that fits, else whole characters.
    const int fits = sjis_fit(text, length, columns);
    for (int end = fits; end > 0; end--) {
        if (text[end] == ' ' && sjis_fit(text, end, columns) == end)
            return end;
    }
    return fits;
}

void out_progress(const char *text) {
    if (!progress_wanted())
        return;
    std::fflush(stdout);
    const int room = progress_room();
    int start = 0;
    const int length = progress_fit(text, static_cast<int>(std::strlen(text)), room, &start);
    text += start;
    // Until the new line is out, an interrupt blanks the wider of the two.
    if (length > progress_columns)
        progress_on_screen = length;
    write_progress(text, length, room);
    std::fflush(stderr);
    progress_columns = length;  // a Shift_JIS byte is one column
    progress_on_screen = length;
}

void out_progress_end() {
    if (progress_columns == 0)
        return;
    write_progress("", 0, progress_room());
    std::fflush(stderr);
    progress_columns = 0;
    progress_on_screen = 0;
}
