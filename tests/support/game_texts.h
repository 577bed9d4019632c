// The game's texts as the tests expect them, composed once from their
// Shift_JIS (code page 932) bytes, each with its text beside it. Written out
// here, not taken from the game's code, so that the game is checked against
// them.
#ifndef HEXGAME_TESTS_GAME_TEXTS_H
#define HEXGAME_TESTS_GAME_TEXTS_H

#include <string>

// The characters' bytes as constants, safe to use in other files' static
// initialisers.
namespace sjis {
inline constexpr char wide_space[] = "\x81\x40";    // 　
inline constexpr char empty_cell[] = "\x81\x45";    // ・
inline constexpr char circle[] = "\x81\x9b";        // ○
inline constexpr char star[] = "\x81\x99";          // ☆
inline constexpr char black_circle[] = "\x81\x9c";  // ●
inline constexpr char black_star[] = "\x81\x9a";    // ★
inline constexpr char square[] = "\x81\xa1";        // ■
inline constexpr char diamond[] = "\x81\x9f";       // ◆
inline constexpr char open_paren[] = "\x81\x69";    // （
inline constexpr char close_paren[] = "\x81\x6a";   // ）
inline constexpr char colon[] = "\x81\x46";         // ：
}  // namespace sjis

// "サイズ（3～26）を入力して下さい：", with "～" as 81 60.
std::string size_prompt_text();
// "○ の番です。座標入力して下さい（例：1a ）："
std::string move_prompt_text();
// "そこには打てません！\n"
std::string refusal_text();
// "端末の幅は 84 桁ですが、この盤には 85 桁が必要です。\n"
std::string narrow_notice_text(int columns, int needed);

// The seats: seat 0 is the person ("human", ○, side 1), seat 1 the lane walk
// ("kestrel", ☆, side 2).
// "先手：○（human）vs 後手：☆（kestrel）\n" and the other way round.
std::string seating_text(int first_seat);
// "○（human）の勝！\n"
std::string win_text(int seat);
// "○（human）が（col,row）で降参したので ☆（kestrel）の勝！\n", with the
// column and row as the picture labels them.
std::string forfeit_text(int seat, const std::string &col, const std::string &row);
// The same with the cell's numbers: the column as its label ("０".."９",
// then "10".."26", "◆" otherwise), the row as its letter ("Ａ".."Ｚ", "■"
// otherwise).
std::string forfeit_text(int seat, int col, int row);
std::string column_label_text(int col);
std::string row_letter_text(int row);

#endif
