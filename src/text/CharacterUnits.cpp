#include "text/CharacterUnits.h"

#include <algorithm>
#include <iterator>

#include "text/AsciiRun.h"
#include "text/SurrogatePair.h"
#include "text/Utf8Sequence.h"

namespace {

// Both ends belong to the range.
struct ByteRange {
    unsigned char first;
    unsigned char last;
};

// Stands in for the second range of a code page that has only one.
constexpr ByteRange kNoBytes = {0xFF, 0x00};

// Lead and trail ranges may overlap, so a byte's role can depend on the bytes before it; in 932,
// 0x81 can be either.
struct DoubleByteCodePage {
    CharacterEncoding codePage;
    ByteRange lead[2];
    ByteRange trail[2];
};

constexpr DoubleByteCodePage kDoubleByteCodePages[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {936, {{0xA1, 0xFC}, kNoBytes}, {{0xA1, 0xFE}, kNoBytes}},
    {949, {{0xB0, 0xC8}, kNoBytes}, {{0xA1, 0xFE}, kNoBytes}},
    {950, {{0x81, 0xFE}, kNoBytes}, {{0x40, 0x7E}, {0xA1, 0xFE}}},
};

// Units available when the run has no stated end.
constexpr std::uint32_t kUnlimited = 0xFFFFFFFFu;

// Null means the encoding has no double-byte characters in the table, as for 1252 or UTF-8;
// callers then answer false for lead and trail alike.
const DoubleByteCodePage* FindDoubleByteCodePage(CharacterEncoding encoding)
{
    for (const DoubleByteCodePage& entry : kDoubleByteCodePages) {
        if (entry.codePage == encoding) {
            return &entry;
        }
    }
    return nullptr;
}

bool InEither(unsigned char byte, const ByteRange (&ranges)[2])
{
    return std::any_of(std::begin(ranges), std::end(ranges), [byte](const ByteRange& range) {
        // kNoBytes never matches, since no byte is both at least 0xFF and at most 0x00.
        return byte >= range.first && byte <= range.last;
    });
}

bool IsDoubleByteLead(unsigned char byte, CharacterEncoding encoding)
{
    const DoubleByteCodePage* codePage = FindDoubleByteCodePage(encoding);
    return codePage != nullptr && InEither(byte, codePage->lead);
}

bool IsDoubleByteTrail(unsigned char byte, CharacterEncoding encoding)
{
    const DoubleByteCodePage* codePage = FindDoubleByteCodePage(encoding);
    return codePage != nullptr && InEither(byte, codePage->trail);
}

// In UTF-16 a surrogate pair is one character of two units; every other
// unit, a lone surrogate too, is one.
std::uint32_t Utf16LengthAt(const void* text, std::uint32_t available)
{
    return StartsSurrogatePair(static_cast<const wchar_t*>(text), available) ? 2 : 1;
}

std::uint32_t Utf16LengthBefore(const void* end, std::uint32_t available)
{
    return EndsSurrogatePair(static_cast<const wchar_t*>(end), available) ? 2 : 1;
}

std::uint32_t CountUtf16Chars(const wchar_t* units, std::uint32_t count)
{
    std::uint32_t characters = 0;
    for (std::uint32_t index = 0; index < count; ++characters) {
        index += Utf16LengthAt(units + index, count - index);
    }
    return characters;
}

// Length of the character at bytes by its first (and for UTF-8 its second)
// byte, before it is held to the units available. encoding is resolved.
std::uint32_t AnnouncedLength(const unsigned char* bytes, std::uint32_t available,
                              CharacterEncoding encoding)
{
    if (encoding == EncodingUtf8) {
        // A lead byte counts as a sequence only if a trail follows: E2 82 AC announces 3, but E2
        // 41 gives 1, so the letter 0x41 is not swallowed. The test of available keeps bytes[1]
        // from being read past the run.
        const bool startsSequence =
            IsUtf8Lead(bytes[0]) && available >= 2 && IsUtf8Trail(bytes[1]);
        return startsSequence ? Utf8LengthFromLead(bytes[0]) : 1;
    }
    return IsDoubleByteLead(bytes[0], encoding) ? 2 : 1;
}

// Steps back over trail bytes and adds one for the byte before them: for E2 82 AC, two trails give
// 3.
std::uint32_t Utf8LengthBefore(const unsigned char* end, std::uint32_t available)
{
    std::uint32_t trails = 0;
    while (trails < available && IsUtf8Trail(end[-1 - static_cast<std::ptrdiff_t>(trails)])) {
        ++trails;
    }
    // If the run holds nothing but trails, there is no byte left to add, and the whole run is the
    // length.
    return std::min(trails + 1, available);
}

// Walks from a character boundary available bytes before end: the last
// character is two bytes when a lead byte took the byte before end as its
// trail.
std::uint32_t DoubleByteLengthBefore(const unsigned char* end, std::uint32_t available,
                                     CharacterEncoding encoding)
{
    enum class Position { SingleByte, Lead, Trail };
    // Looking only at the last bytes would not do: in 932, 81 81 ends in a pair, but 81 81 81 goes
    // lead, trail, lead and ends in a lone byte, giving 1. The cost therefore grows with
    // available.
    Position position = Position::SingleByte;
    for (const unsigned char* byte = end - available; byte != end; ++byte) {
        if (position == Position::Lead) {
            // Whatever follows a lead is taken as its trail, without a check against the trail
            // ranges, just as AnnouncedLength does.
            position = Position::Trail;
        } else {
            position = IsDoubleByteLead(*byte, encoding) ? Position::Lead : Position::SingleByte;
        }
    }
    return position == Position::Trail ? 2 : 1;
}

}  // namespace

