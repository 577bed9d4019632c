#include "platform/threads.h"

// HEXGAME_CXX_THREADS asks for C++'s threads everywhere (ThreadSanitizer
// knows threads started through pthread_create, not through thrd_create).
#if !defined(HEXGAME_CXX_THREADS) && !defined(_WIN32) && \
    (defined(__GLIBC__) || (defined(__has_include) && __has_include(<threads.h>)))
#define PLATFORM_C11_THREADS 1
#endif

int thread_starts_allowed = -1;  // tests make starts fail on purpose

namespace {

// Whether a test has used up the starts it allows; counts this one.
bool start_refused() {
    if (thread_starts_allowed < 0)
        return false;
    if (thread_starts_allowed == 0)
        return true;
    thread_starts_allowed--;
    return false;
}

}  // namespace

#ifdef PLATFORM_C11_THREADS

#include <threads.h>

namespace {

int ready = 0;  // 1 set up, -1 a set-up failed
mtx_t tree_mutex[MOST_TREES];
mtx_t pool_mutex;
cnd_t begin_signal;
cnd_t idle_signal;
mtx_t reader_mutex;
cnd_t reader_changed;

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

int threads_ready() {
    if (ready == 0) {
        bool made = true;
        for (mtx_t &m : tree_mutex)
            made = mtx_init(&m, mtx_plain) == thrd_success && made;
        made = mtx_init(&pool_mutex, mtx_plain) == thrd_success && made;
        made = cnd_init(&begin_signal) == thrd_success && made;
        made = cnd_init(&idle_signal) == thrd_success && made;
        made = mtx_init(&reader_mutex, mtx_plain) == thrd_success && made;
        made = cnd_init(&reader_changed) == thrd_success && made;
        ready = made ? 1 : -1;
    }
    return ready == 1;
}

int thread_start(void (*body)(int), int index) {
    if (ready != 1 || starts_used == MOST_STARTS || start_refused())
        return 0;
    start_slot *slot = &starts[starts_used];
    slot->body = body;
    slot->index = index;
    thrd_t thread;
    if (thrd_create(&thread, run_slot, slot) != thrd_success)
        return 0;
    starts_used++;
    thrd_detach(thread);
    return 1;
}

void tree_lock_take(int tree) { mtx_lock(&tree_mutex[tree]); }
void tree_lock_give(int tree) { mtx_unlock(&tree_mutex[tree]); }
void pool_lock_take() { mtx_lock(&pool_mutex); }
void pool_lock_give() { mtx_unlock(&pool_mutex); }
void pool_wait_begin() { cnd_wait(&begin_signal, &pool_mutex); }
void pool_signal_begin() { cnd_broadcast(&begin_signal); }
void pool_wait_idle() { cnd_wait(&idle_signal, &pool_mutex); }
void pool_signal_idle() { cnd_broadcast(&idle_signal); }
void reader_lock_take() { mtx_lock(&reader_mutex); }
void reader_lock_give() { mtx_unlock(&reader_mutex); }
void reader_wait() { cnd_wait(&reader_changed, &reader_mutex); }
void reader_signal() { cnd_broadcast(&reader_changed); }

#else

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
alignas(std::mutex) unsigned char reader_mutex_bytes[sizeof(std::mutex)];
alignas(std::condition_variable) unsigned char reader_changed_bytes[sizeof(std::condition_variable)];
std::mutex *reader_mutex = nullptr;
std::condition_variable *reader_changed = nullptr;

// Waits on signal with mutex held before and after.
void wait_holding(std::condition_variable *signal, std::mutex *mutex) {
    std::unique_lock<std::mutex> hold(*mutex, std::adopt_lock);
    signal->wait(hold);
    hold.release();
}

}  // namespace

int threads_ready() {
    if (pool_mutex != nullptr)
        return 1;
    for (int i = 0; i < MOST_TREES; i++)
        tree_mutex[i] = new (tree_mutex_bytes[i]) std::mutex;
    pool_mutex = new (pool_mutex_bytes) std::mutex;
    begin_signal = new (begin_signal_bytes) std::condition_variable;
    idle_signal = new (idle_signal_bytes) std::condition_variable;
    reader_mutex = new (reader_mutex_bytes) std::mutex;
    reader_changed = new (reader_changed_bytes) std::condition_variable;
    return 1;  // C++'s locks and signals report no failure to be made
}

int thread_start(void (*body)(int), int index) {
    if (start_refused())
        return 0;
    // Without exceptions a failed start cannot be told apart from a crash;
    // with them, it is reported like the C11 start's.
#if defined(__cpp_exceptions)
    try {
        std::thread(body, index).detach();
    } catch (...) {
        return 0;
    }
#else
    std::thread(body, index).detach();
#endif
    return 1;
}

void tree_lock_take(int tree) { tree_mutex[tree]->lock(); }
void tree_lock_give(int tree) { tree_mutex[tree]->unlock(); }
void pool_lock_take() { pool_mutex->lock(); }
void pool_lock_give() { pool_mutex->unlock(); }
void pool_wait_begin() { wait_holding(begin_signal, pool_mutex); }
void pool_signal_begin() { begin_signal->notify_all(); }
void pool_wait_idle() { wait_holding(idle_signal, pool_mutex); }
void pool_signal_idle() { idle_signal->notify_all(); }
void reader_lock_take() { reader_mutex->lock(); }
void reader_lock_give() { reader_mutex->unlock(); }
void reader_wait() { wait_holding(reader_changed, reader_mutex); }
void reader_signal() { reader_changed->notify_all(); }

#endif
