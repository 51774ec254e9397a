#pragma once

#include <cstdint>

#include "memory/PoolSet.h"
#include "sync/CriticalSection.h"

// A pool set guarded by its own critical section, so that any thread may use
// it: the library allocator behind LibAlloc, LibFree and LibRealloc, and the
// message pool. Its lock comes before the page lock, which the pools take
// while it is held.
class LibraryAllocator {
public:
    LibraryAllocator() = default;

    LibraryAllocator(const LibraryAllocator&) = delete;
    LibraryAllocator& operator=(const LibraryAllocator&) = delete;

    void* Allocate(std::uint32_t size);
    void Free(void* block);
    void* Reallocate(void* block, std::uint32_t size);

    CriticalSection& AllocatorLock() { return lock_; }
    const PoolSet& Pools() const { return pools_; }

private:
    CriticalSection lock_;
    PoolSet pools_;
};

// The library allocator behind LibAlloc, LibFree and LibRealloc.
extern LibraryAllocator g_libraryAllocator;