std::uint32_t CharLengthAt(const void* text, std::uint32_t available, CharacterEncoding encoding)
{
    if (available == 0) {
        return 0;
    }
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    if (resolved == EncodingAscii) {
        return 1;
    }
    if (resolved == EncodingUtf16) {
        return Utf16LengthAt(text, available);
    }
    // A character cut off by the end of the run counts only the units there.
    return std::min(
        AnnouncedLength(static_cast<const unsigned char*>(text), available, resolved), available);
}

std::uint32_t CharLengthBefore(const void* end, std::uint32_t available,
                               CharacterEncoding encoding)
{
    if (available == 0) {
        return 0;
    }
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    if (resolved == EncodingAscii) {
        return 1;
    }
    if (resolved == EncodingUtf16) {
        return Utf16LengthBefore(end, available);
    }
    const auto* endByte = static_cast<const unsigned char*>(end);
    if (resolved == EncodingUtf8) {
        return Utf8LengthBefore(endByte, available);
    }
    return DoubleByteLengthBefore(endByte, available, resolved);
}

std::uint32_t CountChars(const void* text, std::uint32_t count, CharacterEncoding encoding)
{
    if (count == 0) {
        return 0;
    }
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    if (resolved == EncodingAscii) {
        return count;
    }
    if (resolved == EncodingUtf16) {
        return CountUtf16Chars(static_cast<const wchar_t*>(text), count);
    }
    const auto* bytes = static_cast<const unsigned char*>(text);
    if (resolved == EncodingUtf8) {
        return static_cast<std::uint32_t>(
            std::count_if(bytes, bytes + count, [](unsigned char byte) { return !IsUtf8Trail(byte); }));
    }
    std::uint32_t characters = 0;
    for (std::uint32_t index = 0; index < count; ++characters) {
        index += IsDoubleByteLead(bytes[index], resolved) ? 2 : 1;
    }
    return characters;
}

// The run has no stated end, and a zero unit counts as a character like any other, so the caller
// must know that text holds at least this many characters.
std::uint32_t UnitsForChars(const void* text, std::uint32_t characters,
                            CharacterEncoding encoding)
{
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    const std::uint32_t unitBytes = UnitBytes(resolved);
    const auto* at = static_cast<const unsigned char*>(text);
    std::uint32_t units = 0;
    for (std::uint32_t character = 0; character < characters; ++character) {
        const std::uint32_t length = CharLengthAt(at, kUnlimited, resolved);
        units += length;
        // Lengths are in units but at moves in bytes: three UTF-16 characters return 3 and advance
        // it by 6.
        at += length * unitBytes;
    }
    return units;
}

// Judges the byte value alone, without its neighbours. ASCII and UTF-16 have no table entry and
// give false.
bool IsLeadByte(unsigned char byte, CharacterEncoding encoding)
{
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    if (resolved == EncodingUtf8) {
        return IsUtf8Lead(byte);
    }
    return IsDoubleByteLead(byte, resolved);
}

// True means only that the byte could be a trail: in 932, 0x41 qualifies and is also a plain
// letter.
bool IsTrailByte(unsigned char byte, CharacterEncoding encoding)
{
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    if (resolved == EncodingUtf8) {
        return IsUtf8Trail(byte);
    }
    return IsDoubleByteTrail(byte, resolved);
}

// The number of bytes expected after this one, 0 when it stands alone or cannot start a sequence.
std::uint32_t TrailByteCount(unsigned char byte, CharacterEncoding encoding)
{
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    if (resolved == EncodingUtf8) {
        return StartsWellFormedSequence(byte) ? Utf8LengthFromLead(byte) - 1 : 0;
    }
    return IsDoubleByteLead(byte, resolved) ? 1 : 0;
}

// An empty run is valid in every encoding.
bool IsValidText(const void* text, std::uint32_t count, CharacterEncoding encoding)
{
    const CharacterEncoding resolved = ResolveEncoding(encoding);
    const auto* bytes = static_cast<const unsigned char*>(text);
    if (resolved == EncodingUtf8) {
        for (std::uint32_t index = 0; index < count;) {
            std::uint32_t codePoint;
            const std::uint32_t length = DecodeUtf8Sequence(bytes + index, count - index, &codePoint);
            // A length of 0 marks a sequence that does not decode; returning here also keeps the
            // loop from standing still.
            if (length == 0) {
                return false;
            }
            index += length;
        }
        return true;
    }
    if (resolved == EncodingUtf16) {
        const auto* units = static_cast<const wchar_t*>(text);
        return std::none_of(units, units + count, [](wchar_t unit) {
            // A zero unit is refused, so count must leave out a terminator. Surrogates pass, as
            // each unit is a character by itself.
            return unit == 0x0000 || unit == 0xFFFE || unit == 0xFFFF;
        });
    }
    if (resolved == EncodingAscii) {
        return AsciiBytesAhead(bytes, count) == count;
    }
    // Code page text is accepted without looking at its bytes.
    return true;
}
