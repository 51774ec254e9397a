/*
 * Regions are mapped and unmapped whole through the Windows virtual memory calls.
 */
#include "memory/VirtualRegionSource.h"

#include <windows.h>

VirtualRegionSource::VirtualRegionSource()
    : PageAllocator(kUnitShift, kSmallestPageShift, kLargestPageShift) {}

VirtualRegionSource::~VirtualRegionSource() {
    ReleaseAllRegions();
}

void* VirtualRegionSource::ObtainRegion(std::uint32_t*) {
    // 32 units of 16 KB make 512 KB.
    return VirtualAlloc(nullptr, kUnitsPerRegion << kUnitShift, MEM_COMMIT, PAGE_READWRITE);
}

void VirtualRegionSource::ReleaseRegion(std::uint32_t*, void* base) {
    // MEM_RELEASE requires size 0 and the original base.
    VirtualFree(base, 0, MEM_RELEASE);
}
