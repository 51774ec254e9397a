#pragma once

#include <cstdint>

#include "text/CharacterEncoding.h"

// How far a caret moves over one displayed character: one character of the
// encoding, or a whole Thai cluster in UTF-8 and UTF-16 text. Counts are in
// units of the encoding.

// The units of the displayed character that starts at text.
std::uint32_t NextClusterLength(const void* text, std::uint32_t available,
                                CharacterEncoding encoding);

// The units of the displayed character that ends at end.
std::uint32_t PreviousClusterLength(const void* end, std::uint32_t available,
                                    CharacterEncoding encoding);
