// Large zero-filled memory taken from the system when a piece first needs
// it, not at load: the game without falcon does not need the search's arena
// in its address space.
#ifndef HEXGAME_PLATFORM_MEMORY_H
#define HEXGAME_PLATFORM_MEMORY_H

#include <cstddef>

// Maps bytes of zero-filled, readable and writable memory, kept until the
// program ends. Returns nullptr when the system refuses.
void *memory_reserve(std::size_t bytes);

#endif
