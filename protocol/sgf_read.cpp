#include "protocol/sgf_read.h"

#include <cstdio>
#include <cstring>

#include "core/swap_rule.h"
#include "protocol/cells.h"

namespace {

// The text being read, and where the reading stands.
struct reader {
    const char *text;
    int length;
    int at;
};

bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; }

void skip_spaces(reader *in) {
    while (in->at < in->length && is_space(in->text[in->at]))
        in->at++;
}

// The next byte after spaces, or 0 at the end.
char peek(reader *in) {
    skip_spaces(in);
    return in->at < in->length ? in->text[in->at] : '\0';
}

// One property: its identifier and its values, their escapes resolved.
constexpr int IDENT_SIZE = 8;   // SGF's identifiers are short; longer ones are refused
constexpr int VALUES_MAX = 4;   // values kept of one property (more are counted, not kept)
struct property {
    char ident[IDENT_SIZE];
    int value_count;
    char values[VALUES_MAX][SGF_VALUE_LIMIT + 1];
};

// Reads one value "[...]" at the reader (which stands on '['), into value
// (SGF_VALUE_LIMIT + 1 bytes) unless it is null. A backslash keeps the byte
// after it; a backslash before a line end removes both, as SGF's soft line
// break. Bytes counted with the escapes: a value over the limit is refused.
sgf_reason read_value(reader *in, char *value) {
    in->at++;  // the '['
    int kept = 0;
    int read = 0;
    while (in->at < in->length) {
        char ch = in->text[in->at++];
        if (ch == ']') {
            if (value != nullptr)
                value[kept] = '\0';
            return SGF_READ_OK;
        }
        if (++read > SGF_VALUE_LIMIT)
            return SGF_VALUE_TOO_LONG;
        if (ch == '\\') {
            if (in->at >= in->length)
                break;
            ch = in->text[in->at++];
            if (++read > SGF_VALUE_LIMIT)
                return SGF_VALUE_TOO_LONG;
            if (ch == '\n' || ch == '\r') {
                // A soft line break: "\\\r\n" and "\\\n\r" are one.
                const char other = ch == '\n' ? '\r' : '\n';
                if (in->at < in->length && in->text[in->at] == other)
                    in->at++;
                continue;
            }
        }
        if (value != nullptr)
            value[kept++] = ch;
    }
    return SGF_NOT_SGF;  // the value never closed
}

// Reads one property at the reader (which stands on an upper-case letter).
sgf_reason read_property(reader *in, property *prop) {
    int length = 0;
    while (in->at < in->length && in->text[in->at] >= 'A' && in->text[in->at] <= 'Z') {
        if (length + 1 >= IDENT_SIZE)
            return SGF_NOT_SGF;
        prop->ident[length++] = in->text[in->at++];
    }
    prop->ident[length] = '\0';
    prop->value_count = 0;
    while (peek(in) == '[') {
        char *value = prop->value_count < VALUES_MAX ? prop->values[prop->value_count] : nullptr;
        const sgf_reason reason = read_value(in, value);
        if (reason != SGF_READ_OK)
            return reason;
        if (prop->value_count < VALUES_MAX)
            prop->value_count++;
        else
            prop->value_count = VALUES_MAX + 1;  // too many to keep: refused where it matters
    }
    return prop->value_count == 0 ? SGF_NOT_SGF : SGF_READ_OK;
}

