/*
 * Carves aligned pages out of 32-unit regions, with one occupancy bit per unit. Regions with a
 * clear bit sit in openRegions_, keyed by base address, and those with all bits set in
 * fullRegions_, so a search never visits a full one. Allocation resumes where the last one
 * stopped, through cursor_ and nextBit_, and asks the source for a region only when no slot fits.
 * Freeing finds the region by address, clears the bits and moves or releases the region.
 */
#include "memory/PageAllocator.h"

#include <initializer_list>
#include <iterator>
#include <new>

namespace {

constexpr std::uint32_t kAllUnits = 0xFFFFFFFFu;

// n consecutive set bits from bit 0; n is at most 16 here.
std::uint32_t UnitMask(unsigned units) {
    // A count of 32 would shift by the full width of the type, which is undefined.
    return (1u << units) - 1;
}

std::uint32_t CountSetBits(std::uint32_t bits) {
    std::uint32_t count = 0;
    // Each turn clears the lowest set bit, so 1100 in binary takes two turns.
    for (; bits != 0; bits &= bits - 1) {
        ++count;
    }
    return count;
}

}  // namespace

// cursor_ is initialised from openRegions_, so the map must stay declared before it.
PageAllocator::PageAllocator(unsigned unitShift, unsigned smallestPageShift,
                             unsigned largestPageShift)
    : unitShift_(unitShift),
      smallestPageShift_(smallestPageShift),
      largestPageShift_(largestPageShift),
      nextBit_(0),
      cursor_(openRegions_.end()) {}

// Gives no region back: the derived part is already gone here, so the concrete allocator must have
// called ReleaseAllRegions.
PageAllocator::~PageAllocator() = default;

void* PageAllocator::AllocatePage(unsigned pageShift) {
    if (!Serves(pageShift)) {
        return nullptr;
    }
    const unsigned units = 1u << (pageShift - unitShift_);
    Slot slot;
    // Searches again after each new region, since the source may have marked some of its units as
    // taken.
    while (!FindFreeSlot(units, &slot)) {
        if (!AddRegion()) {
            return nullptr;
        }
    }
    return TakeSlot(slot, units);
}

// Searches the open regions from the cursor on, wrapping once round the map,
// testing in each region the aligned slots from the same start.
bool PageAllocator::FindFreeSlot(unsigned units, Slot* slot) {
    if (cursor_ == openRegions_.end()) {
        cursor_ = openRegions_.begin();
    }
    if (openRegions_.empty()) {
        return false;
    }
    const std::uint32_t mask = UnitMask(units);
    // Rounds down to a multiple of the page's units, which keeps pages aligned within the region:
    // nextBit_ 5 with 4 units starts at 4. The remainder handles nextBit_ being 32 after the last
    // unit was taken.
    const unsigned start = (nextBit_ % kUnitsPerRegion) & ~(units - 1);
    RegionMap::iterator region = cursor_;
    do {
        for (unsigned tried = 0; tried < kUnitsPerRegion; tried += units) {
            const unsigned firstUnit = (start + tried) % kUnitsPerRegion;
            if (((region->second >> firstUnit) & mask) == 0) {
                *slot = Slot{region, firstUnit};
                return true;
            }
        }
        if (++region == openRegions_.end()) {
            region = openRegions_.begin();
        }
    } while (region != cursor_);
    return false;
}

bool PageAllocator::AddRegion() {
    std::uint32_t occupancy = 0;
    void* base = ObtainRegion(&occupancy);
    if (base == nullptr) {
        return false;
    }
    try {
        // Pointing the cursor at the new region makes the repeated search begin there.
        cursor_ = openRegions_.emplace(reinterpret_cast<std::uintptr_t>(base), occupancy).first;
    } catch (const std::bad_alloc&) {
        // The process heap could not take the bookkeeping: hand the region
        // straight back rather than lose it.
        ReleaseRegion(&occupancy, base);
        return false;
    }
    return true;
}

