// The terminal boundary on Windows. Standard output is put in binary mode, so
// the game writes the same bytes as on any other system (a console starts a
// new line at LF). A console is switched to code page 932 for the game, the
// game's own, and switched back when the game ends, however it ends; a pipe
// or a file gets no console call at all. Standard input keeps the C
// library's text mode: CR LF reads as LF, and Ctrl-Z ends the input. Colour,
// when --color=always asks for it, is written as the same escape sequences
// as elsewhere; on a console with its virtual terminal processing switched
// on for the game and switched back with the code pages, and a console that
// cannot do it gets none.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/terminal.h"
#include "console/terminal_platform.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

constexpr UINT GAME_CODE_PAGE = 932;

// The console's code pages before the game, put back by restore_code_pages.
UINT saved_output_code_page = 0;
UINT saved_input_code_page = 0;
volatile LONG code_pages_changed = 0;
// The output console's mode before colour was switched on; 0 when untouched.
DWORD saved_output_mode = 0;
volatile LONG output_mode_changed = 0;

bool is_console(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Puts the console's code pages (and its mode, when colour changed it) back,
// once, whichever way out comes first.
void restore_code_pages() {
    if (InterlockedExchange(&output_mode_changed, 0) != 0)
        SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), saved_output_mode);
    if (InterlockedExchange(&code_pages_changed, 0) == 0)
        return;
    SetConsoleOutputCP(saved_output_code_page);
    SetConsoleCP(saved_input_code_page);
}

// At exit: the C library flushes its streams only after the atexit
// functions, so the last picture is written here, while 932 still holds.
void restore_at_exit() {
    std::fflush(stdout);
    std::fflush(stderr);
    restore_code_pages();
}

// Ctrl-C, Ctrl-Break, a closed console window, logoff or shutdown end the
// process without the atexit functions: the code pages go back here, and
// the system's own handling (ending the process) follows.
// The thinking line, when one is shown, is blanked first.
BOOL WINAPI restore_on_signal(DWORD) {
    int columns = static_cast<int>(progress_on_screen);
    if (columns > 0) {
        static char piece[520];
        if (columns > static_cast<int>(sizeof piece) - 2)
            columns = static_cast<int>(sizeof piece) - 2;
        int used = 0;
        piece[used++] = '\r';
        for (int i = 0; i < columns; i++)
            piece[used++] = ' ';
        piece[used++] = '\r';
        _write(2, piece, static_cast<unsigned>(used));
    }
    restore_code_pages();
    return FALSE;
}

}  // namespace

// The console's handler, set at the start for a console, blanks the line.
void watch_interrupt() {}

int use_charset(const char *charset) {
    // A console is set to code page 932 and shows the game's bytes as they
    // are: no other character set is written.
    return charset == nullptr;
}

int platform_encode(const char *character, int length, char *out, int capacity) {
    if (length > capacity)
        return -1;
    std::memcpy(out, character, static_cast<std::size_t>(length));
    return length;
}

// Standard input is never cleaned on Windows, so this is never asked.
int platform_line_waiting() { return 0; }

void protocol_streams_start() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void terminal_start(int colour) {
    // The same bytes as elsewhere, on a console, a pipe or a file alike.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const bool console = is_console(STD_OUTPUT_HANDLE);
    // Colour only when asked for: Wine's console garbles colour sequences
    // between double-byte characters, and the consoles of Windows itself are
    // not tested here, so auto leaves a console uncoloured.
    output_colours = colour_wanted(colour, 0, nullptr, std::getenv("NO_COLOR"));
    if (!console)
        return;  // a pipe or a file: no console setting is touched

    // A notice goes to the console in one write, as on other systems: the
    // C library writes an unbuffered stream a byte at a time, and a console
    // shows a double-byte character split between writes as two wrong ones.
    // Every writer of standard error flushes it.
    static char error_buffer[8192];
    std::setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
    // Standard output's buffer, of a size the boundary knows, so that it is
    // flushed only between whole characters (a full buffer of the C library
    // is written wherever it ends: a row of a size-26 picture showed a
    // stray character, and a review's "、" came out as "・A").
    static char console_buffer[16384];
    if (std::setvbuf(stdout, console_buffer, _IOFBF, sizeof console_buffer) == 0)
        console_output_room = static_cast<int>(sizeof console_buffer);
    saved_output_code_page = GetConsoleOutputCP();
    saved_input_code_page = GetConsoleCP();
    std::atexit(restore_at_exit);
    SetConsoleCtrlHandler(restore_on_signal, TRUE);
    code_pages_changed = 1;
    SetConsoleOutputCP(GAME_CODE_PAGE);
    SetConsoleCP(GAME_CODE_PAGE);
    if (output_colours) {
        const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD mode = 0;
        if (GetConsoleMode(output, &mode) &&
            SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            saved_output_mode = mode;
            output_mode_changed = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0;
        } else {
            output_colours = 0;  // an older console shows escape sequences as text
        }
    }

    // A console with a double-byte font shows the circles and stars two
    // columns wide; a console that shows them in one is named by the setting,
    // and the raw switch leaves the bytes alone altogether.
    ambiguous_padded = console_pads_ambiguous(std::getenv(AMBIGUOUS_WIDTH_SETTING),
                                              std::getenv(RAW_SJIS_SETTING));
    output_encodes = ambiguous_padded;
    notice_encodes = output_encodes && is_console(STD_ERROR_HANDLE);
}

int terminal_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return 0;
    return window_columns(info.srWindow.Left, info.srWindow.Right);
}
