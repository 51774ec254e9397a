#include "memory/LibraryAllocator.h"

#include "sync/LockGuard.h"

void* LibraryAllocator::Allocate(std::uint32_t size) {
    LockGuard guard(&lock_);
    return pools_.PoolAllocate(size);
}

// Takes the lock even for null, like every other call.
void LibraryAllocator::Free(void* block) {
    LockGuard guard(&lock_);
    pools_.PoolFree(block);
}

void* LibraryAllocator::Reallocate(void* block, std::uint32_t size) {
    LockGuard guard(&lock_);
    return pools_.PoolReallocate(block, size);
}
