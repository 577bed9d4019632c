// Worker threads of the search wait for the next search for the rest of the
// run. A program that returns from main while they wait must end at once:
// its exit must not wait for them (destroying a condition variable that
// threads wait on is undefined, and glibc's waits forever). Built twice, with
// C11's threads and with C++'s (HEXGAME_CXX_THREADS, as on Windows and under
// ThreadSanitizer); CTest's time limit catches a program that hangs.
#include <cstdio>

#include "platform/threads.h"

namespace {

int waiting = 0;  // workers that have reached their wait, under the pool's lock

void wait_for_ever(int) {
    pool_lock_take();
    waiting++;
    pool_signal_idle();
    for (;;)
        pool_wait_begin();
}

}  // namespace

int main() {
    if (!threads_ready()) {
        std::puts("the locks and signals could not be made");
        return 1;
    }
    const int started = thread_start(wait_for_ever, 1) + thread_start(wait_for_ever, 2);
    if (started != 2) {
        std::printf("%d of 2 workers started\n", started);
        return 1;
    }
    // The handshake: each worker counts itself and signals while holding the
    // pool's lock, and gives the lock up only by waiting. Once this thread
    // holds the lock with both counted, both are waiting on the signal.
    pool_lock_take();
    while (waiting < started)
        pool_wait_idle();
    pool_lock_give();
    std::printf("returning from main with %d workers waiting\n", waiting);
    return 0;
}
