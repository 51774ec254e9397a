#pragma once

#include <cstdint>

// How a run of text is stored. The unit of a run is one byte, except for
// UTF-16, whose unit is one 16-bit value. Any value not named here is a
// Windows code page number (932, 936, 949, 950, 1252, ...).
typedef std::int32_t CharacterEncoding;

// 7-bit text, one byte per character.
constexpr CharacterEncoding EncodingAscii = 0;
// UTF-8, sequences of up to 6 bytes.
constexpr CharacterEncoding EncodingUtf8 = 8;
// UTF-16 units in machine order; each unit is one character (no pairs).
constexpr CharacterEncoding EncodingUtf16 = 16;
// The ANSI code page of the current run-time locale, resolved on every call.
constexpr CharacterEncoding EncodingLocale = -1;
// The library's own string encoding, which is UTF-8.
constexpr CharacterEncoding EncodingInternal = -2;

// Bytes in one unit of a run in a resolved encoding: two for UTF-16, one for
// every other.
constexpr std::uint32_t UnitBytes(CharacterEncoding encoding)
{
    return encoding == EncodingUtf16 ? 2 : 1;
}

// The stored form an encoding stands for: the internal encoding is UTF-8 and
// the locale encoding is the locale's code page (0 when it is unknown).
CharacterEncoding ResolveEncoding(CharacterEncoding encoding);
