/*
 * Routes both global delete forms through one function that records the block's address before
 * freeing it, for tests to compare.
 */
#include "LastDeletedBlock.h"

#include <cstdlib>
#include <new>

void* g_lastDeleted = nullptr;

void* operator new(std::size_t size) {
    // malloc may return null for size 0, which would be mistaken for exhausted memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void operator delete(void* block) noexcept {
    g_lastDeleted = block;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
