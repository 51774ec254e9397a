#pragma once

#include <cstdint>

// Whole-run steps for 7-bit text and for the direct widening and narrowing
// between bytes and UTF-16 units. Long runs go sixteen bytes at a time where
// the processor has SSE2.

// Bytes at the start of the run that are 0x7F or below.
std::uint32_t AsciiBytesAhead(const unsigned char* bytes, std::uint32_t count);

// Units at the start of the run that are 0x7F or below.
std::uint32_t AsciiUnitsAhead(const wchar_t* units, std::uint32_t count);

// Writes each byte as one UTF-16 unit.
void WidenBytes(const unsigned char* bytes, std::uint32_t count, wchar_t* units);

// Writes each UTF-16 unit as its low byte. units and bytes may be the same
// storage.
void NarrowToLowBytes(const wchar_t* units, std::uint32_t count, unsigned char* bytes);
