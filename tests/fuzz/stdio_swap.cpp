#include "tests/fuzz/stdio_swap.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/game_referee.h"
#include "tests/support/scratch_file.h"

namespace {

[[noreturn]] void broken(const char *what) {
    std::perror(what);
    std::abort();
}

// A scratch file that lives for the process; the same one is reused.
int scratch_descriptor(std::FILE **file) {
    if (*file == nullptr) {
        *file = scratch_file();
        if (*file == nullptr)
            broken("scratch file");
    }
    return fileno(*file);
}

std::FILE *output_file = nullptr;
int saved_output = -1;

}  // namespace

#ifdef _WIN32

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
        broken("GetTempFileName");
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        broken("writing the input file");
    // A new file each time, opened afresh with freopen, as below.
    if (std::freopen(path, "rb", stdin) == nullptr)
        broken("freopen stdin");
    remove_fed_file();
    std::snprintf(fed_path, sizeof fed_path, "%s", path);
}

#else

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

#endif

void capture_standard_output() {
    std::fflush(stdout);
    const int fd = scratch_descriptor(&output_file);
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
#ifdef _WIN32
    // No pread: the file is read from its start through its own descriptor;
    // the next capture truncates it and rewinds standard output anyway.
    if (_lseeki64(fd, 0, SEEK_SET) != 0)
        broken("lseek");
    while (done < bytes.size()) {
        const int n = _read(fd, &bytes[done], static_cast<unsigned>(bytes.size() - done));
        if (n <= 0)
            broken("read");
        done += static_cast<std::size_t>(n);
    }
#else
    while (done < bytes.size()) {
        ssize_t n = pread(fd, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            broken("pread");
        done += static_cast<std::size_t>(n);
    }
#endif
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
