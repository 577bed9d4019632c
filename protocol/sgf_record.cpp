#include "protocol/sgf_record.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/board.h"
#include "core/game_course.h"
#include "platform/files.h"
#include "protocol/cells.h"

#ifndef HEXGAME_VERSION
#define HEXGAME_VERSION "unknown"
#endif

namespace {

// The record as the game stands, composed again after every move for a stop
// of the program to write; two buffers in turn, so that the one handed to
// the platform stays untouched while the next is composed.
char record_texts[2][RECORD_SIZE];
int record_turn = 0;
int record_open = 0;  // a temporary file waits for the record

// The SGF colour letter of a side.
char colour_letter(int side) { return side == BLACK_SIDE ? 'B' : 'W'; }

// Text being composed into a buffer of size bytes; length -1 once it did
// not fit.
struct text_buffer {
    char *bytes;
    int size;
    int length;
};

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void append(text_buffer *text, const char *format, ...) {
    if (text->length < 0)
        return;
    const int room = text->size - text->length;
    std::va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(text->bytes + text->length, static_cast<std::size_t>(room),
                                       format, arguments);
    va_end(arguments);
    text->length = written < 0 || written >= room ? -1 : text->length + written;
}

}  // namespace

int compose_record(char *buffer, int size, int n, const char *black_name,
                   const char *white_name, int first_side, const char *date) {
    text_buffer text = {buffer, size, 0};
    append(&text, "(;FF[4]GM[11]SZ[%d]AP[hexgame:%s]PB[%s]PW[%s]DT[%s]", n, HEXGAME_VERSION,
           black_name, white_name, date);
    if (first_side == WHITE_SIDE)
        append(&text, "%s", "PL[W]");
    if (course_stopped) {
        // Stopped before its end: the moves so far, and no result.
    } else if (course_end == COURSE_CONNECTED) {
        append(&text, "RE[%c+]", colour_letter(course_end_side));
    } else if (course_end == COURSE_GAVE_UP) {
        const int winner = 3 - course_end_side;
        append(&text, "RE[%c+%c]", colour_letter(winner), course_input_ended ? 'F' : 'R');
    }
    append(&text, "%s", "\n");
    for (int i = 0; i < course_length; i++) {
        // A swap as HexGui writes it: the swapper's move "swap-pieces".
        if (course_moves[i].swap) {
            append(&text, ";%c[swap-pieces]\n", colour_letter(course_moves[i].side));
            continue;
        }
        char cell[CELL_TEXT_SIZE];
        format_cell(n, course_moves[i].row, course_moves[i].col, cell);
        append(&text, ";%c[%s]\n", colour_letter(course_moves[i].side), cell);
    }
    append(&text, "%s", ")\n");
    return text.length;
}

namespace {

// Today's date as DT writes it.
void today(char *date, int size) {
    const std::time_t now = std::time(nullptr);
    const std::tm *local = std::localtime(&now);
    if (local == nullptr || std::strftime(date, static_cast<std::size_t>(size), "%Y-%m-%d", local) == 0)
        std::snprintf(date, static_cast<std::size_t>(size), "?");
}

// The names and the first side, kept from the start for the records
// composed during the game.
const char *kept_black = "";
const char *kept_white = "";
int kept_first = BLACK_SIDE;
char kept_date[16] = "";

// Composes the record of the course as it is into the buffer not handed
// over last, and hands it to the platform.
void prepare_record() {
    record_turn = 1 - record_turn;
    char *text = record_texts[record_turn];
    const int length =
        compose_record(text, RECORD_SIZE, board_size, kept_black, kept_white, kept_first, kept_date);
    if (length > 0)
        replacement_text(text, length);
}

}  // namespace

int open_record(const char *path) {
    const std::size_t length = std::strlen(path);
    if (length == 0 || length > RECORD_PATH_SIZE)
        return RECORD_NOT_MADE;
    switch (replacement_begin(path)) {
    case REPLACEMENT_READY:
        record_open = 1;
        replacement_on_stop();  // until the first record: a stop removes the file
        return RECORD_OPEN;
    case REPLACEMENT_NOT_REGULAR:
        return RECORD_NOT_REGULAR;
    default:
        return RECORD_NOT_MADE;
    }
}

void watch_record(const char *black_name, const char *white_name, int first_side) {
    if (!record_open)
        return;
    kept_black = black_name;
    kept_white = white_name;
    kept_first = first_side;
    today(kept_date, sizeof kept_date);
    prepare_record();
    course_changed = prepare_record;
}

void drop_record() {
    if (!record_open)
        return;
    course_changed = nullptr;
    replacement_drop();
    record_open = 0;
}

int finish_record(const char *black_name, const char *white_name, int first_side) {
    if (!record_open)
        return 0;
    course_changed = nullptr;
    record_open = 0;
    kept_black = black_name;
    kept_white = white_name;
    kept_first = first_side;
    today(kept_date, sizeof kept_date);
    record_turn = 1 - record_turn;
    char *text = record_texts[record_turn];
    const int length =
        compose_record(text, RECORD_SIZE, board_size, black_name, white_name, first_side, kept_date);
    if (length <= 0) {
        replacement_drop();
        return 0;
    }
    replacement_text(text, length);
    return replacement_commit();
}
