#pragma once

#include <cstdint>

#include "memory/PoolSet.h"
#include "sync/LockGuard.h"

// A pool set guarded by its own critical section, so that any thread may use
// it: the library allocator behind LibAlloc, LibFree and LibRealloc, and the
// message pool. Its lock comes before the page lock, which the pools take
// while it is held. The three calls are defined here so that LibAlloc,
// LibFree and LibRealloc reach the pools without a call of their own.
class LibraryAllocator {
public:
    LibraryAllocator() = default;

    LibraryAllocator(const LibraryAllocator&) = delete;
    LibraryAllocator& operator=(const LibraryAllocator&) = delete;

    void* Allocate(std::uint32_t size) {
        LockGuard guard(&lock_);
        return pools_.PoolAllocate(size);
    }
    // Takes the lock even for null, like every other call.
    void Free(void* block) {
        LockGuard guard(&lock_);
        pools_.PoolFree(block);
    }
    void* Reallocate(void* block, std::uint32_t size) {
        LockGuard guard(&lock_);
        return pools_.PoolReallocate(block, size);
    }

    CriticalSection& AllocatorLock() { return lock_; }
    const PoolSet& Pools() const { return pools_; }

private:
    CriticalSection lock_;
    PoolSet pools_;
};

// The library allocator behind LibAlloc, LibFree and LibRealloc.
extern LibraryAllocator g_libraryAllocator;
