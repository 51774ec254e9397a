#pragma once

#include <cstdint>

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
    case 0xF8:
        return 0x88;
    case 0xFC:
        return 0x84;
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
// bytes or a trail byte outside 0x80-0xBF.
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
        return 3;
    }
    if (!StartsWellFormedSequence(lead)) {
        return 0;
    }
    const std::uint32_t length = Utf8LengthFromLead(lead);
    if (available < length || bytes[1] < SmallestSecondByte(lead)) {
        return 0;
    }
    // The lead byte carries the top 7 - length bits of the code point, each
    // trail byte 6 more.
    std::uint32_t value = lead & (0x7Fu >> length);
    for (std::uint32_t index = 1; index < length; ++index) {
        const std::uint32_t bits = TrailBits(bytes[index]);
        if (bits >= 0x40) {
            return 0;
        }
        value = (value << 6) | bits;
    }
    *codePoint = value;
    return length;
}
