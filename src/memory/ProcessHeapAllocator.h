#pragma once

#include <cstdint>

#include "memory/ProcessHeap.h"
#include "memory/SourceAllocator.h"

// The process heap as a source for SourceAllocator.
struct ProcessHeapSource {
    static constexpr std::uint32_t kLargestRequest = 0x7FFFFFFFu;
    static void* Allocate(std::uint32_t size) { return ProcessHeapAllocate(size); }
    static void Free(void* block) { ProcessHeapFree(block); }
};

// A standard allocator over the process heap, for containers that serve the
// block pools and so must never allocate from them. A failed allocation is
// reported as std::bad_alloc, which the one user catches.
template <class T>
using ProcessHeapAllocator = SourceAllocator<T, ProcessHeapSource>;
