#pragma once

#include "memory/PageAllocator.h"

// The large page allocator: 512 KB regions straight from the system, carved
// into 16 KB units for pages of 16, 32 and 64 KB. The system's allocation
// granularity aligns every region to 64 KB, so every page is aligned to its
// own size.
class VirtualRegionSource : public PageAllocator {
public:
    static constexpr unsigned kUnitShift = 14;
    static constexpr unsigned kSmallestPageShift = 14;
    static constexpr unsigned kLargestPageShift = 16;

    VirtualRegionSource();
    ~VirtualRegionSource() override;

    void* ObtainRegion(std::uint32_t* occupancy) override;
    void ReleaseRegion(std::uint32_t* occupancy, void* base) override;
};
