#pragma once

#include <cstdint>

#include "string/ComString.h"
#include "text/CharacterEncoding.h"

// Conversions between KPString objects, whose text is UTF-8, and runs or
// strings in other encodings. The string filled is the kit's own, so that a
// failure to fill it arrives as its standard exception (std::bad_alloc,
// std::length_error), not as the table's structured one.

// Fills target with the UTF-8 form of the source run; answers the source
// units consumed.
std::uint32_t StringFromText(const void* source, std::uint32_t sourceCount,
                             CharacterEncoding sourceEncoding, ComString& target);

// Converts the string's text into the destination run; destinationCount
// holds the room on entry and the units produced on return. Answers the
// bytes of the string consumed.
std::uint32_t TextFromString(KPString* source, void* destination,
                             std::uint32_t* destinationCount,
                             CharacterEncoding destinationEncoding);

// Fills target with the UTF-8 form of source, whose bytes are in the given
// encoding. True when the whole source was converted. UTF-16 cannot be held
// in the bytes of a string: false, and target is left alone.
bool StringToInternal(KPString* source, CharacterEncoding encoding, ComString& target);

// Fills target with the bytes of source's UTF-8 text in the given encoding.
// True when the whole source was converted.
bool StringFromInternal(KPString* source, ComString& target, CharacterEncoding encoding);
