#include "console/console_seat.h"

#include <cstdio>

#include "console/glyphs.h"
#include "console/picture.h"
#include "console/terminal.h"
#include "core/board.h"
#include "core/game_course.h"
#include "console/line_input.h"
#include "core/swap_rule.h"
#include "falcon/settings.h"
#include "players/falcon.h"

int seat_assist = 0;                            // the companions' words at the prompt
int hint_level = MAX_LEVEL;                     // the hint's search: falcon's top level
int hint_think_ms = FALCON_DEFAULT_THINK_MS;    // for one second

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

// "戻せる手がありません。\n"
const char nothing_to_take_back[] =
    "\x96\xdf\x82\xb9\x82\xe9\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";
// "ヒント：falcon なら %d%c に打ちます。\n"
const char hint_line[] =
    "\x83\x71\x83\x93\x83\x67\x81\x46" "falcon \x82\xc8\x82\xe7 %d%c \x82\xc9\x91\xc5\x82\xbf\x82\xdc\x82\xb7\x81\x42\n";
// "ヒント：打てる手がありません。\n"
const char no_hint_line[] =
    "\x83\x71\x83\x93\x83\x67\x81\x46\x91\xc5\x82\xc4\x82\xe9\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1\x81\x42\n";
// "待った（undo）で手を戻す、ヒント（hint）で次の一手の案\n"
const char assist_words[] =
    "\x91\xd2\x82\xc1\x82\xbd\x81\x69undo\x81\x6a\x82\xc5\x8e\xe8\x82\xf0\x96\xdf\x82\xb7\x81\x41"
    "\x83\x71\x83\x93\x83\x67\x81\x69hint\x81\x6a\x82\xc5\x8e\x9f\x82\xcc\x88\xea\x8e\xe8\x82\xcc\x88\xc4\n";
// "待った"
const char take_back_japanese[] = "\x91\xd2\x82\xc1\x82\xbd";
// "ヒント"
const char hint_japanese[] = "\x83\x71\x83\x93\x83\x67";

// Whether a line is an ASCII word in any case, then the line end.
bool is_ascii_word(const char *line, const char *word) {
    int i = 0;
    for (; word[i] != '\0'; i++) {
        const char ch = line[i];
        if (ch != word[i] && ch != word[i] - 'a' + 'A')
            return false;
    }
    const char *rest = line + i;
    while (*rest == '\r' || *rest == '\n')
        rest++;
    return *rest == '\0';
}

// Whether a line is the word that swaps: "swap" in any case, then the line
// end.
bool is_swap_word(const char *line) { return is_ascii_word(line, "swap"); }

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

int is_take_back_word(const char *line) {
    return is_ascii_word(line, "undo") || typed_text_is(line, take_back_japanese);
}

int is_hint_word(const char *line) { return is_ascii_word(line, "hint") || typed_text_is(line, hint_japanese); }

int hint_cell(int side, int *col, int *row) {
    // falcon at the hint's own level and time, its settings put back after.
    const falcon_settings kept = falcon_config;
    falcon_config.level = hint_level;
    falcon_config.think_ms = hint_think_ms;
    falcon_config.time_ms_override = 0;
    falcon_config.playouts_override = 0;
    const search_result found = falcon_analyse(side, 0, falcon_config.thinking);
    if (falcon_config.thinking_end != nullptr)
        falcon_config.thinking_end();
    falcon_config = kept;
    if (found.cell < 0)
        return 0;
    static fast_board position;
    fast_copy_game(&position);
    *col = fast_col(&position, found.cell);
    *row = fast_row(&position, found.cell);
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
    // What the companions say, shown between the next picture and the prompt.
    const char *notice = nullptr;
    int hint_col = 0;
    int hint_row = 0;
    for (;;) {
        render_board(board_size);
        // Only where the swap rule is on and this is the second player's
        // first move: the game without it is unchanged.
        const int may_swap = swap_available(side);
        if (may_swap)
            out_text(swap_hint);
        if (notice == hint_line)
            out_format(hint_line, hint_col, 'a' + hint_row - 1);
        else if (notice != nullptr)
            out_text(notice);
        notice = nullptr;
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
        if (got == MOVE_UNREADABLE && seat_assist) {
            if (is_take_back_word(line)) {
                if (take_back_length(side) >= 0)
                    return MOVE_TAKE_BACK;
                notice = nothing_to_take_back;
            } else if (is_hint_word(line)) {
                if (hint_cell(side, &hint_col, &hint_row)) {
                    notice = hint_line;
                    picture_hint_col = hint_col;
                    picture_hint_row = hint_row;
                } else {
                    notice = no_hint_line;
                }
            } else {
                notice = assist_words;  // after the unreadable line's picture, as always
            }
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
