#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>

#include "memory/PooledAllocator.h"

// A set of 16-bit values (UTF-16 units, or double-byte character values)
// with its storage from the library allocator.
using UnitSet = std::unordered_set<std::uint16_t, std::hash<std::uint16_t>,
                                   std::equal_to<std::uint16_t>, PooledAllocator<std::uint16_t>>;
