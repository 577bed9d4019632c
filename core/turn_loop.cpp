#include "core/turn_loop.h"

#include <cstdio>

#include "console/console_seat.h"
#include "console/glyphs.h"
#include "console/line_input.h"
#include "console/picture.h"
#include "console/terminal.h"
#include "core/connection.h"
#include "core/game_course.h"
#include "core/swap_rule.h"
#include "players/lane_walk.h"

const char *seat_names[SEATS] = {"human", "kestrel"};  // display names
const int seat_sides[SEATS] = {1, 2};                                 // side of each seat
move_function seat_moves[SEATS] = {human_move, kestrel_move};         // who moves for each seat
const computer_player *seat_players[SEATS] = {nullptr, &computer_players[0]};  // their hooks

namespace {

// "%s（%s）が（%s,%s）で降参したので %s（%s）の勝！\n"
const char forfeit_message[] =
    "%s\x81\x69%s\x81\x6a\x82\xaa\x81\x69%s,%s\x81\x6a\x82\xc5\x8d\x7e\x8e\x51\x82\xb5"
    "\x82\xbd\x82\xcc\x82\xc5 %s\x81\x69%s\x81\x6a\x82\xcc\x8f\x9f\x81\x49\n";
// "%s（%s）の勝！\n"
const char win_message[] = "%s\x81\x69%s\x81\x6a\x82\xcc\x8f\x9f\x81\x49\n";
// "%s（%s）が入れ替え（swap）を選びました。\n"
const char swap_message[] =
    "%s\x81\x69%s\x81\x6a\x82\xaa\x93\xfc\x82\xea\x91\xd6\x82\xa6\x81\x69swap\x81\x6a\x82\xf0\x91\x49"
    "\x82\xd1\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";

// With --assist:
// "%d 手目：%s（%s）は %d%c\n"
const char move_line[] = "%d \x8e\xe8\x96\xda\x81\x46%s\x81\x69%s\x81\x6a\x82\xcd %d%c\n";
// "%d 手目：%s（%s）は swap（%d%c）\n"
const char swap_line[] =
    "%d \x8e\xe8\x96\xda\x81\x46%s\x81\x69%s\x81\x6a\x82\xcd swap\x81\x69%d%c\x81\x6a\n";
// "待った：%d 手を戻しました。\n"
const char taken_back_line[] =
    "\x91\xd2\x82\xc1\x82\xbd\x81\x46%d \x8e\xe8\x82\xf0\x96\xdf\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "待った（undo）で戻れます。Enter で終わります："
const char after_win_prompt[] =
    "\x91\xd2\x82\xc1\x82\xbd\x81\x69undo\x81\x6a\x82\xc5\x96\xdf\x82\xea\x82\xdc\x82\xb7\x81\x42"
    "Enter \x82\xc5\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb7\x81\x46";

// The console seat, whose user may take moves back.
constexpr int CONSOLE_SEAT = 0;

// The computer players' states when the course held that many moves, for a
// take-back to put back (--assist).
seat_memory memory_at_length[MAX_MOVES + 1];

// Keeps every computer seat's state as its state at that length of the
// course.
void keep_memories(int length) {
    for (const computer_player *p : seat_players)
        if (p != nullptr && p->save != nullptr)
            p->save(&memory_at_length[length]);
}

// Takes the game back to before the console user's last move, the players'
// states with it, and says how many moves went.
void take_back() {
    const int length = take_back_length(seat_sides[CONSOLE_SEAT]);
    if (length < 0)
        return;
    const int moves = course_length - length;
    take_back_course(length);
    for (int seat = 0; seat < SEATS; seat++) {
        const computer_player *p = seat_players[seat];
        if (p == nullptr)
            continue;
        if (p->restore != nullptr)
            p->restore(&memory_at_length[length], seat_sides[seat]);
        if (p->forget != nullptr)
            p->forget();
    }
    out_format(taken_back_line, moves);
}

// After a win: whether the user asks, with the take-back word, to take
// the game back, when there is a move of theirs to take back.
bool take_back_asked() {
    if (take_back_length(seat_sides[CONSOLE_SEAT]) < 0)
        return false;
    out_text(after_win_prompt);
    char line[LINE_BUFFER];
    if (!read_line(line, sizeof line)) {
        out_char('\n');  // the shell's prompt on a line of its own
        return false;
    }
    return is_take_back_word(line) != 0;
}

// Plays the game from seat on; continued: from the moves in the course.
int run_game(int seat, int continued);

// The computer's move just made, in the cells the user types, with its number.
void say_computer_move(int seat) {
    const course_move &move = course_moves[course_length - 1];
    out_format(move.swap ? swap_line : move_line, course_length, glyph_for(seat_sides[seat]),
               seat_names[seat], move.col, 'a' + move.row - 1);
}

}  // namespace

