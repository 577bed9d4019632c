#include "core/startup.h"

#include <cstdio>

#include "console/glyphs.h"
#include "core/board.h"
#include "core/line_input.h"
#include "core/turn_loop.h"

namespace {

// "サイズ（%d～%d）を入力して下さい："
const char size_prompt[] =
    "\x83\x54\x83\x43\x83\x59\x81\x69%d\x81\x60%d\x81\x6a\x82\xf0\x93\xfc\x97\xcd"
    "\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x46";
// "先手：%s（%s）vs 後手：%s（%s）\n"
const char seating_line[] =
    "\x90\xe6\x8e\xe8\x81\x46%s\x81\x69%s\x81\x6avs \x8c\xe3\x8e\xe8\x81\x46%s\x81\x69%s\x81\x6a\n";

bool size_in_range(int size) { return MIN_SIZE <= size && size <= MAX_SIZE; }

// Settles board_size from the size argument or, failing that, from the
// prompt. Returns 0 when the input ends before a size in range is given.
int settle_size(const char *argument) {
    int size = 0;
    if (argument != nullptr && scan_int(argument, &size)) {
        board_size = size;
        if (size_in_range(size))
            return 1;
    }
    do {
        std::printf(size_prompt, MIN_SIZE, MAX_SIZE);
        char answer[LINE_BUFFER];
        if (!read_line(answer, sizeof answer)) {
            std::putchar('\n');  // leave the terminal at the start of a line
            return 0;
        }
        if (scan_int(answer, &size))
            board_size = size;
    } while (!size_in_range(board_size));
    return 1;
}

}  // namespace

int choose_first_seat(const char *argument) {
    int number = 0;
    return argument != nullptr && scan_int(argument, &number) && number == 1 ? 1 : 0;
}

int start_game(int argc, char **argv) {
    if (!settle_size(argc > 1 ? argv[1] : nullptr))
        return 1;
    setup_board(board_size, board);
    int first = choose_first_seat(argc > 2 ? argv[2] : nullptr);
    int second = 1 - first;
    std::printf(seating_line, glyph_for(seat_sides[first]), seat_names[first],
                glyph_for(seat_sides[second]), seat_names[second]);
    return play_game(first);
}
