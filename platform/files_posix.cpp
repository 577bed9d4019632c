// The replaced file on POSIX systems: lstat and realpath to look at the
// target, open with O_CREAT|O_EXCL|O_NOFOLLOW for the temporary file, and
// rename. A stop signal's handler uses only write, close, rename, unlink,
// sigaction, raise and nanosleep.
#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int NAME_ROOM = PATH_MAX + 1;
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int STOP_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];

char target_name[NAME_ROOM];          // the file replaced (a link's file, resolved)
char temporary_name[NAME_ROOM + 32];  // the temporary file beside it
int temporary_fd = -1;                // open from replacement_begin to the commit

// The text to write: two slots, the one in use named by text_slot, so that
// a handler (in this thread or another) never reads a slot while it is
// being filled; a lock-free atomic, which a handler may read.
const char *slot_bytes[2] = {nullptr, nullptr};
int slot_length[2] = {0, 0};
std::atomic<int> text_slot{0};
static_assert(ATOMIC_INT_LOCK_FREE == 2, "a handler reads text_slot");

// Whoever takes the claim writes the file; done once it is written.
std::atomic_flag commit_claimed = ATOMIC_FLAG_INIT;
std::atomic<int> commit_done{0};
int commit_result = 0;

struct sigaction before_stop[STOP_COUNT];  // each signal's action before ours
volatile sig_atomic_t watching = 0;        // our handler is set

// Writes the text, closes and renames: only calls a handler may make.
int write_close_rename() {
    const int slot = text_slot.load(std::memory_order_acquire);
    const char *bytes = slot_bytes[slot];
    int left = slot_length[slot];
    bool written = bytes != nullptr;  // no text yet: no record, the file goes
    while (written && left > 0) {
        const ssize_t n = write(temporary_fd, bytes, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        bytes += n;
        left -= static_cast<int>(n);
    }
    written = close(temporary_fd) == 0 && written;
    temporary_fd = -1;
    if (written && rename(temporary_name, target_name) == 0)
        return 1;
    unlink(temporary_name);
    return 0;
}

// Puts back every action that was there before ours.
void stop_watching() {
    if (!watching)
        return;
    for (int i = 0; i < STOP_COUNT; i++)
        sigaction(STOP_SIGNALS[i], &before_stop[i], nullptr);
    watching = 0;
}

void commit_on_signal(int signal_number) {
    const int saved_errno = errno;
    if (!commit_claimed.test_and_set()) {
        write_close_rename();
        commit_done.store(1);
    } else {
        // The game's own commit is under way in another thread: let it end
        // (five seconds at most) before the program does.
        const timespec pause = {0, 1000000};
        for (int i = 0; i < 5000 && commit_done.load() == 0; i++)
            nanosleep(&pause, nullptr);
    }
    // The action before ours (the default, mostly) takes the signal once
    // this handler returns.
    stop_watching();
    errno = saved_errno;
    raise(signal_number);
}

// Blocks the stop signals in this thread, or lets them through again.
void hold_stop_signals(bool hold, sigset_t *before) {
    if (hold) {
        sigset_t stops;
        sigemptyset(&stops);
        for (int signal_number : STOP_SIGNALS)
            sigaddset(&stops, signal_number);
        pthread_sigmask(SIG_BLOCK, &stops, before);
    } else {
        pthread_sigmask(SIG_SETMASK, before, nullptr);
    }
}

// Creates a file that did not exist, never following a link, under a name
// beside target_name; keeps it off descriptors 0 to 2, which a program
// started with a standard stream closed would otherwise write into.
int create_temporary(mode_t mode) {
    for (int attempt = 0; attempt < 100; attempt++) {
        const long pid = static_cast<long>(getpid());
        const int length =
            attempt == 0
                ? std::snprintf(temporary_name, sizeof temporary_name, "%s.%ld.tmp", target_name, pid)
                : std::snprintf(temporary_name, sizeof temporary_name, "%s.%ld-%d.tmp", target_name,
                                pid, attempt);
        if (length < 0 || length >= static_cast<int>(sizeof temporary_name))
            return -1;
        int fd = open(temporary_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0 && fd <= STDERR_FILENO) {
            const int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            close(fd);
            fd = high;
            if (fd < 0)
                unlink(temporary_name);
        }
        return fd;
    }
    return -1;
}

}  // namespace

