#include "players/falcon_threads.h"

// HEXGAME_CXX_THREADS asks for C++'s threads everywhere (ThreadSanitizer
// knows threads started through pthread_create, not through thrd_create).
#if !defined(HEXGAME_CXX_THREADS) && !defined(_WIN32) && \
    (defined(__GLIBC__) || (defined(__has_include) && __has_include(<threads.h>)))
#define FALCON_C11_THREADS 1
#endif

#ifdef FALCON_C11_THREADS

#include <threads.h>

#include <ctime>

namespace {

int ready = 0;
mtx_t tree_mutex[MOST_TREES];
mtx_t pool_mutex;
cnd_t begin_signal;
cnd_t idle_signal;

// A thread's body and index, one slot per thread ever started.
struct start_slot {
    void (*body)(int);
    int index;
};
constexpr int MOST_STARTS = 256;
start_slot starts[MOST_STARTS];
int starts_used = 0;

int run_slot(void *slot) {
    const start_slot *s = static_cast<const start_slot *>(slot);
    s->body(s->index);
    return 0;
}

}  // namespace

void threads_ready() {
    if (ready)
        return;
    ready = 1;
    for (mtx_t &m : tree_mutex)
        mtx_init(&m, mtx_plain);
    mtx_init(&pool_mutex, mtx_plain);
    cnd_init(&begin_signal);
    cnd_init(&idle_signal);
}

void thread_start(void (*body)(int), int index) {
    if (starts_used == MOST_STARTS)
        return;
    start_slot *slot = &starts[starts_used++];
    slot->body = body;
    slot->index = index;
    thrd_t thread;
    if (thrd_create(&thread, run_slot, slot) == thrd_success)
        thrd_detach(thread);
}

void tree_lock_take(int tree) { mtx_lock(&tree_mutex[tree]); }
void tree_lock_give(int tree) { mtx_unlock(&tree_mutex[tree]); }
void pool_lock_take() { mtx_lock(&pool_mutex); }
void pool_lock_give() { mtx_unlock(&pool_mutex); }
void pool_wait_begin() { cnd_wait(&begin_signal, &pool_mutex); }
void pool_signal_begin() { cnd_broadcast(&begin_signal); }
void pool_wait_idle() { cnd_wait(&idle_signal, &pool_mutex); }
void pool_signal_idle() { cnd_broadcast(&idle_signal); }

double clock_ms() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

#else

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

// The locks and signals live in plain storage, built in place by
// threads_ready and never destroyed: the worker threads still wait on the
// signals when the program exits, and destroying a condition variable that
// threads wait on is undefined (glibc's waits for them forever).
alignas(std::mutex) unsigned char tree_mutex_bytes[MOST_TREES][sizeof(std::mutex)];
alignas(std::mutex) unsigned char pool_mutex_bytes[sizeof(std::mutex)];
alignas(std::condition_variable) unsigned char begin_signal_bytes[sizeof(std::condition_variable)];
alignas(std::condition_variable) unsigned char idle_signal_bytes[sizeof(std::condition_variable)];
std::mutex *tree_mutex[MOST_TREES];
std::mutex *pool_mutex = nullptr;
std::condition_variable *begin_signal = nullptr;
std::condition_variable *idle_signal = nullptr;

// Waits on signal with pool_mutex held before and after.
void wait_holding(std::condition_variable *signal) {
    std::unique_lock<std::mutex> hold(*pool_mutex, std::adopt_lock);
    signal->wait(hold);
    hold.release();
}

}  // namespace

void threads_ready() {
    if (pool_mutex != nullptr)
        return;
    for (int i = 0; i < MOST_TREES; i++)
        tree_mutex[i] = new (tree_mutex_bytes[i]) std::mutex;
    pool_mutex = new (pool_mutex_bytes) std::mutex;
    begin_signal = new (begin_signal_bytes) std::condition_variable;
    idle_signal = new (idle_signal_bytes) std::condition_variable;
}

void thread_start(void (*body)(int), int index) { std::thread(body, index).detach(); }

void tree_lock_take(int tree) { tree_mutex[tree]->lock(); }
void tree_lock_give(int tree) { tree_mutex[tree]->unlock(); }
void pool_lock_take() { pool_mutex->lock(); }
void pool_lock_give() { pool_mutex->unlock(); }
void pool_wait_begin() { wait_holding(begin_signal); }
void pool_signal_begin() { begin_signal->notify_all(); }
void pool_wait_idle() { wait_holding(idle_signal); }
void pool_signal_idle() { idle_signal->notify_all(); }

double clock_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#endif
