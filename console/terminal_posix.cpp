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
#include <cstdio>
#include <cstring>
#include <ctime>

#include "console/terminal.h"
#include "console/terminal_platform.h"

namespace {

const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);
iconv_t converter = NO_CONVERTER;  // code page 932 to the terminal's set

// How long the terminal has to answer each question where its cursor
// stands: a terminal emulator that has just started took up to half a
// second, one behind a slow link longer. A terminal that never answers costs
// this once, since the second question follows only an answer.
constexpr int ANSWER_WAIT_MS = 2000;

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

// Bytes read from the terminal while the game waits for its answers: what
// the user typed meanwhile, and the answers.
char answer_bytes[4096];
int answer_length = 0;

// Asks the terminal where its cursor stands and waits for the answer, at
// most ANSWER_WAIT_MS. The answer is taken out of answer_bytes; what else
// arrives stays there. Returns 1 with the row and column, or 0.
int ask_cursor(int fd, int kind, int *row, int *column) {
    write_all(fd, "\x1b[6n", 4);
    const long deadline = milliseconds_now() + ANSWER_WAIT_MS;
    for (;;) {
        int start = 0;
        int report_length = 0;
        if (find_position_report(answer_bytes, answer_length, kind, &start, &report_length, row, column)) {
            std::memmove(answer_bytes + start, answer_bytes + start + report_length,
                         static_cast<std::size_t>(answer_length - start - report_length));
            answer_length -= report_length;
            return 1;
        }
        const long left = deadline - milliseconds_now();
        if (left <= 0 || answer_length == static_cast<int>(sizeof answer_bytes))
            return 0;
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return 0;
        const ssize_t n = read(fd, answer_bytes + answer_length,
                               sizeof answer_bytes - static_cast<std::size_t>(answer_length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        answer_length += static_cast<int>(n);
    }
}

// Measures how many columns the controlling terminal gives a white circle:
// asks where the cursor stands, writes the circle there, asks again, and
// erases the circle, leaving whatever was on the line before it. Returns 1
// or 2, or 0 when the terminal gives no usable answer in time or the line
// has no room for the circle. Input that arrives meanwhile is kept for the
// game when the game reads this terminal. Echo is off and the terminal's
// modes are restored; signals from the keyboard wait until then.
int ask_ambiguous_width(int kind) {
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

    winsize size{};
    const int columns = ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    answer_length = 0;
    int width = 0;
    int row = 0;
    int column = 0;
    // The circle needs two columns after the cursor and the cursor one more,
    // or the terminal would wrap the line.
    if (ask_cursor(fd, kind, &row, &column) && column >= 1 && (columns == 0 || column + 2 <= columns)) {
        char circle[16];
        const int circle_length = encode_text(white_circle, 2, circle, sizeof circle);
        write_all(fd, circle, static_cast<std::size_t>(circle_length));
        int row_after = 0;
        int column_after = 0;
        if (ask_cursor(fd, kind, &row_after, &column_after))
            width = measured_width(row, column, row_after, column_after);
        // Back to where the circle began, and the line erased from there.
        char erase[32];
        const int erase_length =
            column > 1 ? std::snprintf(erase, sizeof erase, "\r\x1b[%dC\x1b[K", column - 1)
                       : std::snprintf(erase, sizeof erase, "\r\x1b[K");
        write_all(fd, erase, static_cast<std::size_t>(erase_length));
    }

    tcsetattr(fd, TCSANOW, &saved);
    if (input_is_controlling_terminal())
        keep_typed_ahead(answer_bytes, answer_length);
    close(fd);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return width;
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

// The interrupt's action before the thinking line's: the default, or the
// record's, which writes the moves so far.
struct sigaction before_blank {};

// Ctrl-C while the thinking line is shown: the line is blanked (with write
// alone, which a signal handler may call), then the interrupt, its handler
// gone after this one call, takes the action it had before the line.
void blank_progress_and_end(int signal_number) {
    char piece[520];
    int columns = static_cast<int>(progress_on_screen);
    if (columns > static_cast<int>(sizeof piece) - 2)
        columns = static_cast<int>(sizeof piece) - 2;
    if (columns > 0) {
        int used = 0;
        piece[used++] = '\r';
        for (int i = 0; i < columns; i++)
            piece[used++] = ' ';
        piece[used++] = '\r';
        const ssize_t written = write(STDERR_FILENO, piece, static_cast<std::size_t>(used));
        (void)written;  // nothing more can be done about a failed write here
    }
    sigaction(signal_number, &before_blank, nullptr);
    raise(signal_number);  // blocked until this handler returns, then the action before
}

}  // namespace

void watch_interrupt() {
    struct sigaction before {};
    if (sigaction(SIGINT, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 ||
        before.sa_handler == SIG_IGN)
        return;  // ignored, or someone else's of another kind: left alone
    before_blank = before;
    struct sigaction blank {};
    blank.sa_handler = blank_progress_and_end;
    sigemptyset(&blank.sa_mask);
    blank.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &blank, nullptr);
}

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

int platform_line_waiting() {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

void protocol_streams_start() {}  // a POSIX stream writes its bytes as they are

void terminal_start(int colour) {
    const bool output_is_terminal = isatty(STDOUT_FILENO) != 0;
    const bool input_is_terminal = isatty(STDIN_FILENO) != 0;
    output_colours = colour_wanted(colour, output_is_terminal, std::getenv("TERM"),
                                   std::getenv("NO_COLOR"));
    // Keys such as the arrows send control sequences; whose set is unknown
    // gets only their 7-bit forms taken out.
    input_controls = input_is_terminal ? INPUT_SEVEN_BIT : INPUT_AS_IS;
    output_terminal = output_is_terminal;
    if (!output_is_terminal)
        return;  // the game's bytes, unchanged
    if (raw_sjis_setting(std::getenv(RAW_SJIS_SETTING))) {
        if (input_is_terminal)
            input_controls = INPUT_SJIS;
        return;  // the game's bytes, unchanged
    }
    char codeset[64];
    locale_codeset(codeset, sizeof codeset);
    const char *charset = terminal_charset(codeset);
    if (!use_charset(charset)) {
        charset = "UTF-8";
        if (!use_charset(charset)) {
            charset = nullptr;
            use_charset(nullptr);
        }
    }
    if (input_is_terminal)
        input_controls = input_kind_for(charset);
    output_encodes = converter != NO_CONVERTER;
    int width = ambiguous_width_setting(std::getenv(AMBIGUOUS_WIDTH_SETTING));
    if (width == 0 && understands_escapes(std::getenv("TERM")))
        width = ask_ambiguous_width(input_kind_for(charset));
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
