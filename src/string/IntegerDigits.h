#pragma once

#include <cstddef>
#include <cstdint>

// The digits of an integer magnitude exactly as C's printf writes them for
// a conversion without flags, width or precision: d, i and u in decimal, o in
// octal, x and X in hexadecimal with lower- or upper-case letters; no sign,
// no prefix, no leading zeros, and "0" for zero. That text is fixed by the C
// standard, so the formatter makes it itself rather than calling sprintf.

// Room for the digits of any 64-bit magnitude: 22 octal digits.
constexpr std::size_t kLongestIntegerDigits = 22;

// Writes the digits so that they end just before end, and answers where
// they begin. A conversion letter other than o, x or X writes decimal.
char* WriteIntegerDigits(char* end, std::uint64_t magnitude, char conversion);
