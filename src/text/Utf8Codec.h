#pragma once

#include <cstdint>

// The library's own UTF-8 <-> UTF-16 conversion. Code points beyond 0xFFFF
// travel as surrogate pairs in UTF-16 and as four bytes in UTF-8; UTF-8 that
// is no Unicode scalar value (a surrogate, a code point beyond 0x10FFFF, any
// five- or six-byte form) is a bad sequence.

// Which loops convert: vector blocks where the processor has the features
// they need (SSSE3 blocks of sixteen bytes to decode; SSE2 blocks of eight
// units to encode, with SSSE3 byte shuffles where there is SSSE3); the SSE2
// blocks alone, as on a processor with SSE2 but without SSSE3; or the
// unit-by-unit loop alone, as on a processor without either. All give the
// same units, counts and stopping points.
enum class Utf8Loops { Fastest, Sse2Blocks, UnitByUnit };

// Decodes until the destination is full, the source ends or a sequence is
// bad (stopping where it starts). Answers the bytes consumed; produced
// receives the units written. Nothing beyond those units is written.
std::uint32_t DecodeUtf8(const unsigned char* bytes, std::uint32_t count, wchar_t* units,
                         std::uint32_t room, std::uint32_t* produced,
                         Utf8Loops loops = Utf8Loops::Fastest);

// Encodes until the source ends or the next character's bytes no longer
// fit. A surrogate without its partner is written as three bytes, as any
// other unit of the 16-bit range. Answers the units consumed; produced
// receives the bytes written. Where the room runs out first, up to three
// bytes of it after those written may have been written over.
std::uint32_t EncodeUtf8(const wchar_t* units, std::uint32_t count, unsigned char* bytes,
                         std::uint32_t room, std::uint32_t* produced,
                         Utf8Loops loops = Utf8Loops::Fastest);
