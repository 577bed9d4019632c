// The POSIX side of the test support: child processes through fork,
// scratch files from tmpfile.
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "tests/support/code_page.h"
#include "tests/support/output_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_file.h"

namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A child's output beyond this is not kept: the child is stopped instead, so
// that a run that prints forever fails rather than filling the memory.
const size_t output_limit = size_t{1} << 26;

void write_all(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            _exit(126);
        done += static_cast<size_t>(n);
    }
}

// Forks a child whose standard input and output are in_fd and out_fd
// (STREAM_CLOSED: none), with SIGPIPE at its default or ignored and the
// descriptors in close_fds closed; in the child, in_child runs and must not
// return. The one place where the tests' children are set up.
pid_t fork_child(int in_fd, int out_fd, bool ignore_sigpipe, std::initializer_list<int> close_fds,
                 const std::function<void()> &in_child) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid != 0)
        return pid;
    if (in_fd == STREAM_CLOSED)
        close(STDIN_FILENO);
    else if (in_fd != STDIN_FILENO)
        dup2(in_fd, STDIN_FILENO);
    if (out_fd == STREAM_CLOSED)
        close(STDOUT_FILENO);
    else if (out_fd != STDOUT_FILENO)
        dup2(out_fd, STDOUT_FILENO);
    for (int fd : close_fds)
        if (fd > STDERR_FILENO)
            close(fd);
    signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    signal(SIGALRM, SIG_DFL);
    // A sanitizer's report must not pass for the game's own exit status 1
    // (settings already made are kept).
    setenv("ASAN_OPTIONS", "exitcode=86", 0);
    setenv("UBSAN_OPTIONS", "exitcode=86:print_stacktrace=1", 0);
    std::clearerr(stdin);
    std::clearerr(stdout);
    in_child();
    _exit(127);
}

// The run's exit status or signal from waitpid's status.
void record_status(int status, program_run *run) {
    if (WIFEXITED(status))
        run->exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run->signal = WTERMSIG(status);
}

