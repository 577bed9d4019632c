#include "core/review.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/glyphs.h"
#include "console/picture.h"
#include "console/terminal.h"
#include "core/board.h"
#include "falcon/board.h"
#include "falcon/netsearch.h"
#include "falcon/play.h"
#include "falcon/settings.h"
#include "protocol/sgf_read.h"

namespace {

// "棋譜の検討：%dx%d、%d 手\n"
const char review_title[] = "\x8a\xfb\x95\x88\x82\xcc\x8c\x9f\x93\xa2\x81\x46%dx%d\x81\x41%d \x8e\xe8\n";
// "先手：%s %s　後手：%s %s\n"
const char review_seats[] =
    "\x90\xe6\x8e\xe8\x81\x46%s %s\x81\x40\x8c\xe3\x8e\xe8\x81\x46%s %s\n";
// "見積もり：falcon のネットワーク探索 一局面 %ld 訪問（種 %u）、証明数探索 %ld 節点\n"
// "勝ち・負け：証明された値\n"
const char review_budget[] =
    "\x8c\xa9\x90\xcf\x82\xe0\x82\xe8\x81\x46" "falcon \x82\xcc\x83\x6c\x83\x62\x83\x67\x83\x8f\x81\x5b"
    "\x83\x4e\x92\x54\x8d\xf5 \x88\xea\x8b\xc7\x96\xca %ld \x96\x4b\x96\xe2\x81\x69\x8e\xed %u\x81\x6a\x81\x41"
    "\x8f\xd8\x96\xbe\x90\x94\x92\x54\x8d\xf5 %ld \x90\xdf\x93\x5f\n"
    "\x8f\x9f\x82\xbf\x81\x45\x95\x89\x82\xaf\x81\x46\x8f\xd8\x96\xbe\x82\xb3\x82\xea\x82\xbd\x92\x6c\n";
// "  手  打った側        手         前      後    差  falcon\n": each title over
// its column of review_line.
const char review_header[] =
    "  \x8e\xe8  \x91\xc5\x82\xc1\x82\xbd\x91\xa4        \x8e\xe8         \x91\x4f      \x8c\xe3    \x8d\xb7  falcon\n";
// One move: number, glyph, name, move, before, after, difference, falcon's move, mark.
const char review_line[] = "%4d  %s %-12.12s %-8s %4s \x81\xa8 %4s  %4s  %-6s %s\n";
// A give-up: number, glyph, name, what, before.
const char review_give_up[] = "%4d  %s %-12.12s %-8s %4s\n";
// "投了"
const char resign_word[] = "\x93\x8a\x97\xb9";
// "棄権"
const char forfeit_word[] = "\x8a\xfc\x8c\xa0";
// "入れ替え"
const char swap_word[] = "\x93\xfc\x82\xea\x91\xd6\x82\xa6";
// "敗着": the move that turned a game not lost into one proven lost
const char losing_mark[] = "\x94\x73\x92\x85";
// "転機": the move that lowered its mover's chance most
const char turning_mark[] = "\x93\x5d\x8b\x40";
// "悪手": another move that cost REVIEW_BAD_DROP or more
const char bad_mark[] = "\x88\xab\x8e\xe8";
// "%s：%d 手目、%s %s の %s（%s → %s）。falcon なら %s\n"
const char review_turn[] =
    "%s\x81\x46%d \x8e\xe8\x96\xda\x81\x41%s %s \x82\xcc %s\x81\x69%s \x81\xa8 %s\x81\x6a\x81\x42"
    "falcon \x82\xc8\x82\xe7 %s\n";
// "形勢を大きく変えた手はありません\n"
const char review_no_turn[] =
    "\x8c\x60\x90\xa8\x82\xf0\x91\xe5\x82\xab\x82\xad\x95\xcf\x82\xa6\x82\xbd\x8e\xe8\x82\xcd\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n";
// "%d 手目の後の局面：\n"
const char review_picture[] = "%d \x8e\xe8\x96\xda\x82\xcc\x8c\xe3\x82\xcc\x8b\xc7\x96\xca\x81\x46\n";
// "結果：%s %s の勝ち%s\n", with how the game ended when the record says
// so: "（投了）" (resignation), "（棄権）" (forfeit), "（時間切れ）" (time).
const char review_winner[] = "\x8c\x8b\x89\xca\x81\x46%s %s \x82\xcc\x8f\x9f\x82\xbf%s\n";
const char by_resignation[] = "\x81\x69\x93\x8a\x97\xb9\x81\x6a";
const char by_forfeit[] = "\x81\x69\x8a\xfc\x8c\xa0\x81\x6a";
const char by_time[] = "\x81\x69\x8e\x9e\x8a\xd4\x90\xd8\x82\xea\x81\x6a";
// "結果：決まらずに終わりました\n"
const char review_no_winner[] =
    "\x8c\x8b\x89\xca\x81\x46\x8c\x88\x82\xdc\x82\xe7\x82\xb8\x82\xc9\x8f\x49\x82\xed\x82\xe8\x82\xdc"
    "\x82\xb5\x82\xbd\n";
// "検討中：局面 %d / %d"
const char review_progress[] = "\x8c\x9f\x93\xa2\x92\x86\x81\x46\x8b\xc7\x96\xca %d / %d";
// "hexgame: 棋譜を読めません（%s）：%.200s\n"
const char review_refused[] =
    "hexgame: \x8a\xfb\x95\x88\x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81\x69%s\x81\x6a\x81\x46%.200s\n";
// "勝ち", "負け": a proven value
const char proven_win[] = "\x8f\x9f\x82\xbf";
const char proven_loss[] = "\x95\x89\x82\xaf";

// What falcon finds of one position of the game.
struct judgement {
    bool over;      // the game has ended here: nothing to judge
    double chance;  // the side to move's chance to win, 0..1 (1 or 0 when proven)
    int proven;     // +1 the side to move wins, -1 it loses, 0 not proven
    int row;        // falcon's move there, the game's cell; 0 for none
    int col;
};

sgf_game record;                      // the game reviewed
judgement judged[MAX_MOVES + 1];      // of the position before each move, and after the last
fast_board position;                  // the position being judged, as falcon reads it
net_root_move root_moves[FAST_CELLS]; // the network search's root

// The game's board after the first count moves of the record; the stone of
// the last of them highlighted when mark is set.
void set_position(int count, bool mark) {
    setup_board(record.size, board);
    for (int i = 0; i < count; i++) {
        const sgf_move &move = record.moves[i];
        if (move.kind == SGF_SWAP)
            board[record.moves[0].row][record.moves[0].col] = EMPTY;
        if (move.kind == SGF_STONE || move.kind == SGF_SWAP)
            board[move.row][move.col] = mark && i == count - 1 ? marked_code(move.side) : move.side;
    }
}

// The game's name of a cell: column number, row letter, as the console
// seat reads it.
void cell_text(int row, int col, char *text, int size) {
    if (row < 1 || col < 1)
        std::snprintf(text, static_cast<std::size_t>(size), "-");
    else
        std::snprintf(text, static_cast<std::size_t>(size), "%d%c", col, 'a' + row - 1);
}

const char *name_of(int side) {
    const char *name = side == 2 ? record.black_name : record.white_name;
    return name[0] != '\0' ? name : "-";
}

// Judges the game's board with side to move: the solver within its budget
// of nodes, then the network search within its visits.
judgement judge(int side, std::uint64_t seed, long visits) {
    judgement j = {false, 0.5, 0, 0, 0};
    fast_copy_game(&position);
    solver_state *solver = play_solver(&falcon_config.solver, record.size);
    const solver_result solved = solver_solve(solver, &position, side, REVIEW_SOLVER_NODES, 0);
    search_limits limits = {};
    limits.playouts = visits;
    limits.threads = 1;
    limits.seed = seed;
    const search_result searched = net_search(&falcon_config.network, &position, side, limits);
    const int moves = net_root_moves(root_moves);
    if (moves > 0)
        j.chance = root_moves[0].value;
    j.proven = solved.winner != 0 ? (solved.winner == side ? 1 : -1) : searched.proven;
    int cell = searched.cell;
    if (solved.winner == side && solved.move >= 0)
        cell = solved.move;  // a proven win: the solver's winning move
    if (cell >= 0) {
        j.row = fast_row(&position, cell);
        j.col = fast_col(&position, cell);
    }
    if (j.proven != 0)
        j.chance = j.proven > 0 ? 1.0 : 0.0;
    return j;
}

// A chance as four columns: a percentage, or a proven win or loss.
void chance_text(double chance, int proven, char *text, int size) {
    if (proven != 0)
        std::snprintf(text, static_cast<std::size_t>(size), "%s", proven > 0 ? proven_win : proven_loss);
    else
        std::snprintf(text, static_cast<std::size_t>(size), "%3d%%", static_cast<int>(std::lround(chance * 100)));
}

// The mover's chance after move i, and its proof: a chain joined wins; else
// the other side's chance to move next, turned round.
double after_chance(int i, int *proven) {
    const judgement &next = judged[i + 1];
    if (next.over) {
        *proven = 1;
        return 1.0;
    }
    *proven = -next.proven;
    return 1.0 - next.chance;
}

bool is_stone(const sgf_move &move) { return move.kind == SGF_STONE || move.kind == SGF_SWAP; }

}  // namespace

