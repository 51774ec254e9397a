#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// A standard allocator over a source of raw memory. Source names the pair of
// functions (Allocate answers null when it has nothing to give) and the
// largest request it takes. A request for zero elements gives null without
// reaching the source; containers check their sizes against max_size, so an
// impossible length is their standard length error; a source that has
// nothing to give is std::bad_alloc, the one way a standard allocator fails.
template <class T, class Source>
class SourceAllocator {
public:
    using value_type = T;

    SourceAllocator() noexcept = default;
    template <class U>
    SourceAllocator(const SourceAllocator<U, Source>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count == 0) {
            return nullptr;
        }
        if (count > max_size()) {
            throw std::bad_array_new_length();
        }
        void* block = Source::Allocate(static_cast<std::uint32_t>(count * sizeof(T)));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept {
        if (block != nullptr) {
            Source::Free(block);
        }
    }

    std::size_t max_size() const noexcept { return Source::kLargestRequest / sizeof(T); }

    template <class U>
    bool operator==(const SourceAllocator<U, Source>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const SourceAllocator<U, Source>&) const noexcept { return false; }
};