bool same(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// A lower-case copy of an ASCII word into word (size bytes), false when it
// does not fit.
bool lower_word(const char *text, char *word, int size) {
    int i = 0;
    for (; text[i] != '\0'; i++) {
        if (i + 1 >= size)
            return false;
        const char ch = text[i];
        word[i] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    word[i] = '\0';
    return true;
}

// SZ's value: "N" or "N:N", N a number of at most two digits without a
// leading zero, 3..26. Returns 0 for anything else.
int read_size(const char *text) {
    int numbers[2] = {0, 0};
    int count = 0;
    const char *p = text;
    while (count < 2) {
        if (*p < '1' || *p > '9')
            return 0;
        int digits = 0;
        int number = 0;
        while (*p >= '0' && *p <= '9') {
            if (++digits > 2)
                return 0;
            number = number * 10 + (*p++ - '0');
        }
        numbers[count++] = number;
        if (*p == '\0')
            break;
        if (*p != ':' || count == 2)
            return 0;
        p++;
    }
    if (*p != '\0' || (count == 2 && numbers[0] != numbers[1]))
        return 0;
    return numbers[0] >= MIN_SIZE && numbers[0] <= MAX_SIZE ? numbers[0] : 0;
}

// A name's bytes, printable ASCII kept and any other byte written as '?'.
bool copy_name(const char *text, char *name) {
    const std::size_t length = std::strlen(text);
    if (length >= static_cast<std::size_t>(SGF_NAME_SIZE))
        return false;
    for (std::size_t i = 0; i <= length; i++) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        name[i] = ch == 0 ? '\0' : ch >= 0x20 && ch < 0x7f ? static_cast<char>(ch) : '?';
    }
    return true;
}

// The reader's own board: stones of the game's sides at [row][col], 1..n.
struct position {
    int n;
    int cells[MAX_SIZE + 2][MAX_SIZE + 2];
};

// Whether side's stones join its edges: side 1 (white) the first and last
// columns, side 2 (black) the first and last rows.
bool joins_edges(const position &board, int side) {
    const int n = board.n;
    bool seen[MAX_SIZE + 2][MAX_SIZE + 2] = {};
    int queue_rows[MAX_SIZE * MAX_SIZE];
    int queue_cols[MAX_SIZE * MAX_SIZE];
    int head = 0;
    int tail = 0;
    for (int i = 1; i <= n; i++) {
        const int row = side == BLACK_SIDE ? 1 : i;
        const int col = side == BLACK_SIDE ? i : 1;
        if (board.cells[row][col] == side) {
            seen[row][col] = true;
            queue_rows[tail] = row;
            queue_cols[tail++] = col;
        }
    }
    static const int steps[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {0, 1}, {1, 1}, {1, 0}};
    while (head < tail) {
        const int row = queue_rows[head];
        const int col = queue_cols[head++];
        if ((side == BLACK_SIDE ? row : col) == n)
            return true;
        for (const auto &step : steps) {
            const int r = row + step[0];
            const int c = col + step[1];
            if (r >= 1 && r <= n && c >= 1 && c <= n && !seen[r][c] && board.cells[r][c] == side) {
                seen[r][c] = true;
                queue_rows[tail] = r;
                queue_cols[tail++] = c;
            }
        }
    }
    return false;
}

// A move's value as a cell: a letter then digits without a leading zero.
// Anything shaped so that is a cell, on the board or off it.
bool shaped_as_cell(const char *text) {
    const char ch = text[0];
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) || text[1] < '1' || text[1] > '9')
        return false;
    for (const char *p = text + 1; *p != '\0'; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// The game read so far, with what the checks need.
struct reading {
    sgf_game game;
    position board;
    bool have_size;
    bool have_game_type;
    bool have_first_side;
    int result_winner;  // RE's winner, 0 when absent
    bool ended;         // a chain joined its edges or a side gave up
    int stones;         // stones on the board
};

// A move of side with the value text, checked on the reader's board.
sgf_reason play_move(reading *r, int side, const char *text) {
    sgf_game &game = r->game;
    if (r->ended)
        return SGF_AFTER_END;
    const int to_move = game.move_count % 2 == 0 ? game.first_side : 3 - game.first_side;
    if (side != to_move)
        return SGF_OUT_OF_TURN;
    if (game.move_count >= MAX_MOVES)
        return SGF_BAD_MOVE;  // unreachable with the occupied check; kept as a bound
    sgf_move &move = game.moves[game.move_count];
    move.side = side;
    move.row = 0;
    move.col = 0;
    char word[16];
    if (!lower_word(text, word, sizeof word))
        word[0] = '\0';
    if (same(word, "resign") || same(word, "forfeit")) {
        move.kind = same(word, "resign") ? SGF_RESIGN : SGF_FORFEIT;
        r->ended = true;
        game.move_count++;
        return SGF_READ_OK;
    }
    if (same(word, "swap-pieces")) {
        // Only the second player's first move, with the first stone on the board.
        if (game.move_count != 1 || game.moves[0].kind != SGF_STONE)
            return SGF_OUT_OF_TURN;
        const int first_row = game.moves[0].row;
        const int first_col = game.moves[0].col;
        int row = 0;
        int col = 0;
        swap_mirror(game.size, first_row, first_col, &row, &col);
        r->board.cells[first_row][first_col] = 0;
        r->board.cells[row][col] = side;
        move.kind = SGF_SWAP;
        move.row = row;
        move.col = col;
    } else {
        if (!shaped_as_cell(text))
            return SGF_BAD_MOVE;  // a pass, swap-sides, or no cell at all
        int row = 0;
        int col = 0;
        if (!parse_cell(text, game.size, &row, &col))
            return SGF_OFF_BOARD;
        if (r->board.cells[row][col] != 0)
            return SGF_OCCUPIED;
        r->board.cells[row][col] = side;
        r->stones++;
        move.kind = SGF_STONE;
        move.row = row;
        move.col = col;
    }
    game.move_count++;
    if (joins_edges(r->board, side)) {
        r->ended = true;
        game.winner = side;
    }
    return SGF_READ_OK;
}

// The root node's properties that say what game this is, who plays it and
// how it ended.
sgf_reason read_root_property(reading *r, const property &prop) {
    sgf_game &game = r->game;
    const char *value = prop.values[0];
    if (same(prop.ident, "GM")) {
        if (r->have_game_type)
            return SGF_BAD_PROPERTY;
        r->have_game_type = true;
        return prop.value_count == 1 && same(value, "11") ? SGF_READ_OK : SGF_NOT_HEX;
    }
    if (same(prop.ident, "SZ")) {
        if (r->have_size)
            return SGF_BAD_PROPERTY;
        game.size = prop.value_count == 1 ? read_size(value) : 0;
        r->have_size = true;
        r->board.n = game.size;
        return game.size != 0 ? SGF_READ_OK : SGF_BAD_SIZE;
    }
    if (same(prop.ident, "PB") || same(prop.ident, "PW")) {
        char *name = same(prop.ident, "PB") ? game.black_name : game.white_name;
        if (prop.value_count != 1)
            return SGF_BAD_PROPERTY;
        return copy_name(value, name) ? SGF_READ_OK : SGF_VALUE_TOO_LONG;
    }
    if (same(prop.ident, "PL")) {
        if (r->have_first_side || prop.value_count != 1)
            return SGF_BAD_PROPERTY;
        r->have_first_side = true;
        game.first_side = parse_colour(value);
        return game.first_side != 0 ? SGF_READ_OK : SGF_BAD_PROPERTY;
    }
    // RE[B+], RE[W+R]: the winner's letter, a plus, at most one letter more.
    if (prop.value_count != 1 || r->result_winner != 0)
        return SGF_BAD_PROPERTY;
    const int winner = value[0] == 'B' ? BLACK_SIDE : value[0] == 'W' ? WHITE_SIDE : 0;
    if (winner == 0 || value[1] != '+')
        return SGF_BAD_PROPERTY;
    const char how = value[2];
    if (!(how == '\0' || ((how == 'R' || how == 'F' || how == 'T') && value[3] == '\0')))
        return SGF_BAD_PROPERTY;
    r->result_winner = winner;
    game.result_reason = how;
    return SGF_READ_OK;
}

bool is_root_property(const char *ident) {
    return same(ident, "GM") || same(ident, "SZ") || same(ident, "PB") || same(ident, "PW") ||
           same(ident, "PL") || same(ident, "RE");
}

// The properties of one node. The root's say what is played; the moves must
// wait until they have been read, so a move in the root node is taken only
// after the root's other properties.
sgf_reason read_node(reader *in, reading *r, bool root) {
    static property prop;  // large: kept out of the stack, one node at a time
    int move_side = 0;
    char move_text[SGF_VALUE_LIMIT + 1] = "";
    while (true) {
        const char ch = peek(in);
        if (ch < 'A' || ch > 'Z')
            break;
        const sgf_reason reason = read_property(in, &prop);
        if (reason != SGF_READ_OK)
            return reason;
        if (same(prop.ident, "AB") || same(prop.ident, "AW") || same(prop.ident, "AE"))
            return SGF_SETUP;
        if (same(prop.ident, "B") || same(prop.ident, "W")) {
            if (move_side != 0)
                return SGF_OUT_OF_TURN;  // two moves in one node
            if (prop.value_count != 1)
                return SGF_BAD_MOVE;
            move_side = same(prop.ident, "B") ? BLACK_SIDE : WHITE_SIDE;
            std::memcpy(move_text, prop.values[0], std::strlen(prop.values[0]) + 1);
            continue;
        }
        if (is_root_property(prop.ident)) {
            if (!root)
                return SGF_BAD_PROPERTY;
            const sgf_reason root_reason = read_root_property(r, prop);
            if (root_reason != SGF_READ_OK)
                return root_reason;
        }
    }
    if (root) {
        if (!r->have_game_type)
            return SGF_NOT_HEX;  // SGF's default game is Go
        if (!r->have_size)
            return SGF_BAD_SIZE;
    }
    return move_side != 0 ? play_move(r, move_side, move_text) : SGF_READ_OK;
}

sgf_reason read_text(const char *text, int length, reading *r) {
    if (length > SGF_TEXT_LIMIT)
        return SGF_TOO_LONG;
    if (length < 0 || std::memchr(text, '\0', static_cast<std::size_t>(length)) != nullptr)
        return length < 0 ? SGF_NOT_SGF : SGF_NUL_BYTE;
    reader in = {text, length, 0};
    if (peek(&in) != '(')
        return SGF_NOT_SGF;
    in.at++;
    if (peek(&in) != ';')
        return SGF_NOT_SGF;
    bool root = true;
    while (peek(&in) == ';') {
        in.at++;
        const sgf_reason reason = read_node(&in, r, root);
        if (reason != SGF_READ_OK)
            return reason;
        root = false;
    }
    const char ch = peek(&in);
    if (ch == '(')
        return SGF_VARIATIONS;
    if (ch != ')')
        return SGF_NOT_SGF;
    in.at++;
    const char after = peek(&in);
    if (after == '(')
        return SGF_VARIATIONS;  // a second game in the collection
    if (after != '\0')
        return SGF_NOT_SGF;
    // The ending: the chain's side, or the other side of one that gave up;
    // RE must not name the other.
    sgf_game &game = r->game;
    if (game.winner == 0 && game.move_count > 0) {
        const sgf_move &last = game.moves[game.move_count - 1];
        if (last.kind == SGF_RESIGN || last.kind == SGF_FORFEIT)
            game.winner = 3 - last.side;
    }
    if (r->result_winner != 0) {
        if (game.winner != 0 && game.winner != r->result_winner)
            return SGF_RESULT_CONFLICT;
        game.winner = r->result_winner;
    }
    return SGF_READ_OK;
}

char file_text[SGF_TEXT_LIMIT + 1];  // read_sgf_file's text, one byte more to see an over-long file
reading scratch;                     // the game being read, copied out only when whole

}  // namespace

