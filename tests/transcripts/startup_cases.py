#!/usr/bin/env python3
"""Writes the start-up transcript cases (tests/transcripts/startup_*/).

Each case's expected output is composed here from the texts and the picture's
layout rules, and encoded as Shift_JIS (code page 932). Nothing is taken from
the program's own output. Run it from anywhere; it rewrites the startup_*
directories next to this file and prints their names (the build finds every
case folder by itself). With --check it rewrites nothing and reports every
file that differs from what it would write and every stray folder or file;
CI runs that (tests/support/case_folders.py).

Every game here ends with the end of the input at a move prompt of the console
seat, which then ends the prompt's line and gives up: the final picture and the
forfeit message follow.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no cache left in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import case_folders  # noqa: E402  (tests/support, found through the line above)

FULL_SPACE = "\u3000"
DOT, CIRCLE, STAR, BLACK_CIRCLE, BLACK_STAR = "・", "○", "☆", "●", "★"
SQUARE, DIAMOND = "■", "◆"
WIDE_DIGITS = "０１２３４５６７８９"
WIDE_CAPITALS = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"

CELL_GLYPHS = {0: DOT, 1: CIRCLE, 2: STAR, 3: BLACK_CIRCLE, 4: BLACK_STAR}

SIZE_PROMPT = "サイズ（3～26）を入力して下さい："
MOVE_PROMPT = CIRCLE + " の番です。座標入力して下さい（例：1a ）："
HUMAN_FIRST = "先手：○（human）vs 後手：☆（kestrel）\n"
KESTREL_FIRST = "先手：☆（kestrel）vs 後手：○（human）\n"


# What --help prints.
USAGE = (
    "使い方：hexgame [オプション] [サイズ [先手]]\n"
    "  サイズ  盤の大きさ、3～26。ないときや範囲外のときは尋ねます。\n"
    "  先手    1 なら kestrel（☆）が先手、ほかはあなた（○）が先手です。\n"
    "手の入力：列の番号と行の英字、例えば 3c または c3（Enter で確定）。\n"
    "降参：負の列と英字（例：-1a）、または入力の終わり（Ctrl-D、Windows では Ctrl-Z）。\n"
    "終了コード：ゲームの後は勝っても負けても 1。\n"
    "オプション（サイズより前に）：\n"
    "  --opponent=名前  相手のコンピュータ：kestrel（既定）、random、falcon\n"
    "  --level=N       falcon の強さ、1～6（既定 5）。6 は考える時間いっぱいまで読みます\n"
    "  --think=秒      falcon が一手に使う時間の上限（既定 1 秒、例 0.5）\n"
    "  --threads=N     レベル 6 の falcon の探索スレッド数（既定はコアの数、最大 4）\n"
    "  --seed=N        乱数の種。同じ種と同じ手なら同じ対局になります\n"
    "  --color=いつ    石の色：auto（既定、端末のときだけ）、always、never\n"
    "  --htp           エンジンのプロトコルで話す（盤のプログラムから使う）\n"
    "  --record=ファイル  対局を SGF の棋譜としてファイルに書く\n"
    "  --review=ファイル  SGF の棋譜を falcon が一手ずつ検討し、形勢を変えた手を示す\n"
    "  --continue=ファイル  SGF の棋譜を読み、その最後の局面から対局を続ける\n"
    "  --swap          入れ替えの決まり：後手の最初の手で swap と打てば先手の石をもらえる\n"
    "  --live-display  --htp で、考えている間の読みを盤のプログラムに見せる\n"
    "  --network       レベル 6 の falcon がネットワークに導かれた探索で指す（既定、一スレッド）\n"
    "  --no-network    レベル 6 の falcon がネットワークなしの木の探索で指す（--threads のスレッド）\n"
    "  --network-visits=N  --network の探索を一手 N 回の訪問にする（時間でなく、同じ手になる）\n"
    "  --assist        手を戻す 待った（undo）、ヒント（hint）、コンピュータの手を文字で\n"
    "  --hint-level=N  ヒントの falcon の強さ、1～6（既定 6）\n"
    "  --hint-think=秒 ヒントに使う時間の上限（既定 1 秒）\n"
    "  --help          この説明を出す\n"
    "  --version       版を出す\n"
    "環境変数（端末に出すときだけ効きます）：\n"
    "  HEXGAME_AMBIGUOUS_WIDTH=1 か 2  ○☆●★ を端末が何桁で表示するか（既定は端末に尋ねる。答えない端末では 2 秒待つ）\n"
    "  HEXGAME_RAW_SJIS=1              端末にも Shift_JIS のバイトをそのまま出す\n"
    "  NO_COLOR=1                      石に色を付けない（--color=always のときを除く）\n"
)


# What standard error gets for an option the program refuses.
def unknown_option(argument):
    return f"hexgame: そのようなオプションはありません：{argument}\n" + USAGE


def needs_value(argument):
    return f"hexgame: {argument} には値が要ります。{argument}=値 のように = でつないで書きます\n" + USAGE


def bad_value(argument):
    return f"hexgame: オプションの値が使えません：{argument}\n" + USAGE


def forfeit(column, row):
    return f"○（human）が（{column},{row}）で降参したので ☆（kestrel）の勝！\n"


def label(c):
    if 0 <= c <= 9:
        return WIDE_DIGITS[c]
    if 10 <= c <= 26:
        return f"{c:02d}"
    return DIAMOND


def row_letter(r):
    return WIDE_CAPITALS[r - 1] if 1 <= r <= 26 else SQUARE


def picture(n, stones=None):
    """The board of size n; stones maps (row, column) to a cell code."""
    stones = stones or {}
    labels = "".join(label(c) for c in range(1, n + 1))
    lines = [" " * n + FULL_SPACE * 2 + " " + labels,
             " " * n + FULL_SPACE * 2 + STAR * n]
    for r in range(1, n + 1):
        cells = "".join(CELL_GLYPHS[stones.get((r, c), 0)] for c in range(1, n + 1))
        lines.append(" " * (n - r) + row_letter(r) + CIRCLE + cells + CIRCLE + row_letter(r))
    lines.append(FULL_SPACE + " " + STAR * n)
    lines.append(FULL_SPACE + labels)
    return "".join(line + "\n" for line in lines)


def human_first_game(n):
    """The console seat moves first and finds the input ended: nothing was
    placed, so the forfeit names column ０ and row ■."""
    return HUMAN_FIRST + picture(n) + MOVE_PROMPT + "\n" + picture(n) + forfeit("０", SQUARE)


def kestrel_first_game(n):
    """The lane walk moves first on the empty board and opens at column 1,
    row Ａ, which is shown highlighted; then the console seat finds the input
    ended."""
    board = picture(n, {(1, 1): 4})
    return KESTREL_FIRST + board + MOVE_PROMPT + "\n" + board + forfeit("１", "Ａ")


# --color=always: each stone wrapped in its side's colour, the highlighted
# ones bold and in reverse video, and nothing else changed.
STONE_COLOURS = {CIRCLE: "94", BLACK_CIRCLE: "1;7;94", STAR: "91", BLACK_STAR: "1;7;91"}


def coloured(text):
    return "".join("\x1b[%sm%s\x1b[0m" % (STONE_COLOURS[ch], ch) if ch in STONE_COLOURS else ch
                   for ch in text)


def prompts(times):
    return SIZE_PROMPT * times


def encode(text):
    return text.encode("cp932")


def check_encoding():
    # Byte pairs the console relies on, written out by hand.
    assert encode("～") == b"\x81\x60"
    assert encode(FULL_SPACE) == b"\x81\x40"
    assert encode(DOT + CIRCLE + STAR + BLACK_CIRCLE + BLACK_STAR) == \
        b"\x81\x45\x81\x9b\x81\x99\x81\x9c\x81\x9a"
    assert encode(SQUARE + DIAMOND) == b"\x81\xa1\x81\x9f"
    assert encode("０９ＡＺ") == b"\x82\x4f\x82\x58\x82\x60\x82\x79"
    # The picture's size-3 worked example is 96 bytes.
    example = picture(3, {(1, 2): 1, (3, 1): 1, (2, 1): 2, (2, 3): 4})
    assert len(encode(example)) == 96
    lengths = [len(encode(line)) + 1 for line in example.split("\n")[:-1]]
    assert lengths == [15, 14, 17, 16, 15, 10, 9], lengths


# name: (arguments or None, input bytes, expected text[, exit status[,
# expected standard error]])
CASES = {
    # --help as the first argument prints and plays nothing. (--version
    # prints the build's version: tests/version_test.cpp.)
    "startup_option_help": (["--help"], b"", USAGE, 0),
    "startup_option_help_then_size": (["--help", "5"], b"-1a\n", USAGE, 0),
    # Colour through a pipe only when asked for; the picture's bytes between.
    "startup_option_color_always": (["--color=always", "3", "1"], b"", coloured(kestrel_first_game(3))),
    "startup_option_color_never": (["--color=never", "3", "1"], b"", kestrel_first_game(3)),
    # Any other argument keeps its meaning: a size that is no number, a seat.
    "startup_option_help_as_seat": (["5", "--help"], b"", human_first_game(5)),
    # An option that does not exist, or a value an option cannot take, is
    # refused on standard error with the usage: nothing on standard output.
    "startup_option_unknown": (["--helpx"], b"3\n", "", 2, unknown_option("--helpx")),
    "startup_option_bad_value": (["--seed=-1", "5"], b"", "", 2, bad_value("--seed=-1")),
    # An option that takes a value, its value after a space: said so.
    "startup_option_value_after_space": (["--level", "3", "5"], b"", "", 2, needs_value("--level")),
    "startup_option_unknown_after_option": (["--seed=3", "--htpx", "5"], b"", "", 2,
                                            unknown_option("--htpx")),
    # A record file that cannot be created is refused before the game, and
    # nothing is played. With a file that can be, standard output is the
    # game's own (the record is checked in tests/protocol/records).
    "startup_option_record_cannot_create": (
        ["--record=/no-such-folder-of-hexgame/game.sgf", "5"], b"1a\n", "", 2,
        "hexgame: 記録のファイルを作れません：/no-such-folder-of-hexgame/game.sgf\n"),
    # The engine plays many games in a session: a record is refused with it,
    # in either order, and nothing is answered or written.
    "startup_option_record_with_htp": (
        ["--htp", "--record=hexgame-never-written.sgf"], b"name\n", "", 2,
        "hexgame: --record は --htp と一緒には使えません\n"),
    # A review plays no game: neither a protocol session nor a record with it.
    "startup_option_review_with_htp": (
        ["--review=hexgame-never-read.sgf", "--htp"], b"name\n", "", 2,
        "hexgame: --review は --htp、--record と一緒には使えません\n"),
    "startup_option_review_with_record": (
        ["--record=hexgame-never-written.sgf", "--review=hexgame-never-read.sgf"], b"", "", 2,
        "hexgame: --review は --htp、--record と一緒には使えません\n"),
    "startup_option_review_empty": (
        ["--review="], b"", "", 2, bad_value("--review=")),
    "startup_option_htp_after_record": (
        ["--record=hexgame-never-written.sgf", "--htp"], b"name\n", "", 2,
        "hexgame: --record は --htp と一緒には使えません\n"),
    # Options end at the size, or after a lone "--"; what follows keeps its
    # meaning.
    "startup_option_then_size": (["--opponent=kestrel", "5", "1"], b"", kestrel_first_game(5)),
    "startup_option_end_marker": (["--", "--help"], b"4\n", prompts(1) + human_first_game(4)),
    "startup_option_short_h": (["-h"], b"\n", prompts(1) + human_first_game(10)),
    # The size prompt.
    "startup_no_args_empty_answer": (None, b"\n", prompts(1) + human_first_game(10)),
    "startup_answers_2_empty_26": (None, b"2\n\n26\n", prompts(3) + human_first_game(26)),
    "startup_answers_27_then_26": (None, b"27\n26\n", prompts(2) + human_first_game(26)),
    "startup_answer_12abc": (None, b"12abc\n", prompts(1) + human_first_game(12)),
    "startup_answers_with_signs": (None, b"-3\n0\n +7\n", prompts(3) + human_first_game(7)),
    "startup_answer_without_newline": (None, b"7", prompts(1) + human_first_game(7)),
    # 4294967301 and -4294967291 would wrap to 5; clamped they stay out of
    # range, and so does the stored size when an empty answer follows.
    "startup_answers_beyond_32_bits": (None, b"4294967301\n-4294967291\n\n3\n",
                                       prompts(4) + human_first_game(3)),
    # The size argument.
    "startup_arg_5x": (["5x"], b"", human_first_game(5)),
    "startup_arg_x5": (["x5"], b"\n", prompts(1) + human_first_game(10)),
    "startup_arg_empty": ([""], b"3\n", prompts(1) + human_first_game(3)),
    "startup_arg_27_empty_then_valid": (["27"], b"\n4\n", prompts(2) + human_first_game(4)),
    "startup_arg_2_empty_then_valid": (["2"], b"\n9\n", prompts(2) + human_first_game(9)),
    "startup_arg_4294967301": (["4294967301"], b"\n6\n", prompts(2) + human_first_game(6)),
    # The seat argument.
    "startup_seat_1": (["5", "1"], b"", kestrel_first_game(5)),
    "startup_seat_blank_1": (["4", " 1"], b"", kestrel_first_game(4)),
    "startup_seat_01": (["3", "01"], b"", kestrel_first_game(3)),
    "startup_seat_plus_1": (["6", "+1"], b"", kestrel_first_game(6)),
    "startup_seat_1x": (["11", "1x"], b"", kestrel_first_game(11)),
    "startup_seat_yes": (["5", "yes"], b"", human_first_game(5)),
    "startup_seat_minus_1": (["3", "-1"], b"", human_first_game(3)),
    "startup_seat_0": (["4", "0"], b"", human_first_game(4)),
    "startup_seat_4294967297": (["5", "4294967297"], b"", human_first_game(5)),
    "startup_seat_after_prompt": (["", "1"], b"3\n", prompts(1) + kestrel_first_game(3)),
    "startup_seat_extra_args_ignored": (["5", "1", "2", "junk"], b"", kestrel_first_game(5)),
    # End of input while the size prompt waits: a newline, no board.
    "startup_eof_at_prompt": (None, b"", prompts(1) + "\n"),
    "startup_eof_after_bad_answer": (None, b"2\n", prompts(2) + "\n"),
    "startup_eof_after_bad_arg": (["27"], b"", prompts(1) + "\n"),
    # Long answers: a read takes at most 99 bytes of a line.
    # 98 letters and the newline fit in one read.
    "startup_answer_99_bytes": (["27"], b"x" * 98 + b"\n5\n", prompts(2) + human_first_game(5)),
    # 99 letters fill a read; the newline left behind is an empty answer.
    "startup_answer_100_bytes": (["27"], b"x" * 99 + b"\n5\n", prompts(3) + human_first_game(5)),
    # 150 bytes: 99 blanks hold no number; the rest, 49 blanks and 5, answers
    # the prompt that comes back.
    "startup_long_answer_rest_answers_prompt": (["27"], b" " * 148 + b"5\n",
                                                prompts(2) + human_first_game(5)),
    # The same line without an argument: the first 99 bytes leave size 10, and
    # the rest is the console seat's first line, 5 alone, which is no move.
    "startup_long_answer_rest_goes_to_seat": (
        None, b" " * 148 + b"5\n",
        prompts(1) + HUMAN_FIRST + picture(10) + MOVE_PROMPT + picture(10) + MOVE_PROMPT
        + "\n" + picture(10) + forfeit("０", SQUARE)),
    # A zero byte ends the answer's text: no number, so the prompt comes back.
    "startup_answer_nul_byte": (["27"], b"\x007\n4\n", prompts(2) + human_first_game(4)),
}


def files_of(args, stdin, expected, *rest):
    """The files of one case folder, by name."""
    files = {"input": stdin, "expected": encode(expected)}
    if args is not None:
        files["args"] = b"".join(arg.encode("ascii") + b"\n" for arg in args)
    if rest:
        files["status"] = f"{rest[0]}\n".encode("ascii")
    if len(rest) > 1:
        files["expected_stderr"] = encode(rest[1])
    return files


def main():
    check_encoding()
    return case_folders.run(HERE, lambda name: name.startswith("startup_"),
                            {name: files_of(*case) for name, case in CASES.items()})


if __name__ == "__main__":
    sys.exit(main())
