#pragma once

#include <cstddef>
#include <cstdint>

#include "string/ComString.h"

// A path split into its components, last first, each given back with a
// final "\\". When the slots run out, the last slot holds the whole rest of
// the path in front, as it is written.

// Bytes one slot of the byte form holds, with its NUL.
constexpr std::size_t kComponentSlotSize = 260;

// slots points to count slots of kComponentSlotSize bytes. False, with
// count 0, for an empty path, a component of no bytes or of 255 or more in
// a slot of its own, or a rest that does not fit its slot. Once count - 1
// slots are used, the rest goes into the last one as it is. A count of 0
// stores nothing and answers true.
bool SplitPathComponents(const char* path, char (*slots)[kComponentSlotSize],
                         std::uint32_t* count);

// components points to count strings, of which at most 32 are used. Every
// component is checked, also those that do not fit and go into the last
// string; only they are folded, so a path of no more components than
// strings gives each one alone. No slot limits; a path holding a NUL is
// refused.
bool SplitPathComponents(const ComString& path, ComString* components, std::uint32_t* count);

// The final component and everything in front of it, each with "\\"; rest
// is empty for a path of one component. Every component is checked.
bool SplitLastComponent(const ComString& path, ComString* last, ComString* rest);
