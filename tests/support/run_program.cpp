#include "tests/support/run_program.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32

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
                        const std::string &input, int timeout_seconds) {
    HANDLE child_input, to_child, from_child, child_output;
    make_pipe(&child_input, &to_child, true);
    make_pipe(&from_child, &child_output, false);
    // Standard error stays the runner's own, as a child on POSIX inherits it.
    HANDLE child_error = nullptr;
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

    const DWORD limit = static_cast<DWORD>(timeout_seconds) * 1000;
    if (WaitForSingleObject(process.hProcess, limit) != WAIT_OBJECT_0) {
        run.timed_out = true;
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    // With the child gone its pipe ends are closed: both threads finish.
    feeder.join();
    collector.join();
    CloseHandle(from_child);
    DWORD code = 0;
    if (!run.timed_out && GetExitCodeProcess(process.hProcess, &code))
        run.exit_status = static_cast<int>(code);
    CloseHandle(process.hProcess);
    return run;
}

#else

namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

program_run run_program(const std::string &path, const std::vector<std::string> &args,
                        const std::string &input, int timeout_seconds) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        signal(SIGPIPE, SIG_DFL);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    set_nonblocking(to_child[1]);
    set_nonblocking(from_child[0]);
    // Writing to a child that has stopped reading must not kill the runner.
    signal(SIGPIPE, SIG_IGN);

    program_run run;
    size_t written = 0;
    int in_fd = to_child[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    bool output_open = true;
    while (output_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            run.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{from_child[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        int count = in_fd >= 0 ? 2 : 1;
        if (poll(fds, count, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        if (in_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in_fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN) {
                written = input.size();  // the child closed its input
            }
            if (written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            ssize_t n = read(from_child[0], buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EAGAIN)
                output_open = false;
        }
    }
    if (in_fd >= 0)
        close(in_fd);
    close(from_child[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

#endif

std::string read_file_bytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string escaped_bytes(const std::string &bytes, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < bytes.size(); i++) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n') {
            text += "\\n";
        } else if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        }
    }
    return text;
}

std::string describe_difference(const std::string &expected, const std::string &actual) {
    if (expected == actual)
        return "";
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        at++;
    size_t line = 1;
    for (size_t i = 0; i < at; i++)
        line += expected[i] == '\n';
    size_t from = at > 24 ? at - 24 : 0;
    std::ostringstream text;
    text << "outputs first differ at byte " << at << " (line " << line << "); expected "
         << expected.size() << " bytes, got " << actual.size() << "\n"
         << "  expected: ..." << escaped_bytes(expected, from, at) << "[>"
         << escaped_bytes(expected, at, at + 24) << "]\n"
         << "  actual:   ..." << escaped_bytes(actual, from, at) << "[>"
         << escaped_bytes(actual, at, at + 24) << "]\n";
    return text.str();
}
