/*
 * Asks the Windows API afresh on each call and keeps no state.
 */
#include "platform/clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int processor_cores() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 0 && system.dwNumberOfProcessors < 4096
               ? static_cast<int>(system.dwNumberOfProcessors)
               : 0;
}

double monotonic_ms() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);  // never fails from Windows XP on
    QueryPerformanceCounter(&now);
    // Converting to double before multiplying avoids 64-bit overflow and keeps fractions: 25000
    // ticks at 10000000 a second give 2.5.
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
