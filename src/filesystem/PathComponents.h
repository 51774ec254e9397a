#pragma once

#include <cstddef>
#include <cstdint>

#include "string/ComString.h"

// A path split into its components, last first, each given back with a
// final "\\". When the slots run out, the last slot holds the whole rest of
// the path in front.

// Bytes one slot of the byte form holds, with its NUL.
constexpr std::size_t kComponentSlotSize = 260;

// slots points to count slots of kComponentSlotSize bytes. False, with
// count 0, for an empty path, a component of no bytes or of 255 or more, or
// a rest that does not fit its slot. A count of 0 stores nothing and
// answers true.
bool SplitPathComponents(const char* path, char (*slots)[kComponentSlotSize],
                         std::uint32_t* count);

// components points to count strings; the rule as above, without slot
// limits.
bool SplitPathComponents(const ComString& path, ComString* components, std::uint32_t* count);

// The final component and everything in front of it, each with "\\".
bool SplitLastComponent(const ComString& path, ComString* last, ComString* rest);
