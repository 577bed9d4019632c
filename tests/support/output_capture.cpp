/*
 * Redirects file descriptor 1 and later restores it. Capturing and discarding both go through one
 * helper that saves the real output and records what kind of target is in use; collecting reads
 * that record to decide whether there are bytes to fetch. A failed system call ends the process.
 */
#include "tests/support/output_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/scratch_file.h"

namespace {

[[noreturn]] void broken(const char *what) {
    std::perror(what);
    std::abort();
}

std::FILE *output_file = nullptr;  // the scratch file, kept for the process
// Duplicated once and kept open after collecting, so later captures reuse it.
int saved_output = -1;             // the real standard output while caught
enum class caught_by { nothing, scratch_file, null_device };
caught_by caught = caught_by::nothing;

void point_standard_output_at(int fd, caught_by how) {
    // Text still buffered belongs to the earlier target, so it must leave before the descriptor
    // changes.
    std::fflush(stdout);
    if (saved_output < 0) {
        saved_output = dup(STDOUT_FILENO);
        if (saved_output < 0)
            broken("dup");
    }
    if (dup2(fd, STDOUT_FILENO) < 0)
        broken("redirecting stdout");
    // Truncating a file does not move its position; without this rewind, a second capture would
    // start at the old offset and leave a gap of zero bytes.
    if (std::fseek(stdout, 0, SEEK_SET) != 0)
        std::clearerr(stdout);  // the null device cannot seek on every system
    std::clearerr(stdout);
    caught = how;
}

}  // namespace

void capture_standard_output() {
    if (output_file == nullptr) {
        output_file = scratch_file();
        if (output_file == nullptr)
            broken("scratch file");
    }
    // If a capture is already running, its pending bytes must reach the file before it is emptied,
    // or they would count as new output.
    std::fflush(stdout);
    if (ftruncate(fileno(output_file), 0) != 0)
        broken("ftruncate");
    point_standard_output_at(fileno(output_file), caught_by::scratch_file);
}

void discard_standard_output() {
    const int fd = open(null_device(), O_WRONLY);
    if (fd < 0)
        broken(null_device());
    point_standard_output_at(fd, caught_by::null_device);
    // Descriptor 1 is now a duplicate of its own, so this one can go.
    close(fd);
}

std::string collect_standard_output() {
    if (caught == caught_by::nothing)
        return "";
    // Flushing first lets the size below include the last bytes, and keeps discarded text off the
    // restored output.
    std::fflush(stdout);
    std::string bytes;
    struct stat info;
    if (caught == caught_by::scratch_file) {
        if (fstat(fileno(output_file), &info) != 0)
            broken("fstat");
        // Descriptor 1 and the scratch file's own share one file position:
        // the bytes are read back through the file's descriptor from 0.
        bytes.resize(static_cast<std::size_t>(info.st_size));
        const int fd = fileno(output_file);
        if (lseek(fd, 0, SEEK_SET) != 0)
            broken("lseek");
        std::size_t done = 0;
        while (done < bytes.size()) {
            // A read may return fewer bytes than asked, hence the loop; an early end of file
            // counts as failure.
            const auto n = read(fd, &bytes[done], static_cast<unsigned>(bytes.size() - done));
            if (n <= 0)
                broken("read");
            done += static_cast<std::size_t>(n);
        }
    }
    if (dup2(saved_output, STDOUT_FILENO) < 0)
        broken("restoring stdout");
    std::clearerr(stdout);
    caught = caught_by::nothing;
    return bytes;
}
