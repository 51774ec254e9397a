#pragma once

#include <cstdint>

// Memory straight from the process heap, for the few places that must not
// take it from the block pools (the page supply's own bookkeeping, which the
// pools depend on). Null when the heap has nothing to give.
void* ProcessHeapAllocate(std::uint32_t size);
void ProcessHeapFree(void* block);
