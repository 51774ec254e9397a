#pragma once

#include <cstdint>

// How UTF-16 carries the code points beyond 0xFFFF: a high surrogate
// (0xD800-0xDBFF) followed by a low one (0xDC00-0xDFFF). A surrogate on its
// own is no character.

constexpr std::uint32_t kFirstHighSurrogate = 0xD800;
constexpr std::uint32_t kFirstLowSurrogate = 0xDC00;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;
constexpr std::uint32_t kFirstBeyondUnit = 0x10000;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

constexpr bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate;
}

constexpr bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= kFirstLowSurrogate && unit <= kLastSurrogate;
}

constexpr bool IsSurrogate(std::uint32_t unit)
{
    return (unit & 0xF800u) == kFirstHighSurrogate;
}

// What UTF-16 can carry: any code point up to 0x10FFFF except the
// surrogates themselves.
constexpr bool IsScalarValue(std::uint32_t codePoint)
{
    return codePoint <= kLastCodePoint && !IsSurrogate(codePoint);
}

// The code point that a high and a low surrogate stand for.
constexpr std::uint32_t CodePointOfPair(std::uint32_t high, std::uint32_t low)
{
    return kFirstBeyondUnit + ((high - kFirstHighSurrogate) << 10) + (low - kFirstLowSurrogate);
}

constexpr wchar_t HighSurrogateOf(std::uint32_t codePoint)
{
    return static_cast<wchar_t>(kFirstHighSurrogate + ((codePoint - kFirstBeyondUnit) >> 10));
}

constexpr wchar_t LowSurrogateOf(std::uint32_t codePoint)
{
    return static_cast<wchar_t>(kFirstLowSurrogate + ((codePoint - kFirstBeyondUnit) & 0x3FF));
}

// Whether units[0] and units[1] form a pair; available is the units there.
inline bool StartsSurrogatePair(const wchar_t* units, std::uint32_t available)
{
    return available >= 2 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]);
}

// Whether the two units before end form a pair.
inline bool EndsSurrogatePair(const wchar_t* end, std::uint32_t available)
{
    return available >= 2 && IsLowSurrogate(end[-1]) && IsHighSurrogate(end[-2]);
}
