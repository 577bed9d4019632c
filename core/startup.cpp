#include "core/startup.h"

#include <cstdio>
#include <cstring>

#include "console/console_seat.h"
#include "console/glyphs.h"
#include "console/picture.h"
#include "console/terminal.h"
#include "core/board.h"
#include "core/continued_game.h"
#include "console/line_input.h"
#include "core/options.h"
#include "core/review.h"
#include "core/swap_rule.h"
#include "core/turn_loop.h"
#include "falcon/search.h"
#include "players/roster.h"
#include "protocol/engine.h"
#include "protocol/sgf_record.h"

namespace {

// "サイズ（%d～%d）を入力して下さい："
const char size_prompt[] =
    "\x83\x54\x83\x43\x83\x59\x81\x69%d\x81\x60%d\x81\x6a\x82\xf0\x93\xfc\x97\xcd"
    "\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x46";
// "先手：%s（%s）vs 後手：%s（%s）\n"
const char seating_line[] =
    "\x90\xe6\x8e\xe8\x81\x46%s\x81\x69%s\x81\x6avs \x8c\xe3\x8e\xe8\x81\x46%s\x81\x69%s\x81\x6a\n";

// What --help prints: the arguments, the moves, giving up, the exit status
// and the settings of the environment.
const char usage[] =
    // "使い方：hexgame [オプション] [サイズ [先手]]"
    "\x8e\x67\x82\xa2\x95\xfb\x81\x46hexgame [\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93] [\x83\x54\x83\x43\x83\x59 [\x90\xe6\x8e\xe8]]\n"
    // "  サイズ  盤の大きさ、3～26。ないときや範囲外のときは尋ねます。"
    "  \x83\x54\x83\x43\x83\x59  \x94\xd5\x82\xcc\x91\xe5\x82\xab\x82\xb3\x81\x41" "3\x81\x60" "26\x81\x42\x82\xc8\x82\xa2\x82\xc6\x82\xab\x82\xe2\x94\xcd\x88\xcd\x8a\x4f\x82\xcc\x82\xc6\x82\xab\x82\xcd\x90\x71\x82\xcb\x82\xdc\x82\xb7\x81\x42\n"
    // "  先手    1 なら kestrel（☆）が先手、ほかはあなた（○）が先手です。"
    "  \x90\xe6\x8e\xe8    1 \x82\xc8\x82\xe7 kestrel\x81\x69\x81\x99\x81\x6a\x82\xaa\x90\xe6\x8e\xe8\x81\x41\x82\xd9\x82\xa9\x82\xcd\x82\xa0\x82\xc8\x82\xbd\x81\x69\x81\x9b\x81\x6a\x82\xaa\x90\xe6\x8e\xe8\x82\xc5\x82\xb7\x81\x42\n"
    // "手の入力：列の番号と行の英字、例えば 3c または c3（Enter で確定）。"
    "\x8e\xe8\x82\xcc\x93\xfc\x97\xcd\x81\x46\x97\xf1\x82\xcc\x94\xd4\x8d\x86\x82\xc6\x8d\x73\x82\xcc\x89\x70\x8e\x9a\x81\x41\x97\xe1\x82\xa6\x82\xce 3c \x82\xdc\x82\xbd\x82\xcd c3\x81\x69" "Enter \x82\xc5\x8a\x6d\x92\xe8\x81\x6a\x81\x42\n"
    // "降参：負の列と英字（例：-1a）、または入力の終わり（Ctrl-D、Windows では Ctrl-Z）。"
    "\x8d\x7e\x8e\x51\x81\x46\x95\x89\x82\xcc\x97\xf1\x82\xc6\x89\x70\x8e\x9a\x81\x69\x97\xe1\x81\x46-1a\x81\x6a\x81\x41\x82\xdc\x82\xbd\x82\xcd\x93\xfc\x97\xcd\x82\xcc\x8f\x49\x82\xed\x82\xe8\x81\x69" "Ctrl-D\x81\x41Windows \x82\xc5\x82\xcd Ctrl-Z\x81\x6a\x81\x42\n"
    // "終了コード：ゲームの後は勝っても負けても 1。"
    "\x8f\x49\x97\xb9\x83\x52\x81\x5b\x83\x68\x81\x46\x83\x51\x81\x5b\x83\x80\x82\xcc\x8c\xe3\x82\xcd\x8f\x9f\x82\xc1\x82\xc4\x82\xe0\x95\x89\x82\xaf\x82\xc4\x82\xe0 1\x81\x42\n"
    // "オプション（サイズより前に）："
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x81\x69\x83\x54\x83\x43\x83\x59\x82\xe6\x82\xe8\x91\x4f\x82\xc9\x81\x6a\x81\x46\n"
    // "  --opponent=名前  相手のコンピュータ：kestrel（既定）、random、falcon"
    "  --opponent=\x96\xbc\x91\x4f  \x91\x8a\x8e\xe8\x82\xcc\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x81\x46kestrel\x81\x69\x8a\xf9\x92\xe8\x81\x6a\x81\x41random\x81\x41" "falcon\n"
    // "  --level=N       falcon の強さ、1～6（既定 5）。6 は考える時間いっぱいまで読みます"
    "  --level=N       falcon \x82\xcc\x8b\xad\x82\xb3\x81\x41" "1\x81\x60" "6\x81\x69\x8a\xf9\x92\xe8 5\x81\x6a\x81\x42" "6 \x82\xcd\x8d\x6c\x82\xa6\x82\xe9\x8e\x9e\x8a\xd4\x82\xa2\x82\xc1\x82\xcf\x82\xa2\x82\xdc\x82\xc5\x93\xc7\x82\xdd\x82\xdc\x82\xb7\n"
    // "  --think=秒      falcon が一手に使う時間の上限（既定 1 秒、例 0.5）"
    "  --think=\x95\x62      falcon \x82\xaa\x88\xea\x8e\xe8\x82\xc9\x8e\x67\x82\xa4\x8e\x9e\x8a\xd4\x82\xcc\x8f\xe3\x8c\xc0\x81\x69\x8a\xf9\x92\xe8 1 \x95\x62\x81\x41\x97\xe1 0.5\x81\x6a\n"
    // "  --threads=N     レベル 6 の falcon の探索スレッド数（既定はコアの数、最大 4）"
    "  --threads=N     \x83\x8c\x83\x78\x83\x8b 6 \x82\xcc falcon \x82\xcc\x92\x54\x8d\xf5\x83\x58\x83\x8c\x83\x62\x83\x68\x90\x94\x81\x69\x8a\xf9\x92\xe8\x82\xcd\x83\x52\x83\x41\x82\xcc\x90\x94\x81\x41\x8d\xc5\x91\xe5 4\x81\x6a\n"
    // "  --seed=N        乱数の種。同じ種と同じ手なら同じ対局になります"
    "  --seed=N        \x97\x90\x90\x94\x82\xcc\x8e\xed\x81\x42\x93\xaf\x82\xb6\x8e\xed\x82\xc6\x93\xaf\x82\xb6\x8e\xe8\x82\xc8\x82\xe7\x93\xaf\x82\xb6\x91\xce\x8b\xc7\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7\n"
    // "  --color=いつ    石の色：auto（既定、端末のときだけ）、always、never"
    "  --color=\x82\xa2\x82\xc2    \x90\xce\x82\xcc\x90\x46\x81\x46" "auto\x81\x69\x8a\xf9\x92\xe8\x81\x41\x92\x5b\x96\x96\x82\xcc\x82\xc6\x82\xab\x82\xbe\x82\xaf\x81\x6a\x81\x41" "always\x81\x41never\n"
    // "  --htp           エンジンのプロトコルで話す（盤のプログラムから使う）"
    "  --htp           \x83\x47\x83\x93\x83\x57\x83\x93\x82\xcc\x83\x76\x83\x8d\x83\x67\x83\x52\x83\x8b\x82\xc5\x98\x62\x82\xb7\x81\x69\x94\xd5\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xa9\x82\xe7\x8e\x67\x82\xa4\x81\x6a\n"
    // "  --record=ファイル  対局を SGF の棋譜としてファイルに書く"
    "  --record=\x83\x74\x83\x40\x83\x43\x83\x8b  \x91\xce\x8b\xc7\x82\xf0 SGF \x82\xcc\x8a\xfb\x95\x88\x82\xc6\x82\xb5\x82\xc4\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc9\x8f\x91\x82\xad\n"
    // "  --review=ファイル  SGF の棋譜を falcon が一手ずつ検討し、形勢を変えた手を示す"
    "  --review=\x83\x74\x83\x40\x83\x43\x83\x8b  SGF \x82\xcc\x8a\xfb\x95\x88\x82\xf0 falcon \x82\xaa\x88\xea\x8e\xe8\x82\xb8\x82\xc2\x8c\x9f\x93\xa2\x82\xb5\x81\x41\x8c\x60\x90\xa8\x82\xf0\x95\xcf\x82\xa6\x82\xbd\x8e\xe8\x82\xf0\x8e\xa6\x82\xb7\n"
    // "  --continue=ファイル  SGF の棋譜を読み、その最後の局面から対局を続ける"
    "  --continue=\x83\x74\x83\x40\x83\x43\x83\x8b  SGF \x82\xcc\x8a\xfb\x95\x88\x82\xf0\x93\xc7\x82\xdd\x81\x41\x82\xbb\x82\xcc\x8d\xc5\x8c\xe3\x82\xcc\x8b\xc7\x96\xca\x82\xa9\x82\xe7\x91\xce\x8b\xc7\x82\xf0\x91\xb1\x82\xaf\x82\xe9\n"
    // "  --swap          入れ替えの決まり：後手の最初の手で swap と打てば先手の石をもらえる"
    "  --swap          \x93\xfc\x82\xea\x91\xd6\x82\xa6\x82\xcc\x8c\x88\x82\xdc\x82\xe8\x81\x46\x8c\xe3\x8e\xe8\x82\xcc\x8d\xc5\x8f\x89\x82\xcc\x8e\xe8\x82\xc5 swap \x82\xc6\x91\xc5\x82\xc4\x82\xce\x90\xe6\x8e\xe8\x82\xcc\x90\xce\x82\xf0\x82\xe0\x82\xe7\x82\xa6\x82\xe9\n"
    // "  --live-display  --htp で、考えている間の読みを盤のプログラムに見せる"
    "  --live-display  --htp \x82\xc5\x81\x41\x8d\x6c\x82\xa6\x82\xc4\x82\xa2\x82\xe9\x8a\xd4\x82\xcc\x93\xc7\x82\xdd\x82\xf0\x94\xd5\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xc9\x8c\xa9\x82\xb9\x82\xe9\n"
    // "  --network       レベル 6 の falcon がネットワークに導かれた探索で指す（既定、一スレッド）"
    "  --network       \x83\x8c\x83\x78\x83\x8b 6 \x82\xcc falcon \x82\xaa\x83\x6c\x83\x62\x83\x67\x83\x8f\x81\x5b\x83\x4e\x82\xc9\x93\xb1\x82\xa9\x82\xea\x82\xbd\x92\x54\x8d\xf5\x82\xc5\x8e\x77\x82\xb7\x81\x69\x8a\xf9\x92\xe8\x81\x41\x88\xea\x83\x58\x83\x8c\x83\x62\x83\x68\x81\x6a\n"
    // "  --no-network    レベル 6 の falcon がネットワークなしの木の探索で指す（--threads のスレッド）"
    "  --no-network    \x83\x8c\x83\x78\x83\x8b 6 \x82\xcc falcon \x82\xaa\x83\x6c\x83\x62\x83\x67\x83\x8f\x81\x5b\x83\x4e\x82\xc8\x82\xb5\x82\xcc\x96\xd8\x82\xcc\x92\x54\x8d\xf5\x82\xc5\x8e\x77\x82\xb7\x81\x69--threads \x82\xcc\x83\x58\x83\x8c\x83\x62\x83\x68\x81\x6a\n"
    // "  --network-visits=N  --network の探索を一手 N 回の訪問にする（時間でなく、同じ手になる）"
    "  --network-visits=N  --network \x82\xcc\x92\x54\x8d\xf5\x82\xf0\x88\xea\x8e\xe8 N \x89\xf1\x82\xcc\x96\x4b\x96\xe2\x82\xc9\x82\xb7\x82\xe9\x81\x69\x8e\x9e\x8a\xd4\x82\xc5\x82\xc8\x82\xad\x81\x41\x93\xaf\x82\xb6\x8e\xe8\x82\xc9\x82\xc8\x82\xe9\x81\x6a\n"
    // "  --assist        手を戻す 待った（undo）、ヒント（hint）、コンピュータの手を文字で"
    "  --assist        \x8e\xe8\x82\xf0\x96\xdf\x82\xb7 \x91\xd2\x82\xc1\x82\xbd\x81\x69undo\x81\x6a\x81\x41\x83\x71\x83\x93\x83\x67\x81\x69hint\x81\x6a\x81\x41\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x82\xcc\x8e\xe8\x82\xf0\x95\xb6\x8e\x9a\x82\xc5\n"
    // "  --hint-level=N  ヒントの falcon の強さ、1～6（既定 6）"
    "  --hint-level=N  \x83\x71\x83\x93\x83\x67\x82\xcc falcon \x82\xcc\x8b\xad\x82\xb3\x81\x41" "1\x81\x60" "6\x81\x69\x8a\xf9\x92\xe8 6\x81\x6a\n"
    // "  --hint-think=秒 ヒントに使う時間の上限（既定 1 秒）"
    "  --hint-think=\x95\x62 \x83\x71\x83\x93\x83\x67\x82\xc9\x8e\x67\x82\xa4\x8e\x9e\x8a\xd4\x82\xcc\x8f\xe3\x8c\xc0\x81\x69\x8a\xf9\x92\xe8 1 \x95\x62\x81\x6a\n"
    // "  --help          この説明を出す"
    "  --help          \x82\xb1\x82\xcc\x90\xe0\x96\xbe\x82\xf0\x8f\x6f\x82\xb7\n"
    // "  --version       版を出す"
    "  --version       \x94\xc5\x82\xf0\x8f\x6f\x82\xb7\n"
    // "環境変数（端末に出すときだけ効きます）："
    "\x8a\xc2\x8b\xab\x95\xcf\x90\x94\x81\x69\x92\x5b\x96\x96\x82\xc9\x8f\x6f\x82\xb7\x82\xc6\x82\xab\x82\xbe\x82\xaf\x8c\xf8\x82\xab\x82\xdc\x82\xb7\x81\x6a\x81\x46\n"
    // "  HEXGAME_AMBIGUOUS_WIDTH=1 か 2  ○☆●★ を端末が何桁で表示するか（既定は端末に尋ねる。答えない端末では 2 秒待つ）"
    "  HEXGAME_AMBIGUOUS_WIDTH=1 \x82\xa9 2  \x81\x9b\x81\x99\x81\x9c\x81\x9a \x82\xf0\x92\x5b\x96\x96\x82\xaa\x89\xbd\x8c\x85\x82\xc5\x95\x5c\x8e\xa6\x82\xb7\x82\xe9\x82\xa9\x81\x69\x8a\xf9\x92\xe8\x82\xcd\x92\x5b\x96\x96\x82\xc9\x90\x71\x82\xcb\x82\xe9\x81\x42\x93\x9a\x82\xa6\x82\xc8\x82\xa2\x92\x5b\x96\x96\x82\xc5\x82\xcd 2 \x95\x62\x91\xd2\x82\xc2\x81\x6a\n"
    // "  HEXGAME_RAW_SJIS=1              端末にも Shift_JIS のバイトをそのまま出す"
    "  HEXGAME_RAW_SJIS=1              \x92\x5b\x96\x96\x82\xc9\x82\xe0 Shift_JIS \x82\xcc\x83\x6f\x83\x43\x83\x67\x82\xf0\x82\xbb\x82\xcc\x82\xdc\x82\xdc\x8f\x6f\x82\xb7\n"
    // "  NO_COLOR=1                      石に色を付けない（--color=always のときを除く）"
    "  NO_COLOR=1                      \x90\xce\x82\xc9\x90\x46\x82\xf0\x95\x74\x82\xaf\x82\xc8\x82\xa2\x81\x69--color=always \x82\xcc\x82\xc6\x82\xab\x82\xf0\x8f\x9c\x82\xad\x81\x6a\n";
// What an option that cannot be taken brings on standard error, before the
// usage.
// "hexgame: そのようなオプションはありません：%.120s\n"
const char unknown_option[] =
    "hexgame: \x82\xbb\x82\xcc\x82\xe6\x82\xa4\x82\xc8\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x46%.120s\n";
// "hexgame: オプションの値が使えません：%.120s\n"
const char bad_option_value[] =
    "hexgame: \x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xcc\x92\x6c\x82\xaa\x8e\x67\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81\x46%.120s\n";
// An option that takes a value, named without it (the value after a space),
// with the option's name twice.
// "hexgame: %.60s には値が要ります。%.60s=値 のように = でつないで書きます\n"
const char option_needs_value[] =
    "hexgame: %.60s \x82\xc9\x82\xcd\x92l\x82\xaa\x97v\x82\xe8\x82\xdc\x82\xb7\x81\x42%.60s=\x92l \x82\xcc\x82\xe6\x82\xa4\x82\xc9 = \x82\xc5\x82\xc2\x82\xc8\x82\xa2\x82\xc5\x8f\x91\x82\xab\x82\xdc\x82\xb7\n";
// When falcon may play and the system refuses its search's memory.
// "hexgame: 探索に使うメモリを確保できません\n"
const char no_search_memory[] =
    "hexgame: \x92T\x8d\xf5\x82\xc9\x8eg\x82\xa4\x83\x81\x83\x82\x83\x8a\x82\xf0\x8am\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\n";
// A record file that cannot be created before the game, or written after it.
// "hexgame: 記録のファイルを作れません：%.200s\n"
const char record_not_created[] =
    "hexgame: \x8b\x4c\x98\x5e\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x82\xea\x82\xdc\x82\xb9\x82\xf1\x81\x46%.200s\n";
// "hexgame: 記録のファイルを書けません：%.200s\n"
const char record_not_written[] =
    "hexgame: \x8b\x4c\x98\x5e\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8f\x91\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x46%.200s\n";
// "hexgame: 記録先が普通のファイルではありません：%.200s\n"
const char record_not_regular[] =
    "hexgame: \x8b\x4c\x98\x5e\x90\xe6\x82\xaa\x95\x81\x92\xca\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b"
    "\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x46%.200s\n";
// Standard output that could not be written, said at the end.
// "hexgame: 標準出力に書けません\n"
const char output_not_written[] =
    "hexgame: \x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xaf\x82\xdc\x82\xb9\x82\xf1\n";
// "hexgame: --record は --htp と一緒には使えません\n"
const char record_with_htp[] =
    "hexgame: --record \x82\xcd --htp \x82\xc6\x88\xea\x8f\x8f\x82\xc9\x82\xcd\x8e\x67\x82\xa6\x82\xdc\x82\xb9\x82\xf1\n";
// "hexgame: --review は --htp、--record と一緒には使えません\n"
const char review_with_game[] =
    "hexgame: --review \x82\xcd --htp\x81\x41--record \x82\xc6\x88\xea\x8f\x8f\x82\xc9\x82\xcd\x8e\x67\x82\xa6\x82\xdc\x82\xb9\x82\xf1\n";
// "hexgame: --continue は --htp と一緒には使えません\n"
const char continue_with_htp[] =
    "hexgame: --continue \x82\xcd --htp \x82\xc6\x88\xea\x8f\x8f\x82\xc9\x82\xcd\x8e\x67\x82\xa6\x82\xdc\x82\xb9\x82\xf1\n";
// "棋譜の %d 手から続けます。\n"
const char continued_line[] =
    "\x8a\xfb\x95\x88\x82\xcc %d \x8e\xe8\x82\xa9\x82\xe7\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x81\x42\n";
// The narrow-terminal notice, with the terminal's columns and the widest line's.
const char narrow_terminal[] =
    // "端末の幅は %d 桁ですが、この盤には %d 桁が必要です。"
    "\x92\x5b\x96\x96\x82\xcc\x95\x9d\x82\xcd %d \x8c\x85\x82\xc5\x82\xb7\x82\xaa\x81\x41\x82\xb1\x82\xcc\x94\xd5\x82\xc9\x82\xcd %d \x8c\x85\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7\x81\x42\n";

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
        const int typed_ahead = typed_line_waiting();  // echoed before the prompt
        out_format(size_prompt, MIN_SIZE, MAX_SIZE);
        char answer[LINE_BUFFER];
        if (!read_line(answer, sizeof answer)) {
            out_char('\n');  // leave the terminal at the start of a line
            return 0;
        }
        if (typed_ahead)
            out_char('\n');
        if (scan_int(answer, &size))
            board_size = size;
    } while (!size_in_range(board_size));
    return 1;
}

