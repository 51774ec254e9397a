#pragma once

#include <cstddef>
#include <new>

#include "memory/ProcessHeap.h"

// A standard allocator over the process heap, for containers that serve the
// block pools and so must never allocate from them. A failed allocation is
// reported as std::bad_alloc, which the one user catches.
template <class T>
class ProcessHeapAllocator {
public:
    using value_type = T;

    ProcessHeapAllocator() noexcept = default;
    template <class U>
    ProcessHeapAllocator(const ProcessHeapAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > kMaxBytes / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* block = ProcessHeapAllocate(static_cast<std::uint32_t>(count * sizeof(T)));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept { ProcessHeapFree(block); }

    template <class U>
    bool operator==(const ProcessHeapAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const ProcessHeapAllocator<U>&) const noexcept { return false; }

private:
    static constexpr std::size_t kMaxBytes = 0x7FFFFFFFu;
};