// Forks a child whose standard input reads `input` through a pipe (closed
// after its last byte) and whose standard output comes back through another;
// in_child runs in the child with a third pipe's write end for a report, and
// never returns. Collects output and report until both pipes close, killing
// the child when the time limit passes or its output grows beyond the limit.
program_run run_child(const std::function<void(int report_fd)> &in_child, const std::string &input,
                      int timeout_seconds) {
    int to_child[2];
    int from_child[2];
    int report[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(report) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork_child(to_child[0], from_child[1], false,
                                 {to_child[0], to_child[1], from_child[0], from_child[1], report[0]},
                                 [&] { in_child(report[1]); });
    close(to_child[0]);
    close(from_child[1]);
    close(report[1]);
    set_nonblocking(to_child[1]);
    set_nonblocking(from_child[0]);
    set_nonblocking(report[0]);
    // Writing to a child that has stopped reading must not kill the runner.
    signal(SIGPIPE, SIG_IGN);

    program_run run;
    size_t written = 0;
    int in_fd = to_child[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fd = from_child[0];
    int report_fd = report[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (out_fd >= 0 || report_fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || run.output.size() > output_limit) {
            run.timed_out = left <= 0;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{out_fd, POLLIN, 0}, {report_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in_fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN)
                written = input.size();  // the child closed its input
            if (written == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        for (int i = 0; i < 2; i++) {
            int &fd = i == 0 ? out_fd : report_fd;
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.output : run.report).append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                close(fd);
                fd = -1;
            }
        }
    }
    for (int fd : {in_fd, out_fd, report_fd})
        if (fd >= 0)
            close(fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    record_status(status, &run);
    return run;
}

std::vector<char *> argument_vector(const std::string &path, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

program_run run_program(const std::string &path, const std::vector<std::string> &args,
                        const std::string &input, int timeout_seconds, bool catch_errors) {
    std::vector<char *> argv = argument_vector(path, args);
    // A program writes no report: its standard error takes the report's pipe
    // when it is to be caught.
    program_run run = run_child(
        [&](int report_fd) {
            if (catch_errors)
                dup2(report_fd, STDERR_FILENO);
            close(report_fd);
            execv(path.c_str(), argv.data());
        },
        input, timeout_seconds);
    run.errors.swap(run.report);
    return run;
}

program_run run_in_child(const std::function<std::string()> &body, const std::string &input,
                         int timeout_seconds) {
    return run_child(
        [&](int report_fd) {
            const std::string report = body();
            std::fflush(stdout);
            write_all(report_fd, report);
            _exit(0);
        },
        input, timeout_seconds);
}

void child_safe_pipe(int ends[2]) {
    if (pipe(ends) != 0)
        throw std::runtime_error("pipe failed");
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
}

running_program start_program(const std::string &path, const std::vector<std::string> &args,
                              const program_streams &streams) {
    int to_child[2] = {-1, -1};
    int from_child[2] = {-1, -1};
    if (streams.input == STREAM_PIPE)
        child_safe_pipe(to_child);
    if (streams.output == STREAM_PIPE)
        child_safe_pipe(from_child);
    const int in_fd = streams.input == STREAM_PIPE ? to_child[0] : streams.input;
    const int out_fd = streams.output == STREAM_PIPE ? from_child[1] : streams.output;
    std::vector<char *> argv = argument_vector(path, args);
    running_program program;
    program.pid = fork_child(in_fd, out_fd, streams.ignore_sigpipe, {},
                             [&] { execv(path.c_str(), argv.data()); });
    for (int fd : {to_child[0], from_child[1]})
        if (fd >= 0)
            close(fd);
    program.input = to_child[1];
    program.output = from_child[0];
    return program;
}

program_run finish_program(running_program *program, std::chrono::steady_clock::time_point deadline) {
    program_run run;
    for (int *fd : {&program->input, &program->output})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    if (program->pid < 0)
        return run;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(program->pid, &status, WNOHANG);
        if (done == program->pid)
            break;
        if (done < 0 && errno != EINTR)
            return run;
        if (std::chrono::steady_clock::now() >= deadline) {
            run.timed_out = true;
            kill(program->pid, SIGKILL);
            while (waitpid(program->pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        usleep(2000);
    }
    program->pid = -1;
    record_status(status, &run);
    return run;
}

std::FILE *scratch_file() { return std::tmpfile(); }

const char *null_device() { return "/dev/null"; }

namespace {

// A stream that cannot be set up leaves nothing to test: say why and stop.
[[noreturn]] void feed_failed(const char *what) {
    std::perror(what);
    std::abort();
}

}  // namespace

void feed_standard_input(const std::string &bytes) {
    // A new file each time, opened afresh with freopen: stdin's buffer and
    // flags then hold nothing of an earlier input. (Seeking back in the old
    // file is not enough: stdio may serve the seek from its stale buffer.)
    char path[] = "/tmp/hexgame-fuzz-input-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        feed_failed("mkstemp");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            feed_failed("write");
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (std::freopen(path, "rb", stdin) == nullptr)
        feed_failed("freopen stdin");
    unlink(path);
}


namespace {

// Converts from code page 932 to UTF-32; the error number of a failed
// conversion in *error (0 when it succeeded).
std::u32string from_code_page(const std::string &bytes, int *error) {
    std::u32string characters;
    *error = 0;
    iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        *error = errno;
        return characters;
    }
    std::string in = bytes;
    std::string out(4 * bytes.size() + 4, '\0');
    char *in_at = &in[0];
    char *out_at = &out[0];
    size_t in_left = in.size();
    size_t out_left = out.size();
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1))
        *error = errno;
    iconv_close(converter);
    const size_t written = out.size() - out_left;
    for (size_t i = 0; i + 4 <= written; i += 4) {
        const auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(out[i + k])); };
        characters += byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    }
    return characters;
}

}  // namespace

bool code_page_lead_byte(unsigned char byte) {
    // A lead byte alone is an incomplete character; any other byte is one
    // character or none.
    int error = 0;
    from_code_page(std::string(1, static_cast<char>(byte)), &error);
    return error == EINVAL;
}

bool decode_code_page(const std::string &bytes, std::u32string *characters) {
    int error = 0;
    *characters = from_code_page(bytes, &error);
    return error == 0;
}
