#include "memory/LibraryAllocator.h"

#include <algorithm>
#include <cstring>

void* LibraryAllocator::MoveBlock(void* block, std::uint32_t size) {
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    void* const moved = Allocate(size);
    if (moved == nullptr || block == nullptr) {
        return moved;
    }
    const std::uint32_t held = g_reserveArena.Holds(block) ? ReserveArena::RequestedSize(block)
                                                           : PoolSet::RequestedSizeOf(block);
    std::memcpy(moved, block, std::min(held, size));
    Free(block);
    return moved;
}
