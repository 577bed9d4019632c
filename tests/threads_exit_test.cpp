// Worker threads of the search wait for the next search for the rest of the
// run. A program that returns from main while they wait must end at once:
// its exit must not wait for them (destroying a condition variable that
// threads wait on is undefined, and glibc's waits forever). Built twice, with
// C11's threads and with C++'s (HEXGAME_CXX_THREADS, as on Windows and under
// ThreadSanitizer); CTest's time limit catches a program that hangs.
#include <chrono>
#include <cstdio>
#include <thread>

#include "players/falcon_threads.h"

namespace {

void wait_for_ever(int) {
    pool_lock_take();
    for (;;)
        pool_wait_begin();
}

}  // namespace

int main() {
    threads_ready();
    thread_start(wait_for_ever, 1);
    thread_start(wait_for_ever, 2);
    // Long enough for both to be waiting on the signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::puts("returning from main");
    return 0;
}
