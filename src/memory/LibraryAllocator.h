#pragma once

#include <cstdint>

#include "memory/PoolSet.h"
#include "memory/ReserveArena.h"
#include "sync/LockGuard.h"

// A pool set guarded by its own critical section, so that any thread may use
// it: the library allocator behind LibAlloc, LibFree and LibRealloc, and the
// message pool. Its lock comes before the page lock, which the pools take
// while it is held. The three calls are defined here so that LibAlloc,
// LibFree and LibRealloc reach the pools without a call of their own.
//
// A thread that the reserve arena serves (the crash reporter's writer) is
// served from the arena instead and takes no lock while the arena has room:
// the thread that crashed may hold it. Only an allocation the full arena
// cannot serve goes to the pools, and may wait there. The pool blocks such a
// thread frees are left as they are; the process is ending.
class LibraryAllocator {
public:
    LibraryAllocator() = default;

    LibraryAllocator(const LibraryAllocator&) = delete;
    LibraryAllocator& operator=(const LibraryAllocator&) = delete;

    void* Allocate(std::uint32_t size) {
        // When the arena is full, the pools it stood in for.
        if (g_reserveArena.ServesCurrentThread()) {
            if (void* reserved = g_reserveArena.Allocate(size)) {
                return reserved;
            }
        }
        LockGuard guard(&lock_);
        return pools_.PoolAllocate(size);
    }
    // Takes the lock even for null, except on the thread the arena serves.
    void Free(void* block) {
        if (g_reserveArena.Holds(block)) {
            g_reserveArena.Free(block);
            return;
        }
        if (g_reserveArena.ServesCurrentThread()) {
            return;
        }
        LockGuard guard(&lock_);
        pools_.PoolFree(block);
    }
    void* Reallocate(void* block, std::uint32_t size) {
        if (g_reserveArena.ServesCurrentThread() || g_reserveArena.Holds(block)) {
            return MoveBlock(block, size);
        }
        LockGuard guard(&lock_);
        return pools_.PoolReallocate(block, size);
    }

    CriticalSection& AllocatorLock() { return lock_; }
    const PoolSet& Pools() const { return pools_; }

private:
    // Reallocate where the arena is involved: a new block from wherever
    // Allocate serves the caller, the old one's bytes, then the old one freed.
    void* MoveBlock(void* block, std::uint32_t size);

    CriticalSection lock_;
    PoolSet pools_;
};

// The library allocator behind LibAlloc, LibFree and LibRealloc.
extern LibraryAllocator g_libraryAllocator;
