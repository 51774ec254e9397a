/*
 * Checks text-to-number conversion and integer powers against fixed tables and, where exact bits,
 * errno or the end pointer matter, against the C runtime called in the same process. Tables
 * written in ASCII are widened row by row, so a failure in just one width points at that form.
 * Doubles are compared by their stored bits where rounding is the subject. errno and the x87
 * control word belong to the thread, so tests that depend on them set them just before the call
 * and read them just after, before an assertion can disturb them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <float.h>
#include <string>

#include "utility/NumberParsing.h"

namespace {

// The tables are written once in ASCII; every row also runs through the
// wide form.
std::wstring Widen(const char* text) {
    // Each char is converted on its own, without a code page, so one input char gives one wide
    // unit and an end offset means the same in both widths.
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

struct DecimalCase {
    const char* text;
    double value;
    // Characters consumed from the start of the text, leading white space included. 0 means
    // nothing was read and the end pointer is back at the start.
    std::ptrdiff_t end;
};

TEST(ParseDecimalDouble, ReadsSignDigitsFractionAndExponentInBothWidths) {
    // " -12.5e2" is read whole, 8 characters. "12e" ends at 3: the e is consumed even without
    // digits after it, where strtod would stop at 2. "1.5e1.5" takes 1 as the exponent and stops
    // at the second point.
    const DecimalCase cases[] = {
        {" -12.5e2", -1250.0, 8}, {"abc", 0.0, 0},      {"+.5x", 0.5, 3},
        {"2.5E+3", 2500.0, 6},    {"\t7E-1", 0.7, 5},   {"42", 42.0, 2},
        {"-0.25", -0.25, 5},      {"12e", 12.0, 3},     {"1.5e1.5", 15.0, 5},
    };
    for (const DecimalCase& row : cases) {
        const char* end = nullptr;
        // EXPECT_DOUBLE_EQ tolerates a few units in the last place; exact bits are left to the
        // tests below.
        EXPECT_DOUBLE_EQ(ParseDecimalDouble(row.text, &end), row.value) << row.text;
        EXPECT_EQ(end - row.text, row.end) << row.text;
        // wideEnd will point into this string's buffer, so it has to be a named local that
        // outlives the subtraction.
        const std::wstring wide = Widen(row.text);
        const wchar_t* wideEnd = nullptr;
        EXPECT_DOUBLE_EQ(ParseDecimalDouble(wide.c_str(), &wideEnd), row.value) << row.text;
        EXPECT_EQ(wideEnd - wide.c_str(), row.end) << row.text;
    }
}

// The bits of a double as stored: a value still held in an x87 register may
// carry more precision than the double it stands for.
std::uint64_t BitsOf(double value) {
    std::uint64_t bits = 0;
    // Copying the bytes is the permitted way to see a double's representation; reading it through
    // a cast pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Exponents beyond 9 are where a 32-bit power of ten would overflow; each
// of these must give exactly the double the runtime's strtod gives.
TEST(ParseDecimalDouble, LargeExponentsGiveTheRuntimesDoubles) {
    // 1e22 is the largest power of ten a double holds exactly. The negative exponents have no
    // exact double, so their last bit shows how the scaling rounds.
    const char* texts[] = {"1e10", "1e22", "1e-10", "3e15", "12e20", "7e-22", "-5e18", "1e0"};
    for (const char* text : texts) {
        const std::uint64_t expected = BitsOf(std::strtod(text, nullptr));
        EXPECT_EQ(BitsOf(ParseDecimalDouble(text)), expected) << text;
        EXPECT_EQ(BitsOf(ParseDecimalDouble(Widen(text).c_str())), expected) << text;
    }
    // A check that does not rely on strtod: 10^10 is above 2^32, and a power wrapped to 32 bits
    // would give 1410065408.
    EXPECT_EQ(BitsOf(ParseDecimalDouble("1e10")), BitsOf(10000000000.0));
}

// 0.3 + 0.02 + 0.002 as doubles: the last bits depend on the precision the
// sums are rounded to, which the calling thread's x87 control word sets.
TEST(ParseDecimalDouble, SameBitsWhateverTheCallersX87Precision) {
    // With a mask of 0, _controlfp changes nothing and just reports the current word.
    const unsigned callers = _controlfp(0, 0) & _MCW_PC;
    for (const unsigned precision : {_PC_53, _PC_64, _PC_24}) {
        _controlfp(precision, _MCW_PC);
        const double narrow = ParseDecimalDouble("0.322");
        const double wide = ParseDecimalDouble(L"0.322");
        const unsigned after = _controlfp(0, 0) & _MCW_PC;
        // Restored before the assertions, so gtest's own code runs with the precision the thread
        // came with.
        _controlfp(callers, _MCW_PC);
        // This is one unit in the last place above the double nearest to 0.322, which ends in
        // F7CF. A conversion that rounds the whole text once, as strtod does, would therefore fail
        // here.
        EXPECT_EQ(BitsOf(narrow), 0x3FD49BA5E353F7D0u) << "precision " << precision;
        EXPECT_EQ(BitsOf(wide), 0x3FD49BA5E353F7D0u) << "precision " << precision;
        EXPECT_EQ(after, precision) << "the caller's precision is given back";
    }
}

TEST(ParseDecimalDouble, HugeExponentsSaturateInsteadOfWrapping) {
    // The exponent's own digits do not fit 32 bits, so it has to be limited while it is read; its
    // sign then decides between infinity and zero.
    EXPECT_EQ(ParseDecimalDouble("1e99999999999999"), HUGE_VAL);
    EXPECT_EQ(ParseDecimalDouble("1e-99999999999999"), 0.0);
    // 4294967297 is 2^32 + 1: an exponent that wrapped would be read as 1 and give 10.
    EXPECT_EQ(ParseDecimalDouble("1e4294967297"), HUGE_VAL);
}

// An exponent that scales past the range of a double leaves a zero
// mantissa zero rather than making it no number.
TEST(ParseDecimalDouble, ZeroStaysZeroUnderAnyExponent) {
    for (const char* text : {"0e5000", "0.000e99999999999999", "-0e4294967297", "0e-5000"}) {
        const char* end = nullptr;
        const double value = ParseDecimalDouble(text, &end);
        EXPECT_EQ(value, 0.0) << text;
        // -0.0 compares equal to 0.0, so the check above cannot see a lost minus sign.
        EXPECT_EQ(std::signbit(value), text[0] == '-') << text;
        // The digits of an exponent too large to matter must still be consumed.
        EXPECT_EQ(*end, '\0') << text;
        EXPECT_EQ(ParseDecimalDouble(Widen(text).c_str()), 0.0) << text;
    }
}

TEST(ParseDouble, UsesTheRuntimeConversion) {
    EXPECT_EQ(ParseDouble("  0.1e-3xyz"), std::strtod("0.1e-3", nullptr));
    EXPECT_EQ(ParseDouble(L"-2.5"), -2.5);
}

TEST(ParseInt64, ReadsDecimalDigitsInSixtyFourBits) {
    // The magnitude of INT64_MIN is one more than INT64_MAX, so building a positive signed value
    // and negating it last would overflow. In "- 1" the space parts the sign from the digit, and
    // the result is 0.
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"  -9223372036854775808", INT64_MIN}, {"9223372036854775807", INT64_MAX},
        {"123abc", 123}, {"+42", 42}, {"x1", 0}, {"", 0}, {"- 1", 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ParseInt64(row.text), row.value) << row.text;
        EXPECT_EQ(ParseInt64(Widen(row.text).c_str()), row.value) << row.text;
    }
}

TEST(ParseHex, ReadsAtMostTheDigitsOfItsWidth) {
    // Surplus digits are left unread rather than shifted through: "123456789" gives the 32-bit
    // form 0x12345678, not 0x23456789. The 0x prefix does not count towards the 8 or 16 digits,
    // and a prefix with nothing after it gives 0.
    const struct {
        const char* text;
        std::uint32_t value32;
        std::uint64_t value64;
    } cases[] = {
        {"0x1aF", 0x1AF, 0x1AF},
        {"123456789", 0x12345678, 0x123456789},
        {"0X123456789abcdef01", 0x12345678, 0x123456789ABCDEF0ull},
        {"ffG", 0xFF, 0xFF},
        {"0x", 0, 0},
        {"", 0, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ParseHex32(row.text), row.value32) << row.text;
        EXPECT_EQ(ParseHex32(Widen(row.text).c_str()), row.value32) << row.text;
        EXPECT_EQ(ParseHex64(row.text), row.value64) << row.text;
        EXPECT_EQ(ParseHex64(Widen(row.text).c_str()), row.value64) << row.text;
    }
}

TEST(ParseHex, OnlyTheNarrowFormsSkipWhiteSpace) {
    EXPECT_EQ(ParseHex32(" 0xfF"), 0xFFu);
    EXPECT_EQ(ParseHex64("\t10"), 0x10u);
    // A space is no hex digit, so the wide form stops before it reaches the prefix.
    EXPECT_EQ(ParseHex32(L" 0xfF"), 0u);
    EXPECT_EQ(ParseHex64(L"\t10"), 0u);
}

struct WideIntegerCase {
    const wchar_t* text;
    int base;
};

// No results are listed because the runtime supplies them. The rows cover prefixes, digits outside
// the base, both sides of the signed and unsigned 32-bit limits, signs without digits, and bases
// outside 2 to 36.
const WideIntegerCase kWideIntegerCases[] = {
    {L"123", 10}, {L"  -42", 0}, {L"0x1F", 0}, {L"0X1f", 16}, {L"-0x10", 16},
    {L"017", 0}, {L"08", 0}, {L"0", 0}, {L"Zz", 36}, {L"101", 2}, {L"1012", 2},
    {L"777", 8}, {L"1_2", 10}, {L"\t\n +7", 10}, {L"\x3000-5", 10},
    {L"2147483647", 10}, {L"2147483648", 10}, {L"-2147483648", 10}, {L"-2147483649", 10},
    {L"4294967295", 10}, {L"4294967296", 10}, {L"99999999999999999999", 10},
    {L"-1", 10}, {L"-4294967295", 10}, {L"ffffffff", 16}, {L"100000000", 16},
    {L"7fffffff", 16}, {L"80000000", 16}, {L"-80000000", 16}, {L"zzzzzzz", 36},
    {L"", 10}, {L"   ", 10}, {L"+", 10}, {L"-", 10}, {L"abc", 10}, {L"- 5", 10}, {L"+-5", 10},
    {L"0x", 16}, {L"0x", 0}, {L"0xg", 0}, {L"0xg", 16},
    {L"12", 1}, {L"12", 37}, {L"12", -1},
};

// Result is named by the caller because it is the fixed 32-bit type both answers are compared in;
// the two function types are deduced.
template <class Result, class Ours, class Runtime>
void ExpectSameAsRuntime(Ours ours, Runtime runtime) {
    for (const WideIntegerCase& row : kWideIntegerCases) {
        // Starts as null while the runtime's end starts at the text, so for a bad base our
        // function passes only if it sets the end to the text itself.
        const wchar_t* ourEnd = nullptr;
        // A successful conversion need not touch errno, so a value left by the previous row would
        // look like a failure of this one.
        errno = 0;
        const Result ourValue = ours(row.text, &ourEnd, row.base);
        const int ourErrno = errno;
        // The runtime leaves the end alone for a bad base.
        wchar_t* runtimeEnd = const_cast<wchar_t*>(row.text);
        errno = 0;
        const Result runtimeValue = static_cast<Result>(runtime(row.text, &runtimeEnd, row.base));
        const int runtimeErrno = errno;
        EXPECT_EQ(ourValue, runtimeValue) << "base " << row.base << ": " << row.text;
        EXPECT_EQ(ourErrno, runtimeErrno) << "base " << row.base << ": " << row.text;
        EXPECT_EQ(ourEnd, runtimeEnd) << "base " << row.base << ": " << row.text;
    }
}

TEST(ParseLongWide, AgreesWithTheRuntimesWcstol) {
    ExpectSameAsRuntime<std::int32_t>(ParseLongWide, std::wcstol);
}

TEST(ParseUnsignedLongWide, AgreesWithTheRuntimesWcstoul) {
    ExpectSameAsRuntime<std::uint32_t>(ParseUnsignedLongWide, std::wcstoul);
}

// A negative text whose magnitude exceeds 32 bits is out of range for the
// unsigned form (the runtime under test answers 1 here, wrongly).
TEST(ParseUnsignedLongWide, NegativeMagnitudeBeyondThirtyTwoBitsIsOutOfRange) {
    // -4294967295 still fits and is in the table above. One further, the magnitude is 2^32, and
    // negating it in 32 bits would quietly give 0.
    for (const wchar_t* text : {L"-4294967296", L"-99999999999"}) {
        const wchar_t* end = nullptr;
        errno = 0;
        EXPECT_EQ(ParseUnsignedLongWide(text, &end, 10), UINT32_MAX) << text;
        EXPECT_EQ(errno, ERANGE) << text;
        // After the overflow the remaining digits are still consumed.
        EXPECT_EQ(*end, L'\0') << text;
    }
}

TEST(ParseLongWide, AcceptsNullEnd) {
    EXPECT_EQ(ParseLongWide(L"-17", nullptr, 10), -17);
    EXPECT_EQ(ParseUnsignedLongWide(L"17", nullptr, 0), 17u);
}

TEST(IntegerPower, SquaresInThirtyTwoBitsAndDividesForNegativeExponents) {
    // Results wrap modulo 2^32: 2^31 becomes INT32_MIN and 2^32 becomes 0. The negative rows match
    // 1 divided by the wrapped power, with 0 where that power is 0, as for 2^-32. INT32_MIN has no
    // positive counterpart in 32 bits; taken as 2^31 unsigned, 3^(2^31) is 1 modulo 2^32, hence 1.
    const struct {
        std::int32_t base, exponent, result;
    } cases[] = {
        {10, 9, 1000000000}, {2, 10, 1024}, {-3, 3, -27}, {5, 0, 1}, {0, 0, 1},
        {2, 31, INT32_MIN}, {2, 32, 0}, {2, -1, 0}, {1, -5, 1}, {-1, -3, -1},
        {0, -1, 0}, {2, -32, 0}, {3, INT32_MIN, 1},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(IntegerPower(row.base, row.exponent), row.result)
            << row.base << "^" << row.exponent;
    }
}

}  // namespace
