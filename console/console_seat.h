// The console seat: the user at the console plays a side by typing moves
// such as 1a or a1 (column number and row letter, in either order).
#ifndef HEXGAME_CONSOLE_CONSOLE_SEAT_H
#define HEXGAME_CONSOLE_CONSOLE_SEAT_H

// Reads a move from one line of text: "%d%c" first (a number, then the letter
// right after it), "%c%d" when that does not give two items (a letter, then a
// number). The letter A..Z or a..z names rows 1..26. Returns 1 with the
// column exactly as typed (clamped to the 32-bit range) and the row; 0 when
// the line is not a move, leaving col and row untouched.
int parse_move(const char *line, int *col, int *row);

// Results of read_move.
constexpr int MOVE_READ = 1;       // a move was read into col and row
constexpr int MOVE_UNREADABLE = 0; // a line came, but it is not a move
constexpr int MOVE_NO_INPUT = -1;  // no line: end of input or a read error

// Flushes the prompt, reads one line of standard input and parses it.
int read_move(int *col, int *row);

// Display columns of the move prompt's line on a board of size: the prompt
// and the longest move that may be typed after it (the column's digits and
// the row's letter), as a terminal shows it.
int move_line_width(int size);

// The companions at the prompt (--assist): the take-back word, the hint
// word, and the words listed after a line that is not a move. Off: the seat
// reads only moves (and swap).
extern int seat_assist;
// The hint's search: falcon at this level (1..MAX_LEVEL) and time limit in
// milliseconds, whatever the opponent's level (--hint-level, --hint-think).
extern int hint_level;
extern int hint_think_ms;

// Whether a line is the take-back word: 待った as typed, or "undo" in any
// case, then the line end.
int is_take_back_word(const char *line);
// Whether a line is the hint word: ヒント as typed, or "hint" in any case.
int is_hint_word(const char *line);

// The cell falcon would play for side on the game's board, searched with
// hint_level and hint_think_ms (the thinking line shown meanwhile, where
// there is one): 1 with its column and row, 0 when no cell is empty.
int hint_cell(int side, int *col, int *row);

// The console seat's move function: draws the board and prompts until the
// user places a stone (1) or gives up with a negative column, or the input
// ends (0). With seat_assist, MOVE_TAKE_BACK (core/game_course.h) when the
// user takes back a move that there is.
int human_move(int side, int last_col, int last_row);

#endif