// Says on standard error which option cannot be taken, then how to use the
// program.
void refuse_option(const char *message) {
    char notice[sizeof unknown_option + sizeof bad_option_value + sizeof option_needs_value + 160];
    std::snprintf(notice, sizeof notice, message, option_error, option_error);
    out_notice(notice);
    out_notice(usage);
}

// Says on standard error that the record file cannot be made or written.
void report_record(const char *message) {
    char notice[sizeof record_not_regular + 208];
    std::snprintf(notice, sizeof notice, message, option_record);
    out_notice(notice);
}

// start_game but for the check of standard output at the end.
int play_or_answer(int argc, char **argv);

}  // namespace

void warn_if_narrow(int columns, int needed) {
    if (columns <= 0 || columns >= needed)
        return;
    char notice[sizeof narrow_terminal + 24];  // room for two numbers of 11 bytes each
    std::snprintf(notice, sizeof notice, narrow_terminal, columns, needed);
    out_notice(notice);
}

int widest_game_line(int size) {
    int widest = picture_width(size);
    char seating[sizeof seating_line + 4 * SEAT_NAME_SIZE + 8];
    const int seating_columns = std::snprintf(seating, sizeof seating, seating_line, glyph_for(1),
                                              seat_names[0], glyph_for(2), seat_names[1]) - 1;
    const int others[] = {seating_columns, move_line_width(size), end_message_width()};
    for (int columns : others)
        widest = columns > widest ? columns : widest;
    return widest;
}

