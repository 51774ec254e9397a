#pragma once

#include <cstdint>

// Text to numbers, for 8-bit text and, with the same rules, for UTF-16 text.
// Every parser stops at the first character it cannot use and never fails
// otherwise.

// The run-time library's standard text-to-double conversion.
double ParseDouble(const char* text);
double ParseDouble(const wchar_t* text);

// The library's own decimal parser: white space, an optional sign, integer
// digits, an optional fraction after ".", an optional exponent after "e" or
// "E". end, when given, receives the first character not used.
double ParseDecimalDouble(const char* text, const char** end = nullptr);
double ParseDecimalDouble(const wchar_t* text, const wchar_t** end = nullptr);

// White space, an optional sign and decimal digits, accumulated in 64 bits
// without an overflow check.
std::int64_t ParseInt64(const char* text);
std::int64_t ParseInt64(const wchar_t* text);

// As the C library's wcstol and wcstoul: base 0 detects "0x"/"0X" (16) and a
// leading "0" (8), bases 2 to 36 are accepted, values out of range set errno
// to ERANGE and give the largest or smallest value, and text without digits
// gives 0 with end at the start of the text. A "0x" prefix without a
// hexadecimal digit after it counts as no digits. Another base gives 0, end
// at the start and errno EINVAL.
std::int32_t ParseLongWide(const wchar_t* text, const wchar_t** end, int base);
std::uint32_t ParseUnsignedLongWide(const wchar_t* text, const wchar_t** end, int base);

// An optional "0x" or "0X", then at most 8 (16) hexadecimal digits. The
// narrow forms skip white space first; the wide forms do not.
std::uint32_t ParseHex32(const char* text);
std::uint32_t ParseHex32(const wchar_t* text);
std::uint64_t ParseHex64(const char* text);
std::uint64_t ParseHex64(const wchar_t* text);

// base to the power exponent by repeated squaring in 32-bit integers (a
// result too large wraps around). A negative exponent gives 1 divided by
// the power in integer division, and 0 when that power is 0.
std::int32_t IntegerPower(std::int32_t base, std::int32_t exponent);
