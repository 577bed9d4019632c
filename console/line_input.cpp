#include "console/line_input.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "console/terminal.h"

int read_line(char *buffer, int size) {
    if (std::fflush(stdout) != 0 || out_failed())
        return 0;
    return in_line(buffer, size) != nullptr;
}

int scan_int(const char *text, int *value, const char **rest) {
    char *end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    // strtol saturates at the limits of long; narrow the same way to int.
    if (number > INT_MAX)
        number = INT_MAX;
    if (number < INT_MIN)
        number = INT_MIN;
    *value = static_cast<int>(number);
    if (rest != nullptr)
        *rest = end;
    return 1;
}
