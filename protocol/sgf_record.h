// The game record: the dialogue game written as an SGF file (FF[4], GM[11],
// the Hex programs' cells) that Hex programs open. The file is written
// whole or not at all: into a temporary file beside it, created before the
// game, then renamed to its name after the game.
//
// Results: RE[B+] or RE[W+] for a chain that joins its edges; when a seat
// gives up, the other side wins with +R (a resignation: the user's negative
// column, or a computer player that gives up) or with +F (a forfeit: the
// console seat's input ended, so nobody is left to play).
#ifndef HEXGAME_PROTOCOL_SGF_RECORD_H
#define HEXGAME_PROTOCOL_SGF_RECORD_H

// The longest record: the root and one move for every cell of the largest
// board.
constexpr int RECORD_SIZE = 8192;
// The longest file name taken for a record.
constexpr int RECORD_PATH_SIZE = 4096;

// Composes the record of the game in the course of moves (core/game_course.h)
// on a board of size n: black_name and white_name for PB and PW (ASCII),
// first_side the side that moved first (PL[W] when white did), date for DT
// (YYYY-MM-DD). Returns its length in bytes, or -1 when it does not fit in
// size bytes.
int compose_record(char *buffer, int size, int n, const char *black_name,
                   const char *white_name, int first_side, const char *date);

// Creates the temporary file beside path. Returns 0, creating nothing, when
// it cannot be created.
int open_record(const char *path);

// After the game: writes its record (the players' names, black_name for
// side 2 and white_name for side 1, the course of moves, today's date) into
// the temporary file and renames it to the path given to open_record,
// replacing a file of that name. Returns 0 when that fails; the temporary
// file is removed then.
int finish_record(const char *black_name, const char *white_name, int first_side);

// No game was played: removes the temporary file.
void drop_record();

#endif
