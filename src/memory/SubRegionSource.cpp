/*
 * Regions are borrowed from the large allocator and returned with the same shift.
 */
#include "memory/SubRegionSource.h"

SubRegionSource::SubRegionSource(PageAllocator* largeAllocator)
    : PageAllocator(kUnitShift, kSmallestPageShift, kLargestPageShift),
      largeAllocator_(largeAllocator) {}

SubRegionSource::~SubRegionSource() {
    // Runs here because virtual calls made from the base destructor no longer reach this class.
    ReleaseAllRegions();
}

void* SubRegionSource::ObtainRegion(std::uint32_t*) {
    return largeAllocator_->AllocatePage(kRegionPageShift);
}

void SubRegionSource::ReleaseRegion(std::uint32_t*, void* base) {
    largeAllocator_->FreePage(base, kRegionPageShift);
}
