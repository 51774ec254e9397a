#include "memory/PoolSet.h"

#include <cstdlib>

#include "memory/MovingReallocation.h"

namespace {

constexpr std::uint32_t kLargestPooledBlock = BlockPool::BlockBytes(BlockPool::kClassCount - 1);

// The smallest class whose blocks hold blockBytes (at most the largest
// class's block size).
unsigned ClassFor(std::uint32_t blockBytes) {
    if (blockBytes <= BlockPool::BlockBytes(0)) {
        return 0;
    }
    // Counts the bits of blockBytes - 1 so that exact powers of two stay in their class: 16 gives
    // 15, 4 bits, class 1; 17 gives 16, 5 bits, class 2.
    const unsigned bitsNeeded = 32 - __builtin_clz(blockBytes - 1);
    return bitsNeeded - 3;
}

}  // namespace

PoolSet::PoolSet()
    : pools_{BlockPool(0), BlockPool(1), BlockPool(2), BlockPool(3), BlockPool(4),
             BlockPool(5), BlockPool(6), BlockPool(7), BlockPool(8)} {
    for (unsigned sizeClass = 0; sizeClass < BlockPool::kClassCount; ++sizeClass) {
        table_[sizeClass] = &pools_[sizeClass];
    }
}

void* PoolSet::PoolAllocate(std::uint32_t size) {
    if (size > kLargestRequest) {
        return nullptr;
    }
    // Cannot wrap, thanks to the limit above. A request of 100 makes 104, class 4, header
    // 0x04000068; one of 2045 makes 2049, which goes to the heap with header 0x80000801.
    const std::uint32_t blockBytes = size + kHeaderBytes;
    std::uint32_t* header;
    if (blockBytes <= kLargestPooledBlock) {
        const unsigned sizeClass = ClassFor(blockBytes);
        header = static_cast<std::uint32_t*>(table_[sizeClass]->AllocateBlock());
        if (header == nullptr) {
            return nullptr;
        }
        *header = (sizeClass << kClassShift) | blockBytes;
    } else {
        header = static_cast<std::uint32_t*>(std::malloc(blockBytes));
        if (header == nullptr) {
            return nullptr;
        }
        *header = blockBytes | kHeapBlockBit;
    }
    return header + 1;
}

void PoolSet::PoolFree(void* address) {
    if (address == nullptr) {
        return;
    }
    std::uint32_t* const header = HeaderOf(address);
    // A heap block has bit 31 set, so this gives at least 128 and fails the class test.
    const unsigned sizeClass = *header >> kClassShift;
    if (sizeClass < BlockPool::kClassCount) {
        table_[sizeClass]->FreeBlock(header);
    } else {
        std::free(header);
    }
}

void* PoolSet::PoolReallocate(void* address, std::uint32_t size) {
    return ReallocateByMoving(
        address, size, [this](std::uint32_t bytes) { return PoolAllocate(bytes); },
        [this](void* block) { PoolFree(block); }, &RequestedSizeOf);
}

std::uint32_t* PoolSet::HeaderOf(void* address) {
    return static_cast<std::uint32_t*>(address) - 1;
}

std::uint32_t PoolSet::RequestedSize(std::uint32_t header) {
    // The mask depends on the origin, because a heap size may reach into the bits where a pooled
    // block keeps its class.
    const std::uint32_t mask = (header & kHeapBlockBit) != 0 ? kHeapSizeMask : kPooledSizeMask;
    return (header & mask) - kHeaderBytes;
}
