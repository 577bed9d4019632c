// The game record: the dialogue game written as an SGF file (FF[4], GM[11],
// the Hex programs' cells) that Hex programs open. The file is written
// whole or not at all: into a temporary file created fresh beside it before
// the game, then renamed to its name after the game (platform/files.h).
//
// Results: RE[B+] or RE[W+] for a chain that joins its edges; when a seat
// gives up, the other side wins with +R (a resignation: the user's negative
// column, or a computer player that gives up) or with +F (a forfeit: the
// console seat's input ended, so nobody is left to play). A game stopped
// before its end (its output could not be written, or a signal) has no RE.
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

// What open_record found.
constexpr int RECORD_OPEN = 1;         // the temporary file is made
constexpr int RECORD_NOT_REGULAR = 2;  // the path names a folder, a device, a FIFO, a
                                       // socket, or a link to one or to nothing
constexpr int RECORD_NOT_MADE = 0;     // no file can be made there, or the file there
                                       // may not be written

// Before the game: looks at path and creates a temporary file beside it
// under a name of its own (never opening anything that exists). A path that
// is a symbolic link to a regular file records into that file. Returns a
// RECORD_*; nothing is created unless RECORD_OPEN. A stop of the program
// before watch_record removes the temporary file.
int open_record(const char *path);

// Once the seats are known, before the first move: from now on the record
// of the moves so far (without a result) is composed after every move, and
// a stop of the program (an interrupt, a hang-up, a termination, a broken
// pipe, or on Windows the console's own) writes it to the path before the
// program ends as it would have.
void watch_record(const char *black_name, const char *white_name, int first_side);

// After the game: writes its record (the players' names, black_name for
// side 2 and white_name for side 1, the course of moves, today's date) into
// the temporary file and renames it to the path given to open_record,
// replacing a file of that name. Returns 0 when that fails; the temporary
// file is removed then.
int finish_record(const char *black_name, const char *white_name, int first_side);

// No game was played: removes the temporary file.
void drop_record();

#endif