int review_record(const char *path, unsigned seed, long visits) {
    const sgf_reason reason = read_sgf_file(path, &record);
    if (reason != SGF_READ_OK) {
        char notice[sizeof review_refused + 280];
        std::snprintf(notice, sizeof notice, review_refused, sgf_reason_text(reason), path);
        out_notice(notice);
        return 2;
    }
    const int count = record.move_count;
    board_size = record.size;
    search_interrupt_clear();
    net_search_forget();
    // Every position in turn: the one before each move, and the last.
    for (int i = 0; i <= count; i++) {
        char progress[64];
        std::snprintf(progress, sizeof progress, review_progress, i + 1, count + 1);
        out_progress(progress);
        set_position(i, false);
        const bool gave_up = i > 0 && !is_stone(record.moves[i - 1]);
        const int mover = i < count ? record.moves[i].side
                          : count == 0 ? record.first_side
                                       : 3 - record.moves[count - 1].side;
        fast_copy_game(&position);
        if (gave_up || (i > 0 && fast_has_won(&position, record.moves[i - 1].side))) {
            judged[i] = judgement{true, 0, 0, 0, 0};
            continue;
        }
        const std::uint64_t position_seed = rng_seeded((static_cast<std::uint64_t>(seed) << 16) ^ static_cast<std::uint64_t>(i));
        judged[i] = judge(mover, position_seed, visits);
    }
    out_progress_end();

    // The move that lowered its mover's chance most (the later one of equal
    // drops: the loser's last mistake), when it cost REVIEW_BAD_DROP or more.
    int turning = -1;
    double turning_drop = 0;
    for (int i = 0; i < count; i++) {
        if (!is_stone(record.moves[i]))
            continue;
        int proven = 0;
        const double drop = judged[i].chance - after_chance(i, &proven);
        if (drop >= REVIEW_BAD_DROP && drop >= turning_drop - 1e-9) {
            turning = i;
            turning_drop = drop;
        }
    }

    out_format(review_title, record.size, record.size, count);
    const int second = 3 - record.first_side;
    out_format(review_seats, glyph_for(record.first_side), name_of(record.first_side), glyph_for(second),
               name_of(second));
    out_format(review_budget, visits, seed, REVIEW_SOLVER_NODES);
    out_text(review_header);
    const char *turning_label = turning_mark;
    for (int i = 0; i < count; i++) {
        const sgf_move &move = record.moves[i];
        char before[16];
        chance_text(judged[i].chance, judged[i].proven, before, sizeof before);
        if (!is_stone(move)) {
            out_format(review_give_up, i + 1, glyph_for(move.side), name_of(move.side),
                       move.kind == SGF_RESIGN ? resign_word : forfeit_word, before);
            continue;
        }
        int proven_after = 0;
        const double after_value = after_chance(i, &proven_after);
        char after[16];
        chance_text(after_value, proven_after, after, sizeof after);
        char played[16];
        if (move.kind == SGF_SWAP)
            std::snprintf(played, sizeof played, "%s", swap_word);
        else
            cell_text(move.row, move.col, played, sizeof played);
        char falcon_move[16];
        cell_text(judged[i].row, judged[i].col, falcon_move, sizeof falcon_move);
        char difference[16];
        std::snprintf(difference, sizeof difference, "%+d",
                      static_cast<int>(std::lround((after_value - judged[i].chance) * 100)));
        const char *mark = "";
        if (i == turning) {
            // A move from a position not proven lost into one proven lost.
            if (judged[i].proven >= 0 && proven_after < 0)
                turning_label = losing_mark;
            mark = turning_label;
        } else if (judged[i].chance - after_value >= REVIEW_BAD_DROP) {
            mark = bad_mark;
        }
        // The line fits (names are cut to 12 bytes); an empty mark leaves no
        // blanks before its end.
        char line[160];
        std::snprintf(line, sizeof line, review_line, i + 1, glyph_for(move.side), name_of(move.side), played,
                      before, after, difference, falcon_move, mark);
        std::size_t end = std::strlen(line);
        while (end >= 2 && line[end - 2] == ' ') {
            line[end - 2] = '\n';
            line[end - 1] = '\0';
            end--;
        }
        out_text(line);
    }

    if (turning >= 0) {
        const sgf_move &move = record.moves[turning];
        char before[16], after[16], played[16], falcon_move[16];
        int proven_after = 0;
        const double after_value = after_chance(turning, &proven_after);
        chance_text(judged[turning].chance, judged[turning].proven, before, sizeof before);
        chance_text(after_value, proven_after, after, sizeof after);
        if (move.kind == SGF_SWAP)
            std::snprintf(played, sizeof played, "%s", swap_word);
        else
            cell_text(move.row, move.col, played, sizeof played);
        cell_text(judged[turning].row, judged[turning].col, falcon_move, sizeof falcon_move);
        out_format(review_turn, turning_label, turning + 1, glyph_for(move.side), name_of(move.side), played,
                   before, after, falcon_move);
        out_format(review_picture, turning + 1);
        set_position(turning + 1, true);
        render_board(record.size);
    } else {
        out_text(review_no_turn);
    }
    if (record.winner != 0) {
        // How it ended: RE's letter, or the give-up the moves end with.
        char how = record.result_reason;
        if (how == '\0' && count > 0 && !is_stone(record.moves[count - 1]))
            how = record.moves[count - 1].kind == SGF_RESIGN ? 'R' : 'F';
        const char *ending = how == 'R' ? by_resignation : how == 'F' ? by_forfeit : how == 'T' ? by_time : "";
        out_format(review_winner, glyph_for(record.winner), name_of(record.winner), ending);
    }
    else
        out_text(review_no_winner);
    std::fflush(stdout);
    return 0;
}