int choose_first_seat(const char *argument) {
    int number = 0;
    return argument != nullptr && scan_int(argument, &number) && number == 1 ? 1 : 0;
}

int start_game(int argc, char **argv) {
    int status = play_or_answer(argc, argv);
    // Output that did not get out is said, and is no success; the game's
    // own status (1) stays.
    if (!out_finish()) {
        out_notice(output_not_written);
        if (status == 0)
            status = 2;
    }
    return status;
}

namespace {

int play_or_answer(int argc, char **argv) {
    int first_argument = 1;
    switch (parse_options(argc, argv, &first_argument)) {
    case OPTIONS_HELP:
        out_text(usage);
        return 0;
    case OPTIONS_VERSION:
        out_text("hexgame " HEXGAME_VERSION "\n");
        return 0;
    case OPTIONS_UNKNOWN:
        refuse_option(unknown_option);
        return 2;
    case OPTIONS_BAD_VALUE:
        refuse_option(bad_option_value);
        return 2;
    case OPTIONS_NEEDS_VALUE:
        refuse_option(option_needs_value);
        return 2;
    default:
        break;
    }
    // A session of many games has no one record to write: refused, not
    // silently ignored.
    if (option_htp && option_record != nullptr) {
        out_notice(record_with_htp);
        return 2;
    }
    // A review plays no game: it neither speaks the protocol nor records.
    if (option_review != nullptr && (option_htp || option_record != nullptr)) {
        out_notice(review_with_game);
        return 2;
    }
    if (option_htp && option_continue != nullptr) {
        out_notice(continue_with_htp);
        return 2;
    }
    apply_options();
    // falcon's arena is taken now, when falcon may play (the protocol's
    // analysis uses it whoever answers genmove; --assist's hints are
    // falcon's), or never.
    if ((option_htp || option_assist || std::strcmp(option_opponent, "falcon") == 0) && !search_arena_ready()) {
        out_notice(no_search_memory);
        return 2;
    }
    if (option_review != nullptr)
        return review_record(option_review, option_seed_given ? option_seed : 0,
                             option_network_visits > 0 ? option_network_visits : REVIEW_VISITS);
    if (option_htp)
        return run_engine();
    const char *size_argument = first_argument < argc ? argv[first_argument] : nullptr;
    const char *seat_argument = first_argument + 1 < argc ? argv[first_argument + 1] : nullptr;
    // The record of a game to continue is read whole before anything else;
    // one that cannot be continued is refused, nothing played or written.
    if (option_continue != nullptr && !read_continued_game(option_continue, size_argument))
        return 2;
    // A continued game's falcon, named by its record, takes its arena now
    // too, before anything is written.
    if (option_continue != nullptr && !option_opponent_given && continued_opponent() != nullptr &&
        std::strcmp(continued_opponent()->name, "falcon") == 0 && !search_arena_ready()) {
        out_notice(no_search_memory);
        return 2;
    }
    // The record's file is made before anything is played, or not at all;
    // a name that is no regular file is refused, never replaced.
    if (option_record != nullptr) {
        const int opened = open_record(option_record);
        if (opened != RECORD_OPEN) {
            report_record(opened == RECORD_NOT_REGULAR ? record_not_regular : record_not_created);
            return 2;
        }
    }
    // The computer seat: the lane walk unless another player was asked for,
    // or the continued record names one of ours for the stars.
    const computer_player *opponent = find_computer_player(option_opponent);
    if (option_continue != nullptr && !option_opponent_given && continued_opponent() != nullptr)
        opponent = continued_opponent();
    seat_names[1] = opponent->name;
    seat_moves[1] = opponent->move;
    seat_players[1] = opponent;
    int first = 0;
    int to_move = 0;
    if (option_continue != nullptr) {
        // The record says the size, who moved first and who moves now.
        to_move = lay_continued_game(&first);
    } else {
        if (!settle_size(size_argument)) {
            drop_record();  // no game, no record
            return 1;
        }
        setup_board(board_size, board);
        first = choose_first_seat(seat_argument);
        to_move = first;
    }
    warn_if_narrow(terminal_columns(), widest_game_line(board_size));
    int second = 1 - first;
    if (option_record != nullptr)
        watch_record(seat_names[1], seat_names[0], seat_sides[first]);
    out_format(seating_line, glyph_for(seat_sides[first]), seat_names[first],
                glyph_for(seat_sides[second]), seat_names[second]);
    if (option_continue != nullptr)
        out_format(continued_line, continued_moves());
    int status = option_continue != nullptr ? continue_game(to_move) : play_game(first);
    if (option_record != nullptr && !finish_record(seat_names[1], seat_names[0], seat_sides[first])) {
        report_record(record_not_written);
        status = 2;
    }
    return status;
}

}  // namespace