sgf_reason read_sgf(const char *text, int length, sgf_game *game) {
    scratch = reading();
    scratch.game.first_side = BLACK_SIDE;
    const sgf_reason reason = read_text(text, length, &scratch);
    if (reason == SGF_READ_OK)
        *game = scratch.game;
    return reason;
}

sgf_reason read_sgf_file(const char *path, sgf_game *game) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr)
        return SGF_CANNOT_OPEN;
    const std::size_t length = std::fread(file_text, 1, sizeof file_text, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return SGF_CANNOT_OPEN;
    if (length > static_cast<std::size_t>(SGF_TEXT_LIMIT))
        return SGF_TOO_LONG;
    return read_sgf(file_text, static_cast<int>(length), game);
}

const char *sgf_reason_text(sgf_reason reason) {
    switch (reason) {
    // "読めました"
    case SGF_READ_OK: return "\x93\xc7\x82\xdf\x82\xdc\x82\xb5\x82\xbd";
    // "ファイルを開けないか読めません"
    case SGF_CANNOT_OPEN: return "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xc8\x82\xa2\x82\xa9\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1";
    // "64 KiB より長いファイルです"
    case SGF_TOO_LONG: return "64 KiB \x82\xe6\x82\xe8\x92\xb7\x82\xa2\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xc5\x82\xb7";
    // "ゼロのバイトがあります"
    case SGF_NUL_BYTE: return "\x83\x5b\x83\x8d\x82\xcc\x83\x6f\x83\x43\x83\x67\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "SGF の棋譜ではありません"
    case SGF_NOT_SGF: return "SGF \x82\xcc\x8a\xfb\x95\x88\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    // "変化図か二つ目の対局があります"
    case SGF_VARIATIONS: return "\x95\xcf\x89\xbb\x90\x7d\x82\xa9\x93\xf1\x82\xc2\x96\xda\x82\xcc\x91\xce\x8b\xc7\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "長すぎるプロパティがあります"
    case SGF_VALUE_TOO_LONG: return "\x92\xb7\x82\xb7\x82\xac\x82\xe9\x83\x76\x83\x8d\x83\x70\x83\x65\x83\x42\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "ヘックスの棋譜ではありません (GM[11] がない)"
    case SGF_NOT_HEX: return "\x83\x77\x83\x62\x83\x4e\x83\x58\x82\xcc\x8a\xfb\x95\x88\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1 (GM[11] \x82\xaa\x82\xc8\x82\xa2)";
    // "盤の大きさ (SZ) がないか 3 から 26 の外です"
    case SGF_BAD_SIZE: return "\x94\xd5\x82\xcc\x91\xe5\x82\xab\x82\xb3 (SZ) \x82\xaa\x82\xc8\x82\xa2\x82\xa9 3 \x82\xa9\x82\xe7 26 \x82\xcc\x8a\x4f\x82\xc5\x82\xb7";
    // "石が打たれずに置かれています (AB, AW, AE)"
    case SGF_SETUP: return "\x90\xce\x82\xaa\x91\xc5\x82\xbd\x82\xea\x82\xb8\x82\xc9\x92\x75\x82\xa9\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7 (AB, AW, AE)";
    // "読めないプロパティがあります"
    case SGF_BAD_PROPERTY: return "\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x83\x76\x83\x8d\x83\x70\x83\x65\x83\x42\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "読めない手があります"
    case SGF_BAD_MOVE: return "\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "盤の外への手があります"
    case SGF_OFF_BOARD: return "\x94\xd5\x82\xcc\x8a\x4f\x82\xd6\x82\xcc\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "石のあるマスへの手があります"
    case SGF_OCCUPIED: return "\x90\xce\x82\xcc\x82\xa0\x82\xe9\x83\x7d\x83\x58\x82\xd6\x82\xcc\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "手番でない側の手があります"
    case SGF_OUT_OF_TURN: return "\x8e\xe8\x94\xd4\x82\xc5\x82\xc8\x82\xa2\x91\xa4\x82\xcc\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "勝負が決まった後の手があります"
    case SGF_AFTER_END: return "\x8f\x9f\x95\x89\x82\xaa\x8c\x88\x82\xdc\x82\xc1\x82\xbd\x8c\xe3\x82\xcc\x8e\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7";
    // "結果 (RE) が手と合いません"
    case SGF_RESULT_CONFLICT: return "\x8c\x8b\x89\xca (RE) \x82\xaa\x8e\xe8\x82\xc6\x8d\x87\x82\xa2\x82\xdc\x82\xb9\x82\xf1";
    }
    return "?";
}
