#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "memory/ProcessHeapAllocator.h"

// Hands out pages of 2^k bytes, each aligned to its own size, carved from
// regions of 32 equal units. Regions come from a source that the concrete
// allocators supply (ObtainRegion, ReleaseRegion); a region goes back to its
// source as soon as its last page comes back.
//
// The region maps are kept on the process heap so that the page supply never
// calls into the pools it feeds. Not thread-safe: the page lock guards it.
class PageAllocator {
public:
    static constexpr unsigned kUnitsPerRegion = 32;

    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // The region source, in table order.
    // A new region of 32 units, or null. The caller sets *occupancy to 0;
    // the region starts with whatever occupancy the source leaves there.
    virtual void* ObtainRegion(std::uint32_t* occupancy) = 0;
    // Gives back a region whose pages have all come back.
    virtual void ReleaseRegion(std::uint32_t* occupancy, void* base) = 0;

    virtual ~PageAllocator();

    // A page of 2^pageShift bytes, or null when the region source has none or
    // the size is not one this allocator serves.
    void* AllocatePage(unsigned pageShift);
    // Gives back a page; an address that no region covers is ignored.
    void FreePage(void* page, unsigned pageShift);

    // What the allocator holds: regions obtained and units handed out.
    std::uint32_t RegionCount() const;
    std::uint32_t UnitsInUse() const;

protected:
    PageAllocator(unsigned unitShift, unsigned smallestPageShift, unsigned largestPageShift);

    // Concrete allocators call this from their destructors, while their
    // region operations can still be reached.
    void ReleaseAllRegions();

private:
    using RegionMap = std::map<std::uint32_t, std::uint32_t, std::less<std::uint32_t>,
                               ProcessHeapAllocator<std::pair<const std::uint32_t, std::uint32_t>>>;

    struct Slot {
        RegionMap::iterator region;
        unsigned firstUnit;
    };

    bool FindFreeSlot(unsigned units, Slot* slot);
    bool AddRegion();
    void* TakeSlot(const Slot& slot, unsigned units);
    RegionMap::iterator FindCoveringRegion(RegionMap& map, std::uint32_t address);
    void ClearUnits(RegionMap::value_type& region, std::uint32_t address, std::uint32_t mask) const;
    bool Serves(unsigned pageShift) const;
    std::uint32_t RegionBytes() const;

    const unsigned unitShift_;
    const unsigned smallestPageShift_;
    const unsigned largestPageShift_;
    RegionMap openRegions_;
    RegionMap fullRegions_;
    std::uint32_t nextBit_;
    RegionMap::iterator cursor_;
};