int replacement_begin(const char *target) {
    const std::size_t length = std::strlen(target);
    if (length == 0 || length >= sizeof target_name)
        return REPLACEMENT_NOT_MADE;
    struct stat seen {};
    mode_t mode = 0666;  // a new file: as the umask says
    if (lstat(target, &seen) == 0) {
        if (S_ISLNK(seen.st_mode)) {
            // A link to nothing, or a loop of links, is no regular file.
            if (realpath(target, target_name) == nullptr || stat(target_name, &seen) != 0)
                return REPLACEMENT_NOT_REGULAR;
        } else {
            std::memcpy(target_name, target, length + 1);
        }
        if (!S_ISREG(seen.st_mode))
            return REPLACEMENT_NOT_REGULAR;
        if (access(target_name, W_OK) != 0)
            return REPLACEMENT_NOT_MADE;
        mode = seen.st_mode & 07777;  // the new file keeps the old one's permissions
    } else if (errno == ENOENT) {
        std::memcpy(target_name, target, length + 1);
    } else {
        return REPLACEMENT_NOT_MADE;  // a part of the path is no folder, or closed to us
    }
    temporary_fd = create_temporary(mode);
    if (temporary_fd < 0)
        return REPLACEMENT_NOT_MADE;
    if (mode != 0666)
        fchmod(temporary_fd, mode);
    commit_claimed.clear();
    commit_done.store(0);
    slot_bytes[0] = slot_bytes[1] = nullptr;
    slot_length[0] = slot_length[1] = 0;
    text_slot.store(0);
    return REPLACEMENT_READY;
}

void replacement_text(const char *bytes, int length) {
    const int next = 1 - text_slot.load(std::memory_order_relaxed);
    slot_bytes[next] = bytes;
    slot_length[next] = length;
    text_slot.store(next, std::memory_order_release);
}

void replacement_on_stop() {
    if (temporary_fd < 0 || watching)
        return;
    struct sigaction ours {};
    ours.sa_handler = commit_on_signal;
    sigemptyset(&ours.sa_mask);
    for (int signal_number : STOP_SIGNALS)
        sigaddset(&ours.sa_mask, signal_number);  // one stop at a time
    for (int i = 0; i < STOP_COUNT; i++)
        sigaction(STOP_SIGNALS[i], nullptr, &before_stop[i]);
    watching = 1;
    for (int i = 0; i < STOP_COUNT; i++) {
        const struct sigaction &before = before_stop[i];
        // Ignored, or someone else's: left alone.
        if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL)
            continue;
        sigaction(STOP_SIGNALS[i], &ours, nullptr);
    }
}

int replacement_commit() {
    if (temporary_fd < 0)
        return 0;
    sigset_t before;
    hold_stop_signals(true, &before);
    if (commit_claimed.test_and_set()) {
        hold_stop_signals(false, &before);
        return 0;  // a stop is writing it
    }
    stop_watching();
    commit_result = write_close_rename();
    commit_done.store(1);
    hold_stop_signals(false, &before);
    return commit_result;
}

void replacement_drop() {
    if (temporary_fd < 0)
        return;
    sigset_t before;
    hold_stop_signals(true, &before);
    if (!commit_claimed.test_and_set()) {
        stop_watching();
        close(temporary_fd);
        temporary_fd = -1;
        unlink(temporary_name);
        commit_done.store(1);
    }
    hold_stop_signals(false, &before);
}
