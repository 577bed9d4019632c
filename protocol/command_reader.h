// The engine's standard input, read by a thread of its own so that a
// controller's interrupt reaches a search under way: the reader queues the
// command lines for the engine (up to a mebibyte of them) and acts on the
// comment line "# interrupt" at once, however many lines wait. One
// interrupt stops one search: the command's that runs when it comes, or, when
// none searches then, the first search of the commands sent before it; the
// commands queued behind that one, and those sent after the interrupt, run
// in full.
#ifndef HEXGAME_PROTOCOL_COMMAND_READER_H
#define HEXGAME_PROTOCOL_COMMAND_READER_H

// Makes standard input the session's: lines come through
// next_command_line, read there until the first search, which starts the
// reader thread (a session that never searches starts no thread). Nothing
// else may read standard input after.
void start_command_reader();

// The next line of input, without its line end, into buffer (size bytes,
// the rest of a longer line dropped and *overlong set): its length, or -1
// once the input has ended and every line was handed out. Waits for it.
int next_command_line(char *buffer, int size, int *overlong);

// Whether a line is the interrupt comment: "#", blanks, "interrupt", blanks.
int is_interrupt_line(const char *bytes, int length);

// Around the search of the command last handed out: clears an earlier
// interrupt (or sets the search's interrupt when one already came after
// this command), and marks the command as the one an interrupt stops.
// Starts the reader thread at the first search of a session; without a
// session on standard input (an engine driven in process) only clears.
void interruptible_begin();
void interruptible_end();

#endif
