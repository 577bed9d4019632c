#include "protocol/sgf_record.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/board.h"
#include "core/game_course.h"
#include "protocol/cells.h"

#ifndef HEXGAME_VERSION
#define HEXGAME_VERSION "unknown"
#endif

namespace {

char record_path[RECORD_PATH_SIZE + 1];      // where the record goes
char temporary_path[RECORD_PATH_SIZE + 8];   // the same name with ".tmp"
std::FILE *temporary_file = nullptr;         // open from before the game
char record_text[RECORD_SIZE];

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
    if (course_end == COURSE_CONNECTED) {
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

int open_record(const char *path) {
    const std::size_t length = std::strlen(path);
    if (length == 0 || length > RECORD_PATH_SIZE)
        return 0;
    std::memcpy(record_path, path, length + 1);
    std::memcpy(temporary_path, path, length);
    std::memcpy(temporary_path + length, ".tmp", 5);
    temporary_file = std::fopen(temporary_path, "wb");
    return temporary_file != nullptr;
}

void drop_record() {
    if (temporary_file == nullptr)
        return;
    std::fclose(temporary_file);
    temporary_file = nullptr;
    std::remove(temporary_path);
}

int finish_record(const char *black_name, const char *white_name, int first_side) {
    if (temporary_file == nullptr)
        return 0;
    char date[16] = "";
    const std::time_t now = std::time(nullptr);
    const std::tm *today = std::localtime(&now);
    if (today == nullptr || std::strftime(date, sizeof date, "%Y-%m-%d", today) == 0)
        std::snprintf(date, sizeof date, "?");
    // Seat 1 plays the stars (black), seat 0 the circles (white).
    const int length = compose_record(record_text, sizeof record_text, board_size, black_name,
                                      white_name, first_side, date);
    bool written = length > 0 &&
                   std::fwrite(record_text, 1, static_cast<std::size_t>(length), temporary_file) ==
                       static_cast<std::size_t>(length);
    written = std::fflush(temporary_file) == 0 && written;
    written = std::fclose(temporary_file) == 0 && written;
    temporary_file = nullptr;
    if (written && std::rename(temporary_path, record_path) == 0)
        return 1;
#ifdef _WIN32
    // Windows' rename does not replace an existing file: the old record is
    // removed first, then the new one takes its name. Should the program be
    // stopped in between, the whole new record is still in the .tmp file.
    if (written && std::remove(record_path) == 0 && std::rename(temporary_path, record_path) == 0)
        return 1;
#endif
    std::remove(temporary_path);
    return 0;
}
