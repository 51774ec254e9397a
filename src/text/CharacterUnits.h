#pragma once

#include <cstdint>

#include "text/CharacterEncoding.h"

// Character boundaries and byte classes of runs in each encoding. Counts are
// in units of the run's encoding. In UTF-16 a surrogate pair is one
// character, so that no step over characters cuts it in two. The
// double-byte code pages known here are exactly 932, 936, 949 and 950.

// Units of the character that starts at text, never more than available.
// For UTF-8 only the lead and the second byte are looked at.
std::uint32_t CharLengthAt(const void* text, std::uint32_t available, CharacterEncoding encoding);

// Units of the character that ends at end, never more than available. In a
// double-byte code page end - available must be a character boundary.
std::uint32_t CharLengthBefore(const void* end, std::uint32_t available,
                               CharacterEncoding encoding);

// Characters in a run of count units.
std::uint32_t CountChars(const void* text, std::uint32_t count, CharacterEncoding encoding);

// Units that the first characters characters of the run take; the run must
// hold that many.
std::uint32_t UnitsForChars(const void* text, std::uint32_t characters,
                            CharacterEncoding encoding);

bool IsLeadByte(unsigned char byte, CharacterEncoding encoding);
bool IsTrailByte(unsigned char byte, CharacterEncoding encoding);

// Trail bytes that a lead byte announces.
std::uint32_t TrailByteCount(unsigned char byte, CharacterEncoding encoding);

// Whether the run is well-formed in its encoding: complete UTF-8 sequences,
// UTF-16 without 0x0000, 0xFFFE or 0xFFFF, 7-bit ASCII; code pages always pass.
bool IsValidText(const void* text, std::uint32_t count, CharacterEncoding encoding);
