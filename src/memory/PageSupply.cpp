#include "memory/PageSupply.h"

namespace {

PageAllocator& AllocatorFor(unsigned pageShift) {
    if (pageShift < VirtualRegionSource::kSmallestPageShift) {
        return g_smallPageAllocator;
    }
    return g_largePageAllocator;
}

}  // namespace

// The page lock is entered by name rather than through its table: these two
// are the only callers and always hold it for one short map operation.
void* GetPage(unsigned pageShift) {
    g_pageLock.CriticalSection::Lock();
    void* page = AllocatorFor(pageShift).AllocatePage(pageShift);
    g_pageLock.CriticalSection::Unlock();
    return page;
}

void PutPage(void* page, unsigned pageShift) {
    g_pageLock.CriticalSection::Lock();
    AllocatorFor(pageShift).FreePage(page, pageShift);
    g_pageLock.CriticalSection::Unlock();
}
