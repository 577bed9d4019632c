// memory_reserve (platform/memory.h) as an anonymous private mapping: the
// system gives its pages, zero-filled, only as they are touched.
#include "platform/memory.h"

#include <sys/mman.h>

void *memory_reserve(std::size_t bytes) {
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