void* PageAllocator::TakeSlot(const Slot& slot, unsigned units) {
    const RegionMap::iterator region = slot.region;
    region->second |= UnitMask(units) << slot.firstUnit;
    nextBit_ = slot.firstUnit + units;
    cursor_ = region;
    // Read before the region may leave the map below.
    const std::uint32_t base = region->first;
    if (region->second == kAllUnits) {
        // The cursor has to step on before the extraction, which invalidates iterators to the
        // moved element. It may become the end, which FindFreeSlot wraps to the beginning. Moving
        // the node itself needs no new heap memory.
        cursor_ = std::next(region);
        fullRegions_.insert(openRegions_.extract(region));
    }
    return reinterpret_cast<void*>(base + (slot.firstUnit << unitShift_));
}

void PageAllocator::FreePage(void* page, unsigned pageShift) {
    if (!Serves(pageShift)) {
        return;
    }
    const std::uint32_t address = reinterpret_cast<std::uintptr_t>(page);
    const std::uint32_t mask = UnitMask(1u << (pageShift - unitShift_));
    RegionMap::iterator region = FindCoveringRegion(openRegions_, address);
    if (region != openRegions_.end()) {
        ClearUnits(*region, address, mask);
        if (region->second == 0) {
            // Must come before the erase, as both arguments are read from the map element.
            ReleaseRegion(&region->second, reinterpret_cast<void*>(region->first));
            // Erasing the element under the cursor would leave it dangling.
            if (cursor_ == region) {
                ++cursor_;
            }
            openRegions_.erase(region);
        }
        return;
    }
    region = FindCoveringRegion(fullRegions_, address);
    if (region != fullRegions_.end()) {
        ClearUnits(*region, address, mask);
        // No test for an empty region is needed: a page covers at most 16 of the 32 units, so
        // others are still set.
        openRegions_.insert(fullRegions_.extract(region));
    }
}

// The region with the greatest base not above the address, if the address
// lies inside it; otherwise the map's end.
PageAllocator::RegionMap::iterator PageAllocator::FindCoveringRegion(RegionMap& map,
                                                                     std::uint32_t address) {
    // Finds the first base above the address, so the region before it is the only one that can
    // cover it.
    RegionMap::iterator region = map.upper_bound(address);
    if (region == map.begin()) {
        return map.end();
    }
    --region;
    return address - region->first < RegionBytes() ? region : map.end();
}

// Clears the units of the page at address, given as a mask from bit 0.
void PageAllocator::ClearUnits(RegionMap::value_type& region, std::uint32_t address,
                               std::uint32_t mask) const {
    // With 16 KB units, a page 0x8000 bytes into the region starts at unit 2; a two-unit mask of 3
    // becomes 0xC.
    region.second &= ~(mask << ((address - region.first) >> unitShift_));
}

bool PageAllocator::Serves(unsigned pageShift) const {
    return pageShift >= smallestPageShift_ && pageShift <= largestPageShift_;
}

std::uint32_t PageAllocator::RegionBytes() const {
    return kUnitsPerRegion << unitShift_;
}

std::uint32_t PageAllocator::RegionCount() const {
    return static_cast<std::uint32_t>(openRegions_.size() + fullRegions_.size());
}

std::uint32_t PageAllocator::UnitsInUse() const {
    std::uint32_t units = 0;
    for (const auto& region : openRegions_) {
        units += CountSetBits(region.second);
    }
    // Full regions need no bit count, as each has all 32 units set.
    return units + static_cast<std::uint32_t>(fullRegions_.size()) * kUnitsPerRegion;
}

void PageAllocator::ReleaseAllRegions() {
    for (RegionMap* map : {&openRegions_, &fullRegions_}) {
        for (auto& region : *map) {
            ReleaseRegion(&region.second, reinterpret_cast<void*>(region.first));
        }
        map->clear();
    }
    // Clearing the maps invalidated any element the cursor stood on.
    cursor_ = openRegions_.end();
}
