// The few thread operations the tree search and the protocol's command
// reader need, from the standard library: C11's <threads.h> where the C library has it (glibc), so that a
// game that never searches does not load the C++ runtime library (whose
// start-up allocates); C++'s <thread> elsewhere (MinGW-w64, where the C++
// runtime is linked in anyway).
#ifndef HEXGAME_PLATFORM_THREADS_H
#define HEXGAME_PLATFORM_THREADS_H

// Sets the locks and signals up; called before any other operation, as
// often as liked. Returns 1 when they are ready, 0 when one of them could
// not be made: then no thread may be started (the caller searches alone).
int threads_ready();

// Starts a thread running body(index) that is never joined. Returns 1 when
// it runs, 0 when it could not be started (no memory for its stack, too many
// threads): the caller must not wait for it.
int thread_start(void (*body)(int), int index);

// For tests: how many more thread starts may succeed before every start
// fails as if the system refused it; -1 (the default) for no such limit.
extern int thread_starts_allowed;

// The locks of the search trees, one per tree (0 .. MOST_TREES - 1).
constexpr int MOST_TREES = 64;
void tree_lock_take(int tree);
void tree_lock_give(int tree);

// The lock of the thread pool, with its two signals: "a search begins" and
// "every worker has finished". The waits are made holding the pool's lock.
void pool_lock_take();
void pool_lock_give();
void pool_wait_begin();
void pool_signal_begin();
void pool_wait_idle();
void pool_signal_idle();

// The lock of the engine protocol's command reader, with its one signal.
void reader_lock_take();
void reader_lock_give();
void reader_wait();
void reader_signal();

#endif
