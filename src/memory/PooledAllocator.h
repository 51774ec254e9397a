#pragma once

#include <cstddef>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "memory/LibAlloc.h"

// A standard allocator over LibAlloc/LibFree: every container and string of
// the library takes its storage through it. A request for zero elements
// gives null without reaching LibAlloc.
template <class T>
class PooledAllocator {
public:
    using value_type = T;

    PooledAllocator() noexcept = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count == 0) {
            return nullptr;
        }
        if (count > MaxElements()) {
            throw std::bad_array_new_length();
        }
        void* block = LibAlloc(static_cast<std::uint32_t>(count * sizeof(T)));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }

    // Containers check their sizes against this, so an impossible length is
    // their standard length error rather than a failed allocation.
    std::size_t max_size() const noexcept { return MaxElements(); }

    void deallocate(T* block, std::size_t) noexcept {
        if (block != nullptr) {
            LibFree(block);
        }
    }

    template <class U>
    bool operator==(const PooledAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const PooledAllocator<U>&) const noexcept { return false; }

private:
    // LibAlloc takes a 32-bit size and keeps a 4-byte header below 2 GB.
    static constexpr std::size_t MaxElements() { return 0x7FFFFFF0u / sizeof(T); }
};

using PooledString = std::basic_string<char, std::char_traits<char>, PooledAllocator<char>>;
using PooledWideString =
    std::basic_string<wchar_t, std::char_traits<wchar_t>, PooledAllocator<wchar_t>>;

template <class T>
using PooledVector = std::vector<T, PooledAllocator<T>>;

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using PooledUnorderedMap =
    std::unordered_map<Key, Value, Hash, Equal, PooledAllocator<std::pair<const Key, Value>>>;

template <class Key, class Value, class Less = std::less<Key>>
using PooledMap = std::map<Key, Value, Less, PooledAllocator<std::pair<const Key, Value>>>;