int end_message_width() {
    int widest = 0;
    for (int seat = 0; seat < SEATS; seat++) {
        const int other = 1 - seat;
        char line[sizeof forfeit_message + 4 * SEAT_NAME_SIZE + 16];
        // Every label and letter glyph is two columns, as the first ones.
        const int columns = std::snprintf(line, sizeof line, forfeit_message,
                                          glyph_for(seat_sides[seat]), seat_names[seat],
                                          column_label(1), row_glyph(1),
                                          glyph_for(seat_sides[other]), seat_names[other]);
        if (columns - 1 > widest)
            widest = columns - 1;  // without its newline; a Shift_JIS byte is one column
    }
    return widest;
}

int play_game(int first_seat) { return run_game(first_seat, 0); }

int continue_game(int seat) { return run_game(seat, 1); }

namespace {

int run_game(int seat, int continued) {
    // A game continued from its record starts with its moves in the course
    // and its last stone highlighted; a new game with none.
    int previous_col = continued && course_length > 0 ? last_col : 0;
    int previous_row = continued && course_length > 0 ? last_row : 0;
    int placements = continued ? course_length : 0;
    // The players have not seen the moves before this: taken back to any of
    // them, they start as they are now.
    if (seat_assist && continued)
        for (int length = 0; length < course_length; length++)
            keep_memories(length);
    // After a take-back the console seat moves next, from the position the
    // course now ends at.
    auto take_back_and_resume = [&]() {
        take_back();
        seat = CONSOLE_SEAT;
        previous_col = last_col;
        previous_row = last_row;
        placements = course_length;
    };
    for (;;) {
        const int side = seat_sides[seat];
        const int other = 1 - seat;
        // With the swap rule on, the second seat's first move may swap: the
        // console seat by its word, a computer player when it wants to after
        // its move (falcon, when its search of the first stone's position
        // finds it worse off than the first player).
        const int may_swap = swap_available(side);
        swap_made = 0;
        if (seat_assist)
            keep_memories(course_length);
        const int moved = seat_moves[seat](side, previous_col, previous_row);
        if (moved == MOVE_TAKE_BACK && seat_assist) {
            take_back_and_resume();
            continue;
        }
        if (moved == 0) {
            course_end = COURSE_GAVE_UP;
            course_end_side = side;
            // The other seat's last stone keeps its highlight in this picture.
            render_board(board_size);
            out_format(forfeit_message, glyph_for(side), seat_names[seat],
                        column_label(last_col), row_glyph(last_row),
                        glyph_for(seat_sides[other]), seat_names[other]);
            return 1;
        }
        const computer_player *mover = seat_players[seat];
        if (may_swap && !swap_made && mover != nullptr && mover->wants_swap != nullptr && mover->wants_swap())
            swap_instead(side);
        if (swap_made) {
            // No player keeps what it knew of the position before the swap,
            // and the first player's stone is gone: the new one takes its
            // place.
            for (const computer_player *p : seat_players)
                if (p != nullptr && p->forget != nullptr)
                    p->forget();
            const computer_player *first = seat_players[other];
            if (first != nullptr && first->lost_stone != nullptr)
                first->lost_stone();
            add_course_swap(side, last_col, last_row);
            out_format(swap_message, glyph_for(side), seat_names[seat]);
        } else {
            add_course_move(side, last_col, last_row);
            if (placements > 0)
                board[previous_row][previous_col] = seat_sides[other];
        }
        if (seat_assist && mover != nullptr)
            say_computer_move(seat);
        if (detect_connection(side, board_size)) {
            course_end = COURSE_CONNECTED;
            course_end_side = side;
            mark_winning_path(side, board_size);
            render_board(board_size);
            out_format(win_message, glyph_for(side), seat_names[seat]);
            if (seat_assist && take_back_asked()) {
                take_back_and_resume();
                continue;
            }
            return 1;
        }
        previous_row = last_row;
        previous_col = last_col;
        board[previous_row][previous_col] = marked_code(side);
        placements++;
        seat = other;
    }
}

}  // namespace
