/*
 * Checks integer and floating-point formatting into caller-supplied buffers, for narrow and wide
 * characters alike. Integer cases pass through FormatBoth, which compares the two widths before
 * returning one text, and decimal cases through ExpectDecimal, which also watches for writes
 * beyond the stated size.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "utility/NumberFormatting.h"

namespace {

// Narrows unit by unit, which keeps the text intact only because the expected output is plain
// ASCII.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Formats in both widths and checks that they agree before answering.
template <class Format>
std::string FormatBoth(Format format) {
    // The longest integer text is 32 binary digits, so with the terminator the buffers need room
    // for at least 33 units.
    char narrow[kFormatIntegerUnits];
    wchar_t wide[kFormatIntegerUnits];
    const std::string narrowText = format(narrow);
    EXPECT_EQ(Narrow(format(wide)), narrowText);
    return narrowText;
}

// Outside base ten the magnitude is written without a sign: -255 in base 16 is ff, not the two's
// complement ffffff01. The magnitude of INT32_MIN, 2147483648, fits only an unsigned value. Bases
// below 2 or above 16 give empty text.
TEST(FormatInt, WritesTheSignInBaseTenOnly) {
    const struct {
        std::int32_t value;
        int base;
        const char* text;
    } cases[] = {
        {-255, 16, "ff"}, {-255, 10, "-255"}, {255, 16, "ff"}, {0, 10, "0"}, {0, 2, "0"},
        {INT32_MIN, 10, "-2147483648"}, {INT32_MIN, 16, "80000000"},
        {INT32_MIN, 2, "10000000000000000000000000000000"}, {INT32_MAX, 8, "17777777777"},
        {35, 1, ""}, {35, 17, ""}, {35, 0, ""}, {35, -10, ""}, {-5, 7, "5"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(FormatBoth([&](auto* buffer) { return FormatInt(row.value, buffer, row.base); }),
                  row.text)
            << row.value << " base " << row.base;
    }
}

TEST(FormatUnsigned, NeverWritesASign) {
    const struct {
        std::uint32_t value;
        int base;
        const char* text;
    } cases[] = {
        {4294967295u, 16, "ffffffff"}, {4294967295u, 10, "4294967295"},
        {4294967295u, 2, "11111111111111111111111111111111"}, {0x80000000u, 10, "2147483648"},
        {10, 16, "a"}, {0, 16, "0"}, {7, 1, ""}, {7, 17, ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(
            FormatBoth([&](auto* buffer) { return FormatUnsigned(row.value, buffer, row.base); }),
            row.text)
            << row.value << " base " << row.base;
    }
}

// The size counts the terminator, and the text is what the buffer has to hold even when the result
// did not fit.
struct DecimalCase {
    double value;
    std::int32_t size;
    std::int32_t maxFractionDigits;
    const char* text;
    bool fits;
};

template <class Char>
void ExpectDecimal(const DecimalCase& row) {
    // The filler extends well past the largest size used, so a write beyond the size shows up as a
    // changed # at that index.
    std::basic_string<Char> buffer(512, Char('#'));
    const bool fits = FormatDecimalDouble(row.value, &buffer[0], row.size, row.maxFractionDigits);
    EXPECT_EQ(fits, row.fits) << row.value << " size " << row.size;
    // A size of zero or less leaves no room even for a terminator, so only the return value can be
    // checked.
    if (row.size > 0) {
        EXPECT_EQ(Narrow(std::wstring(buffer.c_str(), buffer.c_str() + std::char_traits<Char>::length(buffer.c_str()))), row.text)
            << row.value << " size " << row.size;
        EXPECT_EQ(buffer[static_cast<std::size_t>(row.size)], Char('#')) << "wrote past the size";
    }
}

TEST(FormatDecimalDouble, CutsFractionDigitsAndDropsTrailingZeros) {
    // Digits are cut, not rounded: 1.25 with one digit gives 1.2. Zeros directly after the point
    // do not use up the limit, and the rows that have them keep their trailing zeros: 0.05 with
    // three digits becomes 0.0500, and 0.001 with two becomes 0.0010.
    const DecimalCase cases[] = {
        {1.25, 32, 1, "1.2", true},
        {0.5, 32, 3, "0.5", true},
        {3.0, 32, 0, "3", true},
        {3.0, 32, 10, "3", true},
        {0.05, 32, 3, "0.0500", true},
        {-0.75, 32, 5, "-0.75", true},
        {-1250.0, 32, 2, "-1250", true},
        {0.0, 32, 4, "0", true},
        {-0.0, 32, 4, "0", true},
        {123.456, 32, 0, "123", true},
        {0.001, 32, 2, "0.0010", true},
        {1e20, 32, 3, "100000000000000000000", true},
        {1e-70, 32, 3, "0", true},
    };
    for (const DecimalCase& row : cases) {
        ExpectDecimal<char>(row);
        ExpectDecimal<wchar_t>(row);
    }
}

TEST(FormatDecimalDouble, KeepsWhatFitsWhenTheBufferIsShort) {
    // One unit of the size goes to the terminator, so 123.456 in 5 units leaves "123." and -2.5 in
    // 2 units leaves just the sign.
    const DecimalCase cases[] = {
        {0.05, 6, 3, "0.05", false},   // "0.050" loses the zero it was cut after
        {0.05, 5, 3, "0.05", false},
        {0.05, 7, 3, "0.0500", true},
        {123.456, 5, 3, "123.", false},
        {12345.0, 3, 3, "12", false},
        {12345.0, 1, 3, "", false},
        {-2.5, 2, 3, "-", false},
        {1.25, 0, 3, "", false},
        {1.25, -4, 3, "", false},
    };
    for (const DecimalCase& row : cases) {
        ExpectDecimal<char>(row);
        ExpectDecimal<wchar_t>(row);
    }
}

// Infinities and no-number values have no digits to cut; they are named.
TEST(FormatDecimalDouble, NamesValuesThatAreNotFinite) {
    // The names obey the size as digits do: -inf in 3 units keeps two characters and reports that
    // it did not fit.
    const DecimalCase cases[] = {
        {HUGE_VAL, 32, 3, "inf", true},
        {-HUGE_VAL, 32, 3, "-inf", true},
        {std::nan(""), 32, 3, "nan", true},
        {-HUGE_VAL, 3, 3, "-i", false},
    };
    for (const DecimalCase& row : cases) {
        ExpectDecimal<char>(row);
        ExpectDecimal<wchar_t>(row);
    }
}

TEST(FormatDecimalDouble, WritesTheExactDigitsOfTheLargestValues) {
    char buffer[400];
    ASSERT_TRUE(FormatDecimalDouble(1e300, buffer, sizeof buffer, 5));
    EXPECT_EQ(std::string(buffer).size(), 301u);
    // The double nearest to 1e300 is not exactly that power of ten. Its exact value departs from
    // it at the 18th digit, and those digits are written out rather than padded with zeros.
    EXPECT_EQ(std::string(buffer).substr(0, 20), "10000000000000000525");
    ASSERT_TRUE(FormatDecimalDouble(-1.7976931348623157e308, buffer, sizeof buffer, 5));
    // The largest double has 309 digits before the point, and the minus sign makes 310.
    EXPECT_EQ(std::string(buffer).size(), 310u);
    EXPECT_FALSE(FormatDecimalDouble(1e300, buffer, 100, 5));
    // A size of 100 keeps the first 99 characters and the terminator.
    EXPECT_EQ(std::string(buffer).size(), 99u);
}

}  // namespace
