#pragma once

#include <cstdint>

// The library's own UTF-8 <-> UTF-16 conversion. Each UTF-16 unit is one
// character: decoding keeps the low 16 bits of each code point, encoding
// writes each unit as 1 to 3 bytes.

// Decodes until the destination is full, the source ends or a sequence is
// bad (stopping where it starts). Answers the bytes consumed; produced
// receives the units written.
std::uint32_t DecodeUtf8(const unsigned char* bytes, std::uint32_t count, wchar_t* units,
                         std::uint32_t room, std::uint32_t* produced);

// Encodes until the source ends or the next unit's bytes no longer fit.
// Answers the units consumed; produced receives the bytes written.
std::uint32_t EncodeUtf8(const wchar_t* units, std::uint32_t count, unsigned char* bytes,
                         std::uint32_t room, std::uint32_t* produced);
