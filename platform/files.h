// A file written whole or not at all, from POSIX or the Windows API: the
// new text goes into a temporary file created fresh beside the target
// (under a name of its own that nothing else holds, never opening a path
// that exists), which then takes the target's name in one rename. A stop
// of the program (SIGINT, SIGTERM, SIGHUP, SIGPIPE; on Windows the
// console's Ctrl-C, Ctrl-Break, a closed window, logoff, shutdown) can
// write the last text handed over first. One such file at a time.
#ifndef HEXGAME_PLATFORM_FILES_H
#define HEXGAME_PLATFORM_FILES_H

// What replacement_begin found.
constexpr int REPLACEMENT_READY = 0;        // the temporary file is made
constexpr int REPLACEMENT_NOT_REGULAR = 1;  // the target is a folder, a device, a FIFO, a
                                            // socket, or a link to one or to nothing
constexpr int REPLACEMENT_NOT_MADE = 2;     // no temporary file can be made there (no such
                                            // folder, no permission, a name too long), or
                                            // the target is a file we may not write

// Looks at target and, when it is a regular file or nothing is there yet,
// creates the temporary file beside it. A symbolic link to a regular file
// is followed: the file it points at is the one replaced, the link stays.
// Returns a REPLACEMENT_*; nothing is created unless REPLACEMENT_READY.
int replacement_begin(const char *target);

// The text a commit writes, and a stop writes before it ends the program:
// bytes must stay as they are until the next call (the caller alternates
// between two buffers). Nothing is copied or allocated.
void replacement_text(const char *bytes, int length);

// From now on, until the commit or the drop, a stop of the program commits
// the last text first (or, with no text handed over yet, removes the
// temporary file), then takes its course as it would have (a signal
// ignored when this is called stays ignored, one handled by someone else
// stays theirs).
void replacement_on_stop();

// Writes the last text into the temporary file, closes it and gives it the
// target's name, replacing the file there. Returns 1, or 0 when any of it
// failed; the temporary file is gone then.
int replacement_commit();

// Closes and removes the temporary file, leaving the target as it was.
void replacement_drop();

#endif
