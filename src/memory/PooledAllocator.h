#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "memory/LibAlloc.h"
#include "memory/SourceAllocator.h"

// LibAlloc and LibFree as a source for SourceAllocator. LibAlloc takes a
// 32-bit size and keeps a 4-byte header below 2 GB.
struct LibAllocSource {
    static constexpr std::uint32_t kLargestRequest = 0x7FFFFFF0u;
    static void* Allocate(std::uint32_t size) { return LibAlloc(size); }
    static void Free(void* block) { LibFree(block); }
};

// The standard allocator over LibAlloc/LibFree: every container and string
// of the library takes its storage through it.
template <class T>
using PooledAllocator = SourceAllocator<T, LibAllocSource>;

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
