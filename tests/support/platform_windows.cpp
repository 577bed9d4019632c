// The Windows side of the test support: child processes through
// CreateProcess, scratch files in the user's temporary folder.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/code_page.h"
#include "tests/support/output_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_file.h"

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted
// when empty or holding blanks or quotes, with backslashes doubled only where
// they stand before a quote.
std::string quoted_argument(const std::string &arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
        return arg;
    std::string text = "\"";
    for (size_t i = 0;; i++) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == '\\') {
            i++;
            backslashes++;
        }
        if (i == arg.size()) {
            text.append(backslashes * 2, '\\');
            break;
        }
        if (arg[i] == '"')
            text.append(backslashes * 2 + 1, '\\');
        else
            text.append(backslashes, '\\');
        text += arg[i];
    }
    return text + "\"";
}

// A pipe whose child end is inherited and whose own end is not.
void make_pipe(HANDLE *read_end, HANDLE *write_end, bool child_reads) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(read_end, write_end, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(child_reads ? *write_end : *read_end, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

program_run run_program(const std::string &path, const std::vector<std::string> &args,
                        const std::string &input, int timeout_seconds, bool catch_errors) {
    HANDLE child_input, to_child, from_child, child_output;
    make_pipe(&child_input, &to_child, true);
    make_pipe(&from_child, &child_output, false);
    // Standard error stays the runner's own, as a child on POSIX inherits it,
    // unless it is to be caught through a pipe of its own.
    HANDLE child_error = nullptr;
    HANDLE from_child_errors = nullptr;
    if (catch_errors)
        make_pipe(&from_child_errors, &child_error, false);
    else
        DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                        &child_error, 0, TRUE, DUPLICATE_SAME_ACCESS);

    std::string command = quoted_argument(path);
    for (const auto &arg : args)
        command += " " + quoted_argument(arg);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;
    startup.hStdError = child_error;
    PROCESS_INFORMATION process = {};
    // Wine, busy with other tests' processes, now and then fails a start
    // with ERROR_INTERNAL_ERROR before the program runs at all: such a start
    // is tried again, a few times, a little later.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5; attempt++) {
        started = CreateProcessA(path.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &process);
        error = started ? 0 : GetLastError();
        if (started || error != ERROR_INTERNAL_ERROR)
            break;
        Sleep(200 * (attempt + 1));
    }
    CloseHandle(child_input);
    CloseHandle(child_output);
    if (child_error != nullptr)
        CloseHandle(child_error);
    if (!started) {
        CloseHandle(to_child);
        CloseHandle(from_child);
        if (from_child_errors != nullptr)
            CloseHandle(from_child_errors);
        throw std::runtime_error("cannot start " + path + " (error " +
                                 std::to_string(error) + ", command line " + command + ")");
    }
    CloseHandle(process.hThread);

    // The input goes in from a thread of its own, the output comes back on
    // another, so that neither pipe can fill up and stall the child.
    std::thread feeder([&input, to_child] {
        size_t written = 0;
        while (written < input.size()) {
            DWORD n = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(input.size() - written, 65536));
            if (!WriteFile(to_child, input.data() + written, chunk, &n, nullptr))
                break;  // the child closed its input
            written += n;
        }
        CloseHandle(to_child);
    });
    program_run run;
    std::thread collector([&run, from_child] {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(from_child, buffer, sizeof buffer, &n, nullptr) && n > 0)
            run.output.append(buffer, n);
    });

    std::thread error_collector([&run, from_child_errors] {
        char buffer[4096];
        DWORD n = 0;
        while (from_child_errors != nullptr && ReadFile(from_child_errors, buffer, sizeof buffer, &n, nullptr) &&
               n > 0)
            run.errors.append(buffer, n);
    });

    const DWORD limit = static_cast<DWORD>(timeout_seconds) * 1000;
    if (WaitForSingleObject(process.hProcess, limit) != WAIT_OBJECT_0) {
        run.timed_out = true;
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    // With the child gone its pipe ends are closed: both threads finish.
    feeder.join();
    collector.join();
    error_collector.join();
    CloseHandle(from_child);
    if (from_child_errors != nullptr)
        CloseHandle(from_child_errors);
    DWORD code = 0;
    if (!run.timed_out && GetExitCodeProcess(process.hProcess, &code))
        run.exit_status = static_cast<int>(code);
    CloseHandle(process.hProcess);
    return run;
}

std::FILE *scratch_file() {
    char folder[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "hxg", 0, path) == 0)
        return nullptr;
    // GetTempFileName made the file; it is opened again to be deleted on close.
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DeleteFileA(path);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE *file = _fdopen(fd, "w+b");
    if (file == nullptr)
        _close(fd);
    return file;
}

const char *null_device() { return "NUL"; }

namespace {

// A stream that cannot be set up leaves nothing to test: say why and stop.
[[noreturn]] void feed_failed(const char *what) {
    std::perror(what);
    std::abort();
}

}  // namespace

namespace {

// Windows removes no file that is open: each input file goes when the next
// one has replaced it, the last one when the process ends.
char fed_path[MAX_PATH + 1];

void remove_fed_file() {
    if (fed_path[0] != '\0')
        DeleteFileA(fed_path);
    fed_path[0] = '\0';
}

}  // namespace

void feed_standard_input(const std::string &bytes) {
    static bool cleanup_registered = false;
    if (!cleanup_registered) {
        std::atexit(remove_fed_file);
        cleanup_registered = true;
    }
    char folder[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "hxf", 0, path) == 0)
        feed_failed("GetTempFileName");
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        feed_failed("writing the input file");
    // A new file each time, opened afresh with freopen, as below.
    if (std::freopen(path, "rb", stdin) == nullptr)
        feed_failed("freopen stdin");
    remove_fed_file();
    std::snprintf(fed_path, sizeof fed_path, "%s", path);
}


bool code_page_lead_byte(unsigned char byte) { return IsDBCSLeadByteEx(932, byte) != 0; }

bool decode_code_page(const std::string &bytes, std::u32string *characters) {
    characters->clear();
    if (bytes.empty())
        return true;
    wchar_t wide[512];
    const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), wide, 512);
    if (n <= 0)
        return false;
    for (int i = 0; i < n; i++)  // code page 932 has no character beyond the BMP
        *characters += static_cast<char32_t>(wide[i]);
    return true;
}
