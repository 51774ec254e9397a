#include "memory/LibraryAllocator.h"

#include "memory/MovingReallocation.h"

void* LibraryAllocator::MoveBlock(void* block, std::uint32_t size) {
    return ReallocateByMoving(
        block, size, [this](std::uint32_t bytes) { return Allocate(bytes); },
        [this](void* old) { Free(old); },
        [](void* old) {
            return g_reserveArena.Holds(old) ? ReserveArena::RequestedSize(old)
                                             : PoolSet::RequestedSizeOf(old);
        });
}
