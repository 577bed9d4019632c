/*
 * Asks the system afresh on each call and keeps no state.
 */
#include "platform/clock.h"

#include <time.h>
#include <unistd.h>

int processor_cores() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf's -1 on error and counts from 4096 up become 0.
    return cores > 0 && cores < 4096 ? static_cast<int>(cores) : 0;
}

double monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}
