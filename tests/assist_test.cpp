// The console seat's companions (--assist) through the real program's
// standard streams: the take-back word at the start, during the game, after
// a win and with the swap rule; the hint on sizes 3 and 26; the computer's
// moves in words; the words listed after a line that is not a move; and the
// game without the option unchanged by the words. Then the game continued
// from its record (--continue): recorded again with the same moves, and
// hostile records refused before anything is played.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_texts.h"
#include "tests/support/run_program.h"

namespace {

const char program[] = HEXGAME_PROGRAM;

// The texts, written out here from their Shift_JIS bytes.
// "戻せる手がありません。\n"
const std::string nothing_to_take_back =
    "\x96\xdf\x82\xb9\x82\xe9\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";
// "待った：2 手を戻しました。\n" for 2
std::string taken_back(int moves) {
    return "\x91\xd2\x82\xc1\x82\xbd\x81\x46" + std::to_string(moves) +
           " \x8e\xe8\x82\xf0\x96\xdf\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
}
// "待った（undo）で手を戻す、ヒント（hint）で次の一手の案\n"
const std::string word_list =
    "\x91\xd2\x82\xc1\x82\xbd\x81\x69undo\x81\x6a\x82\xc5\x8e\xe8\x82\xf0\x96\xdf\x82\xb7\x81\x41"
    "\x83\x71\x83\x93\x83\x67\x81\x69hint\x81\x6a\x82\xc5\x8e\x9f\x82\xcc\x88\xea\x8e\xe8\x82\xcc\x88\xc4\n";
// "待った（undo）で戻れます。Enter で終わります："
const std::string after_win_prompt =
    "\x91\xd2\x82\xc1\x82\xbd\x81\x69undo\x81\x6a\x82\xc5\x96\xdf\x82\xea\x82\xdc\x82\xb7\x81\x42"
    "Enter \x82\xc5\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb7\x81\x46";
// "ヒント：falcon なら "
const std::string hint_lead = "\x83\x71\x83\x93\x83\x67\x81\x46" "falcon \x82\xc8\x82\xe7 ";
// " に打ちます。\n"
const std::string hint_tail = " \x82\xc9\x91\xc5\x82\xbf\x82\xdc\x82\xb7\x81\x42\n";
// "待った" and "ヒント" as a Shift_JIS keyboard types them
const std::string take_back_japanese = "\x91\xd2\x82\xc1\x82\xbd";
const std::string hint_japanese = "\x83\x71\x83\x93\x83\x67";
// "（swap と打つと、先手の石を入れ替えて自分の石にできます）\n"
const std::string swap_hint =
    "\x81\x69swap \x82\xc6\x91\xc5\x82\xc2\x82\xc6\x81\x41\x90\xe6\x8e\xe8\x82\xcc\x90\xce\x82\xf0"
    "\x93\xfc\x82\xea\x91\xd6\x82\xa6\x82\xc4\x8e\xa9\x95\xaa\x82\xcc\x90\xce\x82\xc9\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb7\x81\x6a\n";
// "○（human）が入れ替え（swap）を選びました。\n"
const std::string human_swaps =
    "\x81\x9b\x81\x69human\x81\x6a\x82\xaa\x93\xfc\x82\xea\x91\xd6\x82\xa6\x81\x69swap\x81\x6a\x82\xf0\x91\x49"
    "\x82\xd1\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "N 手目：☆（kestrel）は " for move number N
std::string move_lead(int number) {
    return std::to_string(number) + " \x8e\xe8\x96\xda\x81\x46\x81\x99\x81\x69kestrel\x81\x6a\x82\xcd ";
}

program_run play(const std::vector<std::string> &args, const std::string &input) {
    return run_program(program, args, input, 60);
}

// How many times needle stands in text.
int count_of(const std::string &text, const std::string &needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        count++;
    return count;
}

// The playing cells of every picture in the output, in order, each as its
// rows: '.' empty, 'O' and 'X' the stones of sides 1 and 2, 'o' and 'x'
// highlighted, '*' the hint; '?' any other glyph.
std::vector<std::vector<std::string>> pictures(const std::string &output, int n) {
    const std::string edge_row = std::string(sjis::circle);
    std::vector<std::vector<std::string>> found;
    std::vector<std::string> rows;
    std::size_t line_start = 0;
    while (line_start < output.size()) {
        std::size_t line_end = output.find('\n', line_start);
        if (line_end == std::string::npos)
            line_end = output.size();
        const std::string line = output.substr(line_start, line_end - line_start);
        line_start = line_end + 1;
        // A row line: blanks, the row letter, ○, the cells, ○, the letter.
        const std::size_t lead = line.find_first_not_of(' ');
        if (lead == std::string::npos || line.size() != lead + 2 * (n + 4))
            continue;
        if (line.compare(lead + 2, 2, edge_row) != 0 || line.compare(lead + 2 * (n + 2), 2, edge_row) != 0)
            continue;
        std::string row;
        for (int c = 0; c < n; c++) {
            const std::string glyph = line.substr(lead + 4 + 2 * c, 2);
            row += glyph == sjis::empty_cell     ? '.'
                   : glyph == sjis::circle       ? 'O'
                   : glyph == sjis::star         ? 'X'
                   : glyph == sjis::black_circle ? 'o'
                   : glyph == sjis::black_star   ? 'x'
                   : glyph == "\x81\x96"         ? '*'
                                                 : '?';
        }
        rows.push_back(row);
        if (static_cast<int>(rows.size()) == n) {
            found.push_back(rows);
            rows.clear();
        }
    }
    return found;
}

std::string shown(const std::vector<std::string> &rows) {
    std::string text;
    for (const std::string &row : rows)
        text += row + "/";
    return text;
}

TEST(AssistTakeBack, AtTheStartThereIsNothingToTakeBack) {
    struct row {
        const char *what;
        std::vector<std::string> args;
        std::string word;
        const char *board;  // the picture before and after the word
    };
    const row rows[] = {
        {"you first, undo", {"--assist", "3"}, "undo\n", ".../.../.../"},
        {"you first, UNDO", {"--assist", "3"}, "UNDO\r\n", ".../.../.../"},
        {"you first, Shift_JIS", {"--assist", "3"}, take_back_japanese + "\n", ".../.../.../"},
        // kestrel's first stone is not yours: nothing of yours to take back
        {"kestrel first", {"--assist", "3", "1"}, "undo\n", "x../.../.../"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const program_run run = play(r.args, r.word + "-1a\n");
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(count_of(run.output, nothing_to_take_back), 1);
        // Between the second picture and its prompt.
        EXPECT_NE(run.output.find(nothing_to_take_back + move_prompt_text()), std::string::npos);
        const auto seen = pictures(run.output, 3);
        ASSERT_EQ(seen.size(), 3u);  // the first prompt, the one after the word, the final one
        for (const auto &picture : seen)
            EXPECT_EQ(shown(picture), r.board);
        EXPECT_EQ(count_of(run.output, "\x91\xd2\x82\xc1\x82\xbd\x81\x46"), 0) << "nothing was taken back";
    }
}

TEST(AssistTakeBack, TakesBackBothSeatsMovesAsOftenAsThereAreMoves) {
    // 1a, kestrel answers, 3e, kestrel answers, then three take-backs: two
    // moves each time, then nothing left; then 1a again.
    const program_run run = play({"--assist", "5"}, "1a\n3e\nundo\nundo\nundo\n1a\n-1a\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(count_of(run.output, taken_back(2)), 2);
    EXPECT_EQ(count_of(run.output, nothing_to_take_back), 1);
    const auto seen = pictures(run.output, 5);
    // Pictures: empty, after 1a, after 3e, after the 1st undo, after the 2nd,
    // after the 3rd (nothing), after 1a again, the final one.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(shown(seen[3]), shown(seen[1])) << "the first take-back goes back to after 1a";
    EXPECT_EQ(shown(seen[4]), shown(seen[0])) << "the second to the empty board";
    EXPECT_EQ(shown(seen[5]), shown(seen[0]));
    // kestrel's state went back with its stones: it answers 1a as it did.
    EXPECT_EQ(shown(seen[6]), shown(seen[1]));
    // Its answers are said each time, numbered.
    EXPECT_EQ(count_of(run.output, move_lead(2)), 2);
    EXPECT_EQ(count_of(run.output, move_lead(4)), 1);
}

TEST(AssistTakeBack, AfterKestrelWinsTheGameGoesOnFromBeforeYourMove) {
    // On size 3, 1a 1b 1c lets kestrel join its edges with its sixth move.
    const program_run run = play({"--assist", "3"}, "1a\n1b\n1c\nundo\n-1a\n");
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_NE(run.output.find(win_text(1) + after_win_prompt + taken_back(2)), std::string::npos)
        << escaped_bytes(run.output);
    const auto seen = pictures(run.output, 3);
    // The prompts' pictures (empty, after 1a, after 1b), the win's, the one
    // after the take-back and the final one.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(shown(seen[3]), "Ox./Ox./Ox./") << "kestrel's chain down column 2";
    EXPECT_EQ(shown(seen[4]), shown(seen[2])) << "back to the prompt before 1c";
    EXPECT_EQ(seen[5], seen[4]);
    // The game ends as a game given up, not as the win taken back.
    EXPECT_NE(run.output.find(forfeit_text(0, 2, 2)), std::string::npos) << escaped_bytes(run.output);
}

TEST(AssistTakeBack, AfterYourWinOnlyYourMoveGoes) {
    // On size 3, 1c 2c 3c joins your edges.
    const program_run run = play({"--assist", "3"}, "1c\n2c\n3c\n" + take_back_japanese + "\n3c\n\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(count_of(run.output, win_text(0)), 2);
    EXPECT_EQ(count_of(run.output, taken_back(1)), 1);
    const auto seen = pictures(run.output, 3);
    ASSERT_EQ(seen.size(), 6u);  // three prompts, the win, the prompt again, the win again
    EXPECT_EQ(shown(seen[4]), shown(seen[2]));
    EXPECT_EQ(seen[5], seen[3]) << "the same win, played again";
    // The empty line after the second win ends the game: nothing after it.
    const std::string ending = win_text(0) + after_win_prompt;
    EXPECT_EQ(run.output.compare(run.output.size() - ending.size(), ending.size(), ending), 0);
}

TEST(AssistTakeBack, EndingTheInputAfterAWinEndsTheGame) {
    const program_run run = play({"--assist", "3"}, "1a\n1b\n1c\n");
    EXPECT_EQ(run.exit_status, 1);
    const std::string ending = win_text(1) + after_win_prompt + "\n";
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.compare(run.output.size() - ending.size(), ending.size(), ending), 0);
}

TEST(AssistTakeBack, TakesBackYourSwapAndYouMaySwapAgain) {
    // kestrel first on size 3 with the swap rule: swap, kestrel answers, take
    // both back: kestrel's first stone again, and the swap offered again.
    const program_run run = play({"--assist", "--swap", "3", "1"}, "swap\nundo\nswap\n-1a\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(count_of(run.output, human_swaps), 2);
    EXPECT_EQ(count_of(run.output, taken_back(2)), 1);
    EXPECT_EQ(count_of(run.output, swap_hint), 2);
    const auto seen = pictures(run.output, 3);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(shown(seen[0]), "x../.../.../");
    EXPECT_EQ(shown(seen[2]), shown(seen[0])) << "the swap taken back";
    EXPECT_EQ(shown(seen[3]), shown(seen[1])) << "the same swap and answer again";
    // The mirrored stone is yours: 1a's mirror is 3c.
    EXPECT_EQ(seen[1][2][2], 'O');
}

TEST(AssistTakeBack, TheRecordHoldsTheGameAsPlayedAfterTheTakeBacks) {
    const std::string taken = testing::TempDir() + "assist_taken.sgf";
    const std::string direct = testing::TempDir() + "assist_direct.sgf";
    std::remove(taken.c_str());
    std::remove(direct.c_str());
    play({"--assist", "--record=" + taken, "5"}, "1a\n2b\nundo\nundo\n3c\n4d\n-1a\n");
    play({"--record=" + direct, "5"}, "3c\n4d\n-1a\n");
    const std::string a = read_file_bytes(taken);
    const std::string b = read_file_bytes(direct);
    // The same moves and result; only the date may differ.
    const std::size_t a_moves = a.find('\n');
    const std::size_t b_moves = b.find('\n');
    ASSERT_NE(a_moves, std::string::npos);
    ASSERT_NE(b_moves, std::string::npos);
    EXPECT_EQ(a.substr(a_moves), b.substr(b_moves));
    EXPECT_NE(a.find("RE[B+R]"), std::string::npos) << a;
    std::remove(taken.c_str());
    std::remove(direct.c_str());
}

TEST(AssistHint, OnSizeThreeNamesTheOnlyWinningCellAndShowsItOnce) {
    // After 1c and 2c (kestrel on 1a and 1b), only 3c joins your edges at once.
    struct row {
        const char *what;
        std::vector<std::string> args;
        std::string word;
    };
    const row rows[] = {
        {"the default: top level, one second", {"--assist", "3"}, "hint\n"},
        {"level 1, in Shift_JIS", {"--assist", "--hint-level=1", "--hint-think=0.1", "3"}, hint_japanese + "\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const program_run run = play(r.args, "1c\n2c\n" + r.word + "-1a\n");
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_NE(run.output.find(hint_lead + "3c" + hint_tail + move_prompt_text()), std::string::npos)
            << escaped_bytes(run.output);
        const auto seen = pictures(run.output, 3);
        ASSERT_EQ(seen.size(), 5u);
        EXPECT_EQ(shown(seen[3]), "X../x../OO*/") << "the hint in the next picture";
        EXPECT_EQ(shown(seen[4]), "X../x../OO./") << "and in that one only";
    }
}

TEST(AssistHint, OnSizeTwentySixNamesAnEmptyCellShownWhereItIs) {
    const program_run run = play({"--assist", "--hint-think=0.2", "26"}, "13m\nhint\n-1a\n");
    EXPECT_EQ(run.exit_status, 1);
    const std::size_t at = run.output.find(hint_lead);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = run.output.find(hint_tail, at);
    ASSERT_NE(end, std::string::npos);
    const std::string cell = run.output.substr(at + hint_lead.size(), end - at - hint_lead.size());
    int col = 0;
    char letter = 0;
    ASSERT_EQ(std::sscanf(cell.c_str(), "%d%c", &col, &letter), 2) << cell;
    ASSERT_TRUE(col >= 1 && col <= 26 && letter >= 'a' && letter <= 'z') << cell;
    const auto seen = pictures(run.output, 26);
    ASSERT_EQ(seen.size(), 4u);
    std::vector<std::string> expected = seen[1];
    ASSERT_EQ(expected[letter - 'a'][col - 1], '.') << "a hint on an empty cell";
    expected[letter - 'a'][col - 1] = '*';
    EXPECT_EQ(seen[2], expected);
    EXPECT_EQ(seen[3], seen[1]);
}

TEST(AssistWords, ComputerMovesAreSaidWhereTheyStand) {
    const program_run run = play({"--assist", "5", "1"}, "3c\n-1a\n");
    const auto seen = pictures(run.output, 5);
    ASSERT_EQ(seen.size(), 3u);
    for (int number : {1, 3}) {
        SCOPED_TRACE(number);
        const std::size_t at = run.output.find(move_lead(number));
        ASSERT_NE(at, std::string::npos) << escaped_bytes(run.output);
        int col = 0;
        char letter = 0;
        ASSERT_EQ(std::sscanf(run.output.c_str() + at + move_lead(number).size(), "%d%c", &col, &letter), 2);
        const auto &picture = seen[number == 1 ? 0 : 1];
        ASSERT_TRUE(col >= 1 && col <= 5 && letter >= 'a' && letter <= 'e');
        EXPECT_EQ(picture[letter - 'a'][col - 1], 'x') << "the highlighted stone";
    }
    EXPECT_EQ(count_of(run.output, " \x8e\xe8\x96\xda\x81\x46"), 2) << "no line for your moves";
}

TEST(AssistWords, ListedAfterALineThatIsNoMoveOnly) {
    struct row {
        const char *what;
        std::string line;
        int lists;
    };
    const row rows[] = {
        {"a word", "xyz\n", 1},
        {"an empty line", "\n", 1},
        {"a number alone", "1\n", 1},
        {"undo with more", "undo now\n", 1},
        {"a cell taken: the refusal alone", "1a\n1a\n", 0},
        {"a cell off the board", "9a\n", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const program_run run = play({"--assist", "5"}, r.line + "-1a\n");
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(count_of(run.output, word_list), r.lists);
        if (r.lists > 0)  // after the picture, right before the prompt
            EXPECT_NE(run.output.find("\n" + word_list + move_prompt_text()), std::string::npos);
        else
            EXPECT_NE(run.output.find(refusal_text()), std::string::npos);
    }
}

TEST(AssistWords, WithoutTheOptionTheWordsAreLinesLikeAnyOther) {
    const std::string words = "undo\nhint\n" + take_back_japanese + "\n" + hint_japanese + "\n";
    const program_run with_words = play({"5"}, "1a\n" + words + "-1a\n");
    const program_run with_other = play({"5"}, "1a\nzz\nzz\nzz\nzz\n-1a\n");
    EXPECT_EQ(with_words.exit_status, 1);
    EXPECT_EQ(describe_difference(with_other.output, with_words.output), "");
}

// A record file of the test's own, written with these bytes.
std::string record_file(const std::string &name, const std::string &bytes) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The record's moves: everything after its first line (the root, with the
// date).
std::string moves_of(const std::string &record) {
    const std::size_t end = record.find('\n');
    return end == std::string::npos ? std::string() : record.substr(end);
}

// "棋譜の N 手から続けます。\n"
std::string continued_text(int moves) {
    return "\x8a\xfb\x95\x88\x82\xcc " + std::to_string(moves) +
           " \x8e\xe8\x82\xa9\x82\xe7\x91\xb1\x82\xaf\x82\xdc\x82\xb7\x81\x42\n";
}
// "hexgame: 棋譜を読めません："
const std::string not_read_lead = "hexgame: \x8a\xfb\x95\x88\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x46";

TEST(ContinuedGame, RecordedAgainWithTheSameMovesByteForByte) {
    struct row {
        const char *what;
        std::vector<std::string> first_args;  // the game recorded first
        std::string first_input;
        std::vector<std::string> continue_args;
        int moves;
    };
    const row rows[] = {
        {"you first, the input ended", {"5"}, "1a\n3c\n", {}, 4},
        {"kestrel first, you gave up", {"7", "1"}, "4d\n2b\n-1a\n", {}, 5},
        {"with your swap", {"--swap", "3", "1"}, "swap\n", {"--swap"}, 3},
        {"nothing played", {"4"}, "", {}, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const std::string first = testing::TempDir() + "continue_first.sgf";
        const std::string again = testing::TempDir() + "continue_again.sgf";
        std::remove(first.c_str());
        std::remove(again.c_str());
        std::vector<std::string> args = {"--record=" + first};
        args.insert(args.end(), r.first_args.begin(), r.first_args.end());
        ASSERT_EQ(play(args, r.first_input).exit_status, 1);
        const std::string recorded = read_file_bytes(first);
        // Continued and ended at once: the same moves, the same ending.
        args = {"--continue=" + first, "--record=" + again};
        args.insert(args.end(), r.continue_args.begin(), r.continue_args.end());
        const program_run run = play(args, "");
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_NE(run.output.find(continued_text(r.moves)), std::string::npos) << escaped_bytes(run.output);
        EXPECT_EQ(describe_difference(moves_of(recorded), moves_of(read_file_bytes(again))), "");
        // The root the same but for the date: the players, who moved first.
        const std::string root = recorded.substr(0, recorded.find("DT["));
        EXPECT_EQ(read_file_bytes(again).compare(0, root.size(), root), 0);
        std::remove(first.c_str());
        std::remove(again.c_str());
    }
}

TEST(ContinuedGame, GoesOnFromTheLastPositionAndRecordsTheWholeGame) {
    const std::string first = testing::TempDir() + "continue_whole_1.sgf";
    const std::string second = testing::TempDir() + "continue_whole_2.sgf";
    std::remove(first.c_str());
    std::remove(second.c_str());
    ASSERT_EQ(play({"--record=" + first, "5"}, "1a\n3c\n").exit_status, 1);
    const program_run before = play({"5"}, "1a\n3c\n");
    const program_run run = play({"--continue=" + first, "--record=" + second}, "4d\n-1a\n");
    EXPECT_EQ(run.exit_status, 1);
    // The seating line, then the board where the first game stopped.
    EXPECT_EQ(run.output.compare(0, seating_text(0).size(), seating_text(0)), 0);
    const auto then = pictures(before.output, 5);
    const auto now = pictures(run.output, 5);
    ASSERT_EQ(then.size(), 4u);
    ASSERT_GE(now.size(), 2u);
    EXPECT_EQ(now[0], then[2]) << "your prompt after 1a, 3c and kestrel's answers";
    const std::string whole = read_file_bytes(second);
    const std::string old_moves = moves_of(read_file_bytes(first));
    // The first game's moves, then 4d (b4 in the record's cells) and
    // kestrel's answer; the end a resignation now.
    EXPECT_EQ(moves_of(whole).compare(0, old_moves.size() - 2, old_moves, 0, old_moves.size() - 2), 0) << whole;
    EXPECT_NE(whole.find(";W[b4]\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("RE[B+R]"), std::string::npos) << whole;
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(ContinuedGame, HexGuisRecordWithTheComputerToMove) {
    // HexGui's form: SZ[N:N], black first, its own names; black (the stars,
    // the computer's side here) moves third.
    const std::string path = record_file("continue_hexgui.sgf",
                                         "(;FF[4]AP[HexGui:0.9]GM[11]SZ[4:4]PB[Ann]PW[Bo];B[b2];W[c3])");
    const program_run run = play({"--continue=" + path, "--assist", "4"}, "-1a\n");
    EXPECT_EQ(run.exit_status, 1);
    const std::string opening = seating_text(1) + continued_text(2) + move_lead(3);
    EXPECT_EQ(run.output.compare(0, opening.size(), opening), 0) << escaped_bytes(run.output);
    const auto seen = pictures(run.output, 4);
    ASSERT_EQ(seen.size(), 2u);
    // b2 is the game's 3b, c3 its 2c: the Hex programs' columns run the
    // other way.
    EXPECT_EQ(seen[0][1][2], 'X');
    EXPECT_EQ(seen[0][2][1], 'O');
    std::remove(path.c_str());
}

TEST(ContinuedGame, ARecordHexGuiSavedIsRecordedAgainWithItsMoves) {
    // The file HexGui 0.10 saved after six moves on 11 x 11 (its own line
    // break in the middle); black, the computer's side here, is to move.
    const std::string path = record_file("continue_hexgui_saved.sgf",
                                         "(;AP[HexGui:0.10.GIT]FF[4]GM[11]SZ[11];B[d6];W[k1];B[j1];W[b3];B[j2];\n"
                                         "W[k2])\n");
    const std::string again = testing::TempDir() + "continue_hexgui_again.sgf";
    std::remove(again.c_str());
    const program_run run = play({"--continue=" + path, "--record=" + again}, "");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.output.find(continued_text(6)), std::string::npos);
    const std::string six = "\n;B[d6]\n;W[k1]\n;B[j1]\n;W[b3]\n;B[j2]\n;W[k2]\n;B[";
    const std::string recorded = read_file_bytes(again);
    EXPECT_EQ(moves_of(recorded).compare(0, six.size(), six), 0) << recorded;
    std::remove(path.c_str());
    std::remove(again.c_str());
}

TEST(ContinuedGame, HostileRecordsAreRefusedBeforeAnythingIsPlayed) {
    const std::string big(1 << 20, 'x');
    struct row {
        const char *what;
        std::string bytes;
        std::vector<std::string> more_args;
    };
    const row rows[] = {
        {"a size beyond 26", "(;FF[4]GM[11]SZ[27];B[a1])", {}},
        {"not square", "(;FF[4]GM[11]SZ[5:7];B[a1])", {}},
        {"another size than the argument", "(;FF[4]GM[11]SZ[5];B[a1])", {"6"}},
        {"a game of Go", "(;FF[4]GM[1]SZ[19];B[dd];W[pp])", {}},
        {"no game at all", "(;FF[4]SZ[5];B[a1])", {}},
        {"a 1 MB comment", "(;FF[4]GM[11]SZ[5]C[" + big + "];B[a1])", {}},
        {"a 5 KB name", "(;FF[4]GM[11]SZ[5]PB[" + std::string(5000, 'k') + "];B[a1])", {}},
        {"a NUL byte", std::string("(;FF[4]GM[11]SZ[5];B[a1]\0;W[b2])", 31), {}},
        {"a move on an occupied cell", "(;FF[4]GM[11]SZ[5];B[c3];W[c3])", {}},
        {"a move off the board", "(;FF[4]GM[11]SZ[5];B[f1])", {}},
        {"two moves of one side", "(;FF[4]GM[11]SZ[5];B[a1];B[b2])", {}},
        {"a variation", "(;FF[4]GM[11]SZ[5](;B[a1])(;B[b2]))", {}},
        {"stones set up", "(;FF[4]GM[11]SZ[5]AB[a1])", {}},
        {"cut off", "(;FF[4]GM[11]SZ[5];B[a1]", {}},
        {"a number beyond 32 bits", "(;FF[4]GM[11]SZ[4294967301];B[a1])", {}},
        {"a game already won", "(;FF[4]GM[11]SZ[3];B[b1];W[a1];B[b2];W[a2];B[b3])", {}},
        {"empty", "", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = record_file("continue_hostile.sgf", r.bytes);
        const std::string record = testing::TempDir() + "continue_hostile_out.sgf";
        std::remove(record.c_str());
        std::vector<std::string> args = {"--continue=" + path, "--record=" + record};
        args.insert(args.end(), r.more_args.begin(), r.more_args.end());
        const program_run run = run_program(program, args, "1a\n", 60, true);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.output, "") << "nothing played";
        EXPECT_EQ(run.errors.compare(0, not_read_lead.size(), not_read_lead), 0) << escaped_bytes(run.errors);
        EXPECT_NE(run.errors.find(path), std::string::npos) << "the file named";
        std::FILE *made = std::fopen(record.c_str(), "rb");
        EXPECT_EQ(made, nullptr) << "no record written";
        if (made != nullptr)
            std::fclose(made);
        std::FILE *temporary = std::fopen((record + ".tmp").c_str(), "rb");
        EXPECT_EQ(temporary, nullptr) << "nor its temporary file";
        if (temporary != nullptr)
            std::fclose(temporary);
        std::remove(path.c_str());
    }
}

TEST(ContinuedGame, AMissingFileAndTheProtocolAreRefused) {
    const program_run missing =
        run_program(program, {"--continue=" + testing::TempDir() + "no_such_record.sgf"}, "", 60, true);
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(missing.errors.compare(0, not_read_lead.size(), not_read_lead), 0);
    const std::string path = record_file("continue_htp.sgf", "(;FF[4]GM[11]SZ[5];B[a1])");
    const program_run htp = run_program(program, {"--htp", "--continue=" + path}, "name\n", 60, true);
    EXPECT_EQ(htp.exit_status, 2);
    EXPECT_EQ(htp.output, "");
    EXPECT_NE(htp.errors.find("--continue"), std::string::npos);
    std::remove(path.c_str());
}

TEST(ContinuedGame, TakeBackReachesIntoTheRecordedMoves) {
    const std::string path = record_file("continue_take_back.sgf", "(;FF[4]GM[11]SZ[5]PL[W];W[e1];B[d1])");
    const program_run run = play({"--continue=" + path, "--assist"}, "undo\nundo\n-1a\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(count_of(run.output, taken_back(2)), 1);
    EXPECT_EQ(count_of(run.output, nothing_to_take_back), 1);
    const auto seen = pictures(run.output, 5);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(shown(seen[1]), "...../...../...../...../...../");
}

TEST(ContinuedGame, TheRecordNamesTheComputerUnlessTheOptionDoes) {
    const std::string path = record_file("continue_players.sgf", "(;FF[4]GM[11]SZ[4]PB[random]PW[human];B[b2])");
    // "先手：☆（random）vs 後手：○（human）\n"
    const std::string random_first =
        "\x90\xe6\x8e\xe8\x81\x46\x81\x99\x81\x69random\x81\x6avs \x8c\xe3\x8e\xe8\x81\x46\x81\x9b\x81\x69human\x81\x6a\n";
    const program_run named = play({"--continue=" + path}, "-1a\n");
    EXPECT_EQ(named.output.compare(0, random_first.size(), random_first), 0) << escaped_bytes(named.output);
    const program_run chosen = play({"--continue=" + path, "--opponent=kestrel"}, "-1a\n");
    EXPECT_EQ(chosen.output.compare(0, seating_text(1).size(), seating_text(1)), 0) << escaped_bytes(chosen.output);
    std::remove(path.c_str());
}

}  // namespace
