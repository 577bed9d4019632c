/*
 * Composes the game's messages from Shift_JIS byte literals, the characters in sjis and the
 * caller's values. The seating, win and forfeit lines share one helper for a seat's mark and name,
 * and the forfeit overload taking numbers turns the cell into labels before calling the one taking
 * strings. Each call builds a new string and keeps no state.
 */
#include "tests/support/game_texts.h"

namespace {

const char *const seat_names[2] = {"human", "kestrel"};

// seat must be 0 or 1, since it indexes seat_names unchecked; callers reach the other seat as 1 -
// seat.
std::string seat_text(int seat) {  // "○（human）"
    return std::string(seat == 0 ? sjis::circle : sjis::star) + sjis::open_paren + seat_names[seat] +
           sjis::close_paren;
}

// Plain bytes, no std::string: other files call these functions from their
// static initialisers.
constexpr char wins[] = "\x82\xcc\x8f\x9f\x81\x49\n";  // の勝！\n

}  // namespace

// The literal breaks off before 26 because a hex escape takes in every hex digit that follows:
// unbroken, \x60 would swallow the 2 and the 6.
std::string size_prompt_text() {
    // サイズ（3～26）を入力して下さい：
    return std::string("\x83\x54\x83\x43\x83\x59") + sjis::open_paren + "3\x81\x60" "26" + sjis::close_paren +
           "\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2" + sjis::colon;
}

std::string move_prompt_text() {
    // ○ の番です。座標入力して下さい（例：1a ）：
    return std::string(sjis::circle) + " \x82\xcc\x94\xd4\x82\xc5\x82\xb7\x81\x42" +
           "\x8d\xc0\x95\x57\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2" +
           sjis::open_paren + "\x97\xe1" + sjis::colon + "1a " + sjis::close_paren + sjis::colon;
}

std::string refusal_text() {
    // そこには打てません！\n
    return "\x82\xbb\x82\xb1\x82\xc9\x82\xcd\x91\xc5\x82\xc4\x82\xdc\x82\xb9\x82\xf1\x81\x49\n";
}

std::string narrow_notice_text(int columns, int needed) {
    // 端末の幅は N 桁ですが、この盤には M 桁が必要です。\n
    return "\x92\x5b\x96\x96\x82\xcc\x95\x9d\x82\xcd " + std::to_string(columns) +
           " \x8c\x85\x82\xc5\x82\xb7\x82\xaa\x81\x41\x82\xb1\x82\xcc\x94\xd5\x82\xc9\x82\xcd " +
           std::to_string(needed) + " \x8c\x85\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7\x81\x42\n";
}

std::string seating_text(int first_seat) {
    // 先手：X（name）vs 後手：Y（name）\n
    return std::string("\x90\xe6\x8e\xe8") + sjis::colon + seat_text(first_seat) + "vs " + "\x8c\xe3\x8e\xe8" +
           sjis::colon + seat_text(1 - first_seat) + "\n";
}

std::string win_text(int seat) { return seat_text(seat) + wins; }

std::string forfeit_text(int seat, const std::string &col, const std::string &row) {
    // X（name）が（col,row）で降参したので Y（name）の勝！\n
    return seat_text(seat) + "\x82\xaa" + sjis::open_paren + col + "," + row + sjis::close_paren +
           "\x82\xc5\x8d\x7e\x8e\x51\x82\xb5\x82\xbd\x82\xcc\x82\xc5 " + seat_text(1 - seat) + wins;
}

std::string column_label_text(int col) {
    if (col >= 0 && col <= 9)  // ０..９: 82 4F..82 58
        return std::string("\x82") + static_cast<char>(0x4f + col);
    // Two ASCII digits fill two bytes, as one full-width digit does, so every label has the same
    // byte length.
    if (col >= 10 && col <= 26)
        return std::to_string(col);
    return sjis::diamond;
}

std::string row_letter_text(int row) {
    // Row 3 gives 82 62, the letter Ｃ.
    if (row >= 1 && row <= 26)  // Ａ..Ｚ: 82 60..82 79
        return std::string("\x82") + static_cast<char>(0x60 + row - 1);
    return sjis::square;
}

std::string forfeit_text(int seat, int col, int row) {
    return forfeit_text(seat, column_label_text(col), row_letter_text(row));
}
