#pragma once

#include <cstdint>

#include "text/SurrogatePair.h"

// Byte classes and sequence decoding of UTF-8, shared by the conversion
// loops and the character helpers. In the header so that they inline into
// the loops over whole runs.

// Lead bytes 0xC0-0xFD start a sequence of 2 to 6 bytes.
constexpr bool IsUtf8Lead(std::uint32_t byte)
{
    return byte >= 0xC0 && byte <= 0xFD;
}

constexpr bool IsUtf8Trail(std::uint32_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// Bytes of the sequence that a lead byte announces.
constexpr std::uint32_t Utf8LengthFromLead(std::uint32_t lead)
{
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    if (lead < 0xF8) {
        return 4;
    }
    return lead < 0xFC ? 5 : 6;
}

// Lead bytes 0xC0 and 0xC1 can only start overlong two-byte forms.
constexpr bool StartsWellFormedSequence(std::uint32_t lead)
{
    return lead >= 0xC2 && lead <= 0xFD;
}

// The smallest second byte after the lead that is not an overlong form.
constexpr std::uint32_t SmallestSecondByte(std::uint32_t lead)
{
    switch (lead) {
    case 0xE0:
        return 0xA0;
    case 0xF0:
        return 0x90;
    default:
        return 0x80;
    }
}

// The six payload bits of a trail byte; 0x40 or more for any other byte.
constexpr std::uint32_t TrailBits(std::uint32_t byte)
{
    return byte ^ 0x80u;
}

// Decodes the sequence that starts at bytes (at least one byte available).
// Answers its length and stores the code point, or answers 0 when the
// sequence is bad: a lead byte that starts none, an overlong form, missing
// bytes, a trail byte outside 0x80-0xBF, or a code point that is no scalar
// value (a surrogate, or beyond 0x10FFFF as every five- and six-byte form is).
inline std::uint32_t DecodeUtf8Sequence(const unsigned char* bytes, std::uint32_t available,
                                        std::uint32_t* codePoint)
{
    const std::uint32_t lead = bytes[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    // Two- and three-byte forms, which hold the rest of the 16-bit range,
    // are the commonest after 7-bit text and are settled first.
    if (lead >= 0xC2 && lead < 0xE0) {
        if (available < 2 || TrailBits(bytes[1]) >= 0x40) {
            return 0;
        }
        *codePoint = ((lead & 0x1F) << 6) | TrailBits(bytes[1]);
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        if (available < 3 || bytes[1] < SmallestSecondByte(lead) ||
            TrailBits(bytes[1]) >= 0x40 || TrailBits(bytes[2]) >= 0x40) {
            return 0;
        }
        *codePoint = ((lead & 0x0F) << 12) | (TrailBits(bytes[1]) << 6) | TrailBits(bytes[2]);
        // Three bytes reach no further than 0xFFFF; only the surrogates
        // among them are no characters.
        return IsSurrogate(*codePoint) ? 0 : 3;
    }
    if (lead < 0xF0 || lead > 0xF7) {
        return 0;
    }
    if (available < 4 || bytes[1] < SmallestSecondByte(lead) || TrailBits(bytes[1]) >= 0x40 ||
        TrailBits(bytes[2]) >= 0x40 || TrailBits(bytes[3]) >= 0x40) {
        return 0;
    }
    *codePoint = ((lead & 0x07) << 18) | (TrailBits(bytes[1]) << 12) |
                 (TrailBits(bytes[2]) << 6) | TrailBits(bytes[3]);
    return IsScalarValue(*codePoint) ? 4 : 0;
}
