#pragma once

#include "memory/PageAllocator.h"

// The small page allocator: each 16 KB region is one page of the large
// allocator, carved into 512-byte units for pages of 2, 4 and 8 KB. It runs
// inside the page lock and calls the large allocator without taking it again.
class SubRegionSource : public PageAllocator {
public:
    static constexpr unsigned kUnitShift = 9;
    static constexpr unsigned kSmallestPageShift = 11;
    static constexpr unsigned kLargestPageShift = 13;
    // The size of the large allocator's page that forms one region.
    static constexpr unsigned kRegionPageShift = 14;

    explicit SubRegionSource(PageAllocator* largeAllocator);
    ~SubRegionSource() override;

    void* ObtainRegion(std::uint32_t* occupancy) override;
    void ReleaseRegion(std::uint32_t* occupancy, void* base) override;

private:
    PageAllocator* largeAllocator_;
};
