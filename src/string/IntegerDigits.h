#pragma once

#include <cstddef>
#include <cstdint>

// The digits of an integer magnitude exactly as C's printf writes them for
// a conversion without flags, width or precision: d, i and u in decimal, o in
// octal, x and X in hexadecimal with lower- or upper-case letters; no sign,
// no prefix, no leading zeros, and "0" for zero. That text is fixed by the C
// standard, so the formatter makes it itself rather than calling sprintf.
//
// Everything here is inline: the formatter writes digits for every integer
// conversion, and for the usual short values a call costs about as much as
// the digits themselves.

// Room for the digits of any 64-bit magnitude: 22 octal digits.
constexpr std::size_t kLongestIntegerDigits = 22;

namespace integer_digits {

inline constexpr char kLowerDigits[] = "0123456789abcdef";
inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

// "00" to "99": decimal digits go two at a time, halving the divisions.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr std::uint32_t kNineDigits = 1000000000;

inline char* WritePair(char* end, std::uint32_t pair) {
    end -= 2;
    end[0] = kDigitPairs[2 * pair];
    end[1] = kDigitPairs[2 * pair + 1];
    return end;
}

inline char* WriteDecimal32(char* end, std::uint32_t value) {
    while (value >= 100) {
        end = WritePair(end, value % 100);
        value /= 100;
    }
    if (value >= 10) {
        return WritePair(end, value);
    }
    *--end = static_cast<char>('0' + value);
    return end;
}

// A 64-bit division is a call into the compiler's run-time support on this
// processor, so the work is done in 32 bits, nine digits at a time; a
// group below the top one keeps its leading zeros.
inline char* WriteDecimal(char* end, std::uint64_t value) {
    while (value > UINT32_MAX) {
        const std::uint32_t group = static_cast<std::uint32_t>(value % kNineDigits);
        value /= kNineDigits;
        char* const groupStart = end - 9;
        for (char* digit = WriteDecimal32(end, group); digit != groupStart;) {
            *--digit = '0';
        }
        end = groupStart;
    }
    return WriteDecimal32(end, static_cast<std::uint32_t>(value));
}

// Octal and hexadecimal: each digit is a fixed number of bits.
template <class Value>
char* WriteBitGroupsOf(char* end, Value value, unsigned bitsPerDigit, const char* digits) {
    const unsigned digitMask = (1u << bitsPerDigit) - 1;
    do {
        *--end = digits[static_cast<unsigned>(value) & digitMask];
        value >>= bitsPerDigit;
    } while (value != 0);
    return end;
}

// Most values fit 32 bits, whose shifts cost less than 64-bit ones here.
inline char* WriteBitGroups(char* end, std::uint64_t value, unsigned bitsPerDigit,
                            const char* digits) {
    if (value <= UINT32_MAX) {
        return WriteBitGroupsOf(end, static_cast<std::uint32_t>(value), bitsPerDigit, digits);
    }
    return WriteBitGroupsOf(end, value, bitsPerDigit, digits);
}

}  // namespace integer_digits

// Writes the digits so that they end just before end, and answers where
// they begin. A conversion letter other than o, x or X writes decimal.
inline char* WriteIntegerDigits(char* end, std::uint64_t magnitude, char conversion) {
    using namespace integer_digits;
    switch (conversion) {
    case 'o':
        return WriteBitGroups(end, magnitude, 3, kLowerDigits);
    case 'x':
        return WriteBitGroups(end, magnitude, 4, kLowerDigits);
    case 'X':
        return WriteBitGroups(end, magnitude, 4, kUpperDigits);
    default:
        return WriteDecimal(end, magnitude);
    }
}
