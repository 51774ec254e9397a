#pragma once

#include <cstdint>

#include "memory/BlockPool.h"

// Nine block pools, one per size class from 8 to 2048 bytes, behind a 4-byte
// header that records where each block came from: a pooled block keeps its
// class in the top byte and the requested size plus 4 below; a block from the
// general heap has bit 31 set and the requested size plus 4 below it.
//
// Not thread-safe: every user holds its own lock around each call.
class PoolSet {
public:
    static constexpr std::uint32_t kHeaderBytes = 4;
    static constexpr std::uint32_t kHeapBlockBit = 0x80000000u;
    static constexpr unsigned kClassShift = 24;
    static constexpr std::uint32_t kPooledSizeMask = 0x00FFFFFFu;
    static constexpr std::uint32_t kHeapSizeMask = 0x7FFFFFFFu;
    // The largest request whose size plus header still fits the header.
    static constexpr std::uint32_t kLargestRequest = kHeapSizeMask - kHeaderBytes;

    PoolSet();

    PoolSet(const PoolSet&) = delete;
    PoolSet& operator=(const PoolSet&) = delete;

    // At least size usable bytes, or null when no memory can be had.
    void* PoolAllocate(std::uint32_t size);
    // Null is accepted and ignored.
    void PoolFree(void* address);
    // Always moves the block. Size 0 frees and answers null; when no new
    // block can be had the old one is left as it was and null is answered.
    void* PoolReallocate(void* address, std::uint32_t size);

    // The size asked for when the block was allocated.
    static std::uint32_t RequestedSizeOf(void* address) {
        return RequestedSize(*HeaderOf(address));
    }

    const BlockPool& Pool(unsigned sizeClass) const { return pools_[sizeClass]; }

private:
    static std::uint32_t* HeaderOf(void* address);
    static std::uint32_t RequestedSize(std::uint32_t header);

    BlockPool pools_[BlockPool::kClassCount];
    BlockPool* table_[BlockPool::kClassCount];
};

// A pool set built at load that no code uses; it holds one page of every
// class for the life of the library.
extern PoolSet g_unusedPoolSet;
