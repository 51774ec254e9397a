#pragma once

#include <cstdint>

// Numbers to text, for 8-bit text and, with the same rules, for UTF-16 text.

// Room, in units, that FormatInt and FormatUnsigned may need: 32 binary
// digits and the terminating zero.
constexpr std::uint32_t kFormatIntegerUnits = 33;

// Writes value in base (2 to 16) with the digits 0-9 and a-f, no leading
// zeros and a terminating zero unit. A negative value carries "-" in base 10
// only; other bases write its magnitude. A base outside 2 to 16 gives an
// empty text. Answers buffer, which must hold kFormatIntegerUnits.
char* FormatInt(std::int32_t value, char* buffer, int base);
wchar_t* FormatInt(std::int32_t value, wchar_t* buffer, int base);
char* FormatUnsigned(std::uint32_t value, char* buffer, int base);
wchar_t* FormatUnsigned(std::uint32_t value, wchar_t* buffer, int base);

// Writes value in fixed-point decimal with at most maxFractionDigits digits
// after the point, cut rather than rounded, and no trailing zeros after the
// last digit other than 0 of its exact expansion (to 64 places). Zeros
// between the point and the first digit of a value below 1 do not count
// towards the limit. Answers false when size is 0 or less, or when the text
// did not fit: the buffer then holds what fits, zero-terminated, with
// trailing zeros dropped when the cut fell among the fraction digits.
bool FormatDecimalDouble(double value, char* buffer, std::int32_t size,
                         std::int32_t maxFractionDigits);
bool FormatDecimalDouble(double value, wchar_t* buffer, std::int32_t size,
                         std::int32_t maxFractionDigits);
