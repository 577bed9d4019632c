// memory_reserve (platform/memory.h) as committed virtual memory: Windows
// gives its pages, zero-filled, only as they are touched.
#include "platform/memory.h"

#include <windows.h>

void *memory_reserve(std::size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}
