#include "console/console_seat.h"

#include <cstdio>

#include "console/glyphs.h"
#include "console/picture.h"
#include "console/terminal.h"
#include "core/board.h"
#include "core/game_course.h"
#include "console/line_input.h"
#include "core/swap_rule.h"

namespace {

// "%s の番です。座標入力して下さい（例：1a ）："
const char move_prompt[] =
    "%s \x82\xcc\x94\xd4\x82\xc5\x82\xb7\x81\x42\x8d\xc0\x95\x57\x93\xfc\x97\xcd"
    "\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x69\x97\xe1\x81\x46"
    "1a \x81\x6a\x81\x46";
// "そこには打てません！\n"
const char refusal[] =
    "\x82\xbb\x82\xb1\x82\xc9\x82\xcd\x91\xc5\x82\xc4\x82\xdc\x82\xb9\x82\xf1\x81\x49\n";

// "（swap と打つと、先手の石を入れ替えて自分の石にできます）\n"
const char swap_hint[] =
    "\x81\x69swap \x82\xc6\x91\xc5\x82\xc2\x82\xc6\x81\x41\x90\xe6\x8e\xe8\x82\xcc\x90\xce\x82\xf0"
    "\x93\xfc\x82\xea\x91\xd6\x82\xa6\x82\xc4\x8e\xa9\x95\xaa\x82\xcc\x90\xce\x82\xc9\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb7\x81\x6a\n";

// Whether a line is the word that swaps: "swap" in any case, then the line
// end.
bool is_swap_word(const char *line) {
    static const char word[] = "swap";
    for (int i = 0; i < 4; i++) {
        const char ch = line[i];
        if (ch != word[i] && ch != word[i] - 'a' + 'A')
            return false;
    }
    const char *rest = line + 4;
    while (*rest == '\r' || *rest == '\n')
        rest++;
    return *rest == '\0';
}

// The row a letter names, or 0 for a byte that is no ASCII letter. The byte
// is taken as a signed character, so every non-ASCII byte is no letter.
int row_of_letter(char byte) {
    int letter = static_cast<unsigned char>(byte);
    if (letter >= 128)
        letter -= 256;
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A' + 1;
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a' + 1;
    return 0;
}

}  // namespace

int parse_move(const char *line, int *col, int *row) {
    int column = 0;
    char letter = '\0';
    const char *rest = nullptr;
    if (scan_int(line, &column, &rest) && *rest != '\0') {
        letter = *rest;  // number first: the letter is the very next byte
    } else {
        if (line[0] == '\0' || !scan_int(line + 1, &column))
            return 0;
        letter = line[0];  // letter first, then a number
    }
    int letter_row = row_of_letter(letter);
    if (letter_row == 0)
        return 0;
    *col = column;
    *row = letter_row;
    return 1;
}

int read_move(int *col, int *row) {
    char line[LINE_BUFFER];
    if (!read_line(line, sizeof line))
        return MOVE_NO_INPUT;
    return parse_move(line, col, row) ? MOVE_READ : MOVE_UNREADABLE;
}

int move_line_width(int size) {
    char prompt[sizeof move_prompt + 8];
    const int prompt_columns = std::snprintf(prompt, sizeof prompt, move_prompt, glyph_for(1));
    const int move_columns = (size >= 10 ? 2 : 1) + 1;
    return prompt_columns + move_columns;  // a Shift_JIS byte is one column
}

int human_move(int side, int /*last_col*/, int /*last_row*/) {
    for (;;) {
        render_board(board_size);
        // Only where the swap rule is on and this is the second player's
        // first move: the game without it is unchanged.
        const int may_swap = swap_available(side);
        if (may_swap)
            out_text(swap_hint);
        // A move typed before its prompt was echoed before it: the prompt's
        // line is ended here, or the next picture would begin on it.
        const int typed_ahead = typed_line_waiting();
        out_format(move_prompt, glyph_for(side));
        int col = 0;
        int row = 0;
        char line[LINE_BUFFER];
        int got = MOVE_NO_INPUT;
        if (read_line(line, sizeof line))
            got = parse_move(line, &col, &row) ? MOVE_READ : MOVE_UNREADABLE;
        if (typed_ahead && got != MOVE_NO_INPUT)
            out_char('\n');
        if (got == MOVE_UNREADABLE && may_swap && is_swap_word(line)) {
            make_swap(side);
            return 1;
        }
        if (got == MOVE_NO_INPUT) {
            // Nobody is left to type a move, or nobody can see the game: the
            // seat gives up. End the prompt's line, so the final picture
            // starts on a line of its own.
            out_char('\n');
            if (out_failed())
                course_stopped = 1;  // not a forfeit: the game could not be shown
            else
                course_input_ended = 1;
            return 0;
        }
        if (got == MOVE_UNREADABLE)
            continue;
        if (col < 0)
            return 0;  // a negative column with a letter gives up
        if (get_cell(side, col, row) != EMPTY) {
            out_text(refusal);
            continue;
        }
        return put_stone(side, col, row);
    }
}
