// The terminal boundary on POSIX systems: the locale's character set through
// iconv, and the width of ambiguous characters asked of the terminal.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/terminal.h"
#include "console/terminal_platform.h"

namespace {

const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);
iconv_t converter = NO_CONVERTER;  // code page 932 to the terminal's set

// How long the terminal has to answer where its cursor stands.
constexpr int ANSWER_WAIT_MS = 500;

// Characters of every kind the game prints, in Shift_JIS: the board's
// symbols, full-width letters, digits and signs, kana and kanji. A
// character set that cannot hold all of them cannot show the game.
const char sample_text[] =
    // "○☆●★◆■・　ＡＺ０９（）：！～あアン先手後手番入力打勝降参"
    "\x81\x9b\x81\x99\x81\x9c\x81\x9a\x81\x9f\x81\xa1\x81\x45\x81\x40\x82\x60\x82\x79"
    "\x82\x4f\x82\x58\x81\x69\x81\x6a\x81\x46\x81\x49\x81\x60\x82\xa0\x83\x41\x83\x93"
    "\x90\xe6\x8e\xe8\x8c\xe3\x8e\xe8\x94\xd4\x93\xfc\x97\xcd\x91\xc5\x8f\x9f\x8d\x7e"
    "\x8e\x51";
const char white_circle[] = "\x81\x9b";  // "○"

// Whether every character of sample_text converts.
bool holds_sample() {
    const int length = static_cast<int>(sizeof sample_text - 1);
    for (int i = 0; i < length; i += 2) {
        char out[16];
        if (platform_encode(sample_text + i, 2, out, sizeof out) < 0)
            return false;
    }
    return true;
}

long milliseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void write_all(int fd, const char *bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Whether standard input reads from the controlling terminal: a terminal
// reports a session only to the processes it controls.
bool input_is_controlling_terminal() {
    return isatty(STDIN_FILENO) && tcgetsid(STDIN_FILENO) == getsid(0);
}

// Writes a white circle at the start of the line of the controlling terminal
// and asks where the cursor went: 1 or 2 columns, or 0 when the terminal
// gives no answer in time. Input that arrives meanwhile is kept for the game
// when the game reads this terminal. The probe is erased and the terminal's
// modes are restored; signals from the keyboard wait until then.
int ask_ambiguous_width() {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0 || tcgetpgrp(fd) != getpgrp()) {
        close(fd);  // no terminal modes to set, or a game in the background
        return 0;
    }
    sigset_t keyboard;
    sigset_t before;
    sigemptyset(&keyboard);
    sigaddset(&keyboard, SIGINT);
    sigaddset(&keyboard, SIGQUIT);
    sigaddset(&keyboard, SIGTSTP);
    sigprocmask(SIG_BLOCK, &keyboard, &before);

    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &quiet);

    char probe[32] = "\r";
    int probe_length = 1 + encode_text(white_circle, 2, probe + 1, 16);
    std::memcpy(probe + probe_length, "\x1b[6n", 4);
    write_all(fd, probe, static_cast<std::size_t>(probe_length + 4));

    static char got[4096];
    int length = 0;
    int start = 0;
    int report_length = 0;
    int column = 0;
    bool answered = false;
    const long deadline = milliseconds_now() + ANSWER_WAIT_MS;
    while (!answered && length < static_cast<int>(sizeof got)) {
        const long left = deadline - milliseconds_now();
        if (left <= 0)
            break;
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        const ssize_t n = read(fd, got + length, sizeof got - static_cast<std::size_t>(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += static_cast<int>(n);
        answered = find_position_report(got, length, &start, &report_length, &column) != 0;
    }

    write_all(fd, "\r\x1b[K", 4);  // erase the probe
    tcsetattr(fd, TCSANOW, &saved);
    if (input_is_controlling_terminal()) {
        if (answered) {
            keep_typed_ahead(got, start);
            keep_typed_ahead(got + start + report_length, length - start - report_length);
        } else {
            keep_typed_ahead(got, length);
            expect_late_report();
        }
    }
    close(fd);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!answered)
        return 0;
    return column == 2 ? 1 : column == 3 ? 2 : 0;
}

// Whether a terminal of this type answers escape sequences: a dumb one
// (an editor's shell buffer) would show the question as text.
bool understands_escapes(const char *type) {
    return type != nullptr && type[0] != '\0' && std::strcmp(type, "dumb") != 0;
}

// The character set of the user's locale, as nl_langinfo names it.
void locale_codeset(char *codeset, std::size_t size) {
    codeset[0] = '\0';
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        std::strncpy(codeset, nl_langinfo(CODESET), size - 1);
        codeset[size - 1] = '\0';
    }
    // The game reads its input the same way whatever the locale.
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace

int use_charset(const char *charset) {
    if (converter != NO_CONVERTER)
        iconv_close(converter);
    converter = NO_CONVERTER;
    if (charset == nullptr)
        return 1;
    converter = iconv_open(charset, "CP932");
    if (converter == NO_CONVERTER)
        return 0;
    if (!holds_sample()) {
        iconv_close(converter);
        converter = NO_CONVERTER;
        return 0;
    }
    return 1;
}

int platform_encode(const char *character, int length, char *out, int capacity) {
    if (converter == NO_CONVERTER) {
        if (length > capacity)
            return -1;
        std::memcpy(out, character, static_cast<std::size_t>(length));
        return length;
    }
    char *in = const_cast<char *>(character);
    std::size_t in_left = static_cast<std::size_t>(length);
    char *to = out;
    std::size_t out_left = static_cast<std::size_t>(capacity);
    const bool converted = iconv(converter, &in, &in_left, &to, &out_left) != static_cast<std::size_t>(-1) &&
                           in_left == 0 &&
                           iconv(converter, nullptr, nullptr, &to, &out_left) != static_cast<std::size_t>(-1);
    if (!converted) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return -1;
    }
    return capacity - static_cast<int>(out_left);
}

void terminal_start() {
    if (!isatty(STDOUT_FILENO) || raw_sjis_setting(std::getenv(RAW_SJIS_SETTING)))
        return;  // the game's bytes, unchanged
    char codeset[64];
    locale_codeset(codeset, sizeof codeset);
    const char *charset = terminal_charset(codeset);
    if (!use_charset(charset) && !use_charset("UTF-8"))
        use_charset(nullptr);
    output_encodes = converter != NO_CONVERTER;
    int width = ambiguous_width_setting(std::getenv(AMBIGUOUS_WIDTH_SETTING));
    if (width == 0 && understands_escapes(std::getenv("TERM")))
        width = ask_ambiguous_width();
    ambiguous_padded = width != 2;  // no answer: most terminals show one column
    if (ambiguous_padded)
        output_encodes = 1;
    notice_encodes = output_encodes && isatty(STDERR_FILENO);
}

int terminal_columns() {
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}
