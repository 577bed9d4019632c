#include "tests/fuzz/stdio_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/game_referee.h"

namespace {

[[noreturn]] void broken(const char *what) {
    std::perror(what);
    std::abort();
}

// A scratch file that lives for the process; the same one is reused.
int scratch_file(std::FILE **file) {
    if (*file == nullptr) {
        *file = std::tmpfile();
        if (*file == nullptr)
            broken("tmpfile");
    }
    return fileno(*file);
}

std::FILE *output_file = nullptr;
int saved_output = -1;

}  // namespace

void feed_standard_input(const std::string &bytes) {
    // A new file each time, opened afresh with freopen: stdin's buffer and
    // flags then hold nothing of an earlier input. (Seeking back in the old
    // file is not enough: stdio may serve the seek from its stale buffer.)
    char path[] = "/tmp/hexgame-fuzz-input-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        broken("mkstemp");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            broken("write");
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (std::freopen(path, "rb", stdin) == nullptr)
        broken("freopen stdin");
    unlink(path);
}

void capture_standard_output() {
    std::fflush(stdout);
    const int fd = scratch_file(&output_file);
    if (saved_output < 0) {
        saved_output = dup(STDOUT_FILENO);
        if (saved_output < 0)
            broken("dup");
    }
    if (ftruncate(fd, 0) != 0 || dup2(fd, STDOUT_FILENO) < 0)
        broken("redirecting stdout");
    if (std::fseek(stdout, 0, SEEK_SET) != 0)
        broken("fseek stdout");
    std::clearerr(stdout);
}

std::string collect_standard_output() {
    std::fflush(stdout);
    const int fd = fileno(output_file);
    struct stat info;
    if (fstat(fd, &info) != 0)
        broken("fstat");
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pread(fd, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            broken("pread");
        done += static_cast<std::size_t>(n);
    }
    if (dup2(saved_output, STDOUT_FILENO) < 0)
        broken("restoring stdout");
    std::clearerr(stdout);
    return bytes;
}

void fuzz_failure(const std::string &what, const std::string &input) {
    std::fflush(stdout);
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n  input (%zu bytes): \"%s\"\n", what.c_str(),
                 input.size(), referee_escape(input).c_str());
    std::abort();
}
