#pragma once

#include <cstdint>

#include "text/CharacterEncoding.h"

// Counts are in units of each run's encoding (bytes, or 16-bit units for
// UTF-16). The locale and internal encodings are resolved on every call.

// Converts a run from one encoding into another. destinationCount holds the
// room on entry and the units produced on return. Answers the source units
// consumed; 0, with nothing produced, on failure. A conversion that would
// change the length of the text in place is refused with destinationCount
// left as it was. UTF-8 decoding stops at the first bad or truncated
// sequence, so the caller compares the consumed count with the source count.
// Where the room runs out before the source does, the few units of the room
// after those produced may have been written over; nothing beyond what the
// text needs is ever written.
std::uint32_t ConvertText(const void* source, std::uint32_t sourceCount,
                          CharacterEncoding sourceEncoding, void* destination,
                          std::uint32_t* destinationCount,
                          CharacterEncoding destinationEncoding);

// Decodes the character that starts at text as one UTF-16 unit (its high
// surrogate for a character beyond 0xFFFF). count holds the units available
// on entry and the units consumed on return (0 when nothing could be
// decoded).
wchar_t DecodeCharAt(const void* text, std::uint32_t* count, CharacterEncoding encoding);

// Decodes the character that ends at end as one UTF-16 unit, as
// DecodeCharAt does. count holds the units available before end on entry and
// the units consumed on return.
wchar_t DecodeCharBefore(const void* end, std::uint32_t* count, CharacterEncoding encoding);

// Writes a zero unit at index (16-bit for UTF-16, else one byte); answers
// the index.
std::uint32_t TerminateText(void* buffer, std::uint32_t index, CharacterEncoding encoding);
