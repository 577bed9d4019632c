// The machine as the search and the protocol see it: a monotonic clock and
// the number of processor cores, from POSIX or the Windows API.
#ifndef HEXGAME_PLATFORM_CLOCK_H
#define HEXGAME_PLATFORM_CLOCK_H

// The processor cores of the machine, 0 when unknown.
int processor_cores();

// Milliseconds of a monotonic clock (from an arbitrary start): every time
// limit is measured on it, so that setting the calendar clock during a move
// neither stretches nor cuts it.
double monotonic_ms();

#endif
