#include "string/IntegerDigits.h"

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

// "00" to "99": decimal digits go two at a time, halving the divisions.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint32_t kNineDigits = 1000000000;

char* WritePair(char* end, std::uint32_t pair) {
    end -= 2;
    end[0] = kDigitPairs[2 * pair];
    end[1] = kDigitPairs[2 * pair + 1];
    return end;
}

char* WriteDecimal32(char* end, std::uint32_t value) {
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
char* WriteDecimal(char* end, std::uint64_t value) {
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
char* WriteBitGroups(char* end, std::uint64_t value, unsigned bitsPerDigit, const char* digits) {
    const unsigned digitMask = (1u << bitsPerDigit) - 1;
    do {
        *--end = digits[static_cast<unsigned>(value) & digitMask];
        value >>= bitsPerDigit;
    } while (value != 0);
    return end;
}

}  // namespace

char* WriteIntegerDigits(char* end, std::uint64_t magnitude, char conversion) {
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
