// Reading a game record: the SGF text that --record writes, or that HexGui
// saves, turned into the game's size, players and moves, or refused with a
// reason. The caller gets the whole game or nothing: the result is written
// only when every byte of the text has been read and every move checked on a
// board of the reader's own.
//
// What is read: one game tree with no variations, FF[4] (any FF is taken),
// GM[11], SZ[N] (or HexGui's SZ[N:N]) for N within 3..26, PB and PW, PL
// (the side to move first, black when absent), RE (B+ or W+, with R, F or T
// after the plus), and one move a node: B[cell] or W[cell] in the Hex
// programs' cells (protocol/cells.h), swap-pieces as the second player's
// first move (the first stone changes side and moves to its mirror cell, as
// the game's swap rule does), and resign or forfeit as the last move. Every
// other property is skipped, within the bounds below.
#ifndef HEXGAME_PROTOCOL_SGF_READ_H
#define HEXGAME_PROTOCOL_SGF_READ_H

#include "core/game_course.h"

// The longest text taken: far more than any record of the largest board
// with comments of a sane length.
constexpr int SGF_TEXT_LIMIT = 65536;
// The longest value of one property, escapes included.
constexpr int SGF_VALUE_LIMIT = 4096;
// Room for a player's name: at most this many bytes less one, then a zero.
constexpr int SGF_NAME_SIZE = 64;

// Why a text was refused; SGF_READ_OK when it was read.
enum sgf_reason {
    SGF_READ_OK = 0,
    SGF_CANNOT_OPEN,       // the file could not be opened or read
    SGF_TOO_LONG,          // over SGF_TEXT_LIMIT bytes
    SGF_NUL_BYTE,          // a zero byte anywhere in the text
    SGF_NOT_SGF,           // not SGF's syntax: no "(;", a property unclosed, ...
    SGF_VARIATIONS,        // a variation, or more than one game
    SGF_VALUE_TOO_LONG,    // a property's value over SGF_VALUE_LIMIT, or a name over its room
    SGF_NOT_HEX,           // GM missing or other than 11
    SGF_BAD_SIZE,          // SZ missing, not a number, not square or outside 3..26
    SGF_SETUP,             // stones set up (AB, AW, AE) instead of played
    SGF_BAD_PROPERTY,      // a root property in a move node, a property twice, PL or RE unreadable
    SGF_BAD_MOVE,          // a move's text the game does not play (a pass, swap-sides, ...)
    SGF_OFF_BOARD,         // a cell beyond the board's size
    SGF_OCCUPIED,          // a stone on a cell that holds one
    SGF_OUT_OF_TURN,       // a move of the side not to move, or two in a node, or a late swap
    SGF_AFTER_END,         // a move after a chain joined its edges or a side gave up
    SGF_RESULT_CONFLICT,   // RE names a winner the moves do not give
};

// What a move does.
constexpr int SGF_STONE = 0;    // a stone placed at (row, col)
constexpr int SGF_SWAP = 1;     // the swap: the first stone taken away, side's placed at (row, col)
constexpr int SGF_RESIGN = 2;   // side gave up (row and col 0)
constexpr int SGF_FORFEIT = 3;  // side's game was forfeited (row and col 0)

struct sgf_move {
    int kind;  // SGF_STONE, SGF_SWAP, SGF_RESIGN or SGF_FORFEIT
    int side;  // the game's side: 2 black (stars), 1 white (circles)
    int row;   // the game's cell, 1..size; 0 for a resignation or forfeit
    int col;
};

struct sgf_game {
    int size;                          // N, 3..26
    char black_name[SGF_NAME_SIZE];    // PB, "" when absent; bytes other than
    char white_name[SGF_NAME_SIZE];    //   printable ASCII written as '?'
    int first_side;                    // the side that moves first
    int winner;                        // the side RE names, or whose chain joined its
                                       //   edges, or whose opponent gave up; 0 for none
    char result_reason;                // RE's letter after the plus ('R', 'F', 'T'), or 0
    int move_count;                    // moves in moves
    sgf_move moves[MAX_MOVES];         // first move first
};

// Reads length bytes of text. Returns SGF_READ_OK and fills *game, or a
// reason, leaving *game untouched.
sgf_reason read_sgf(const char *text, int length, sgf_game *game);

// Reads the file at path (at most SGF_TEXT_LIMIT bytes) with read_sgf.
// Not reentrant: the text is read into a buffer of the module's own.
sgf_reason read_sgf_file(const char *path, sgf_game *game);

// A short English phrase for a reason, for messages and tests ("a zero byte").
const char *sgf_reason_text(sgf_reason reason);

#endif
