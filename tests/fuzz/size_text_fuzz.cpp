// Fuzz target: the size text (an answer to the size prompt, or an argument).
// Any bytes, taken as text up to the first NUL, are scanned with scan_int and
// compared with three references: the referee's digit loop, strtoll with
// clamping, and sscanf "%d" where the number fits (where it does not, sscanf
// is undefined and is not asked). The choice of the first seat, which scans
// its argument the same way, is checked along.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/line_input.h"
#include "core/startup.h"
#include "tests/fuzz/game_referee.h"
#include "tests/fuzz/stdio_swap.h"

namespace {

// strtoll saturates at the limits of long long and flags it with ERANGE;
// either way the result is then clamped to the 32-bit range.
bool strtoll_scan(const char *text, int *value, std::size_t *end) {
    char *stop = nullptr;
    errno = 0;
    long long number = std::strtoll(text, &stop, 10);
    if (stop == text)
        return false;
    *value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    *end = static_cast<std::size_t>(stop - text);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::string text = input.substr(0, input.find('\0'));

    int value = -77;
    const char *rest = nullptr;
    const int got = scan_int(text.c_str(), &value, &rest);

    int own = 0;
    std::size_t own_end = 0;
    const bool own_found = referee_scan_int(text.c_str(), &own, &own_end);
    int wide = 0;
    std::size_t wide_end = 0;
    const bool wide_found = strtoll_scan(text.c_str(), &wide, &wide_end);
    if (own_found != wide_found || (own_found && (own != wide || own_end != wide_end)))
        fuzz_failure("the digit loop and strtoll disagree", input);

    if (got != (own_found ? 1 : 0))
        fuzz_failure(std::string("scan_int ") + (got ? "finds" : "finds no") +
                         " number where the \"%d\" grammar " + (own_found ? "has" : "has none"),
                     input);
    if (!got) {
        if (value != -77 || rest != nullptr)
            fuzz_failure("scan_int changed its results on a text without a number", input);
    } else {
        if (value != own)
            fuzz_failure("scan_int reads " + std::to_string(value) + ", expected " +
                             std::to_string(own),
                         input);
        if (rest != text.c_str() + own_end)
            fuzz_failure("scan_int ends the number at " + std::to_string(rest - text.c_str()) +
                             ", expected " + std::to_string(own_end),
                         input);
        // Inside the range sscanf "%d" is defined and must agree.
        if (own != INT_MAX && own != INT_MIN) {
            int scanned = 0;
            if (std::sscanf(text.c_str(), "%d", &scanned) != 1 || scanned != own)
                fuzz_failure("sscanf \"%d\" reads " + std::to_string(scanned) + ", scan_int " +
                                 std::to_string(own),
                             input);
        }
    }
    // Without a number sscanf converts nothing either.
    if (!own_found) {
        int scanned = 0;
        if (std::sscanf(text.c_str(), "%d", &scanned) == 1)
            fuzz_failure("sscanf \"%d\" finds a number the grammar does not", input);
    }

    // The first seat: seat 1 exactly when the text scans as the number 1.
    const int seat = choose_first_seat(text.c_str());
    if (seat != (own_found && own == 1 ? 1 : 0))
        fuzz_failure("choose_first_seat gives seat " + std::to_string(seat), input);
    return 0;
}
