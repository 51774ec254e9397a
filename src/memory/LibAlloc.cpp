/*
 * Forwards the three calls to one shared allocator, so a block from LibAlloc or LibRealloc goes
 * back through LibFree or LibRealloc.
 */
#include "memory/LibAlloc.h"

#include "memory/LibraryAllocator.h"

void* LibAlloc(std::uint32_t size) {
    return g_libraryAllocator.Allocate(size);
}

void LibFree(void* block) {
    g_libraryAllocator.Free(block);
}

void* LibRealloc(void* block, std::uint32_t size) {
    return g_libraryAllocator.Reallocate(block, size);
}
