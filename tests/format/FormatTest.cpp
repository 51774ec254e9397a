#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FormatTestSupport.h"

namespace {

struct FormatCase {
    const char* format;
    std::string expected;
    std::string actual;
};

#define FORMAT_CASE(format, expected, ...) \
    FormatCase { format, expected, Format(format, __VA_ARGS__) }

const std::string kTwentyChars = "abcdefghijklmnopqrst";
// Four two-byte characters: e-acute, as UTF-8.
const std::string kFourAcutes = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";

TEST(FormatText, RendersTheDocumentedCases) {
    const FormatCase cases[] = {
        // Width, left-justification and zero padding.
        FORMAT_CASE("%5d", "   42", 42),
        FORMAT_CASE("%-5d", "42   ", 42),
        FORMAT_CASE("%05d", "-0042", -42),
        FORMAT_CASE("%0-5d", "42   ", 42),
        FORMAT_CASE("%-05d|", "-42  |", -42),
        // Signs.
        FORMAT_CASE("%+ d", "+5", 5),
        FORMAT_CASE("% d", " 5", 5),
        FORMAT_CASE("% +d", "+5", 5),
        FORMAT_CASE("%+u", "5", 5),
        FORMAT_CASE("% x", "2a", 42),
        FORMAT_CASE("%+d", "-7", -7),
        // Alternate forms.
        FORMAT_CASE("%#x", "0x0", 0),
        FORMAT_CASE("%#o", "010", 8),
        FORMAT_CASE("%#o", "00", 0),
        FORMAT_CASE("%#08x", "00000xff", 255),
        FORMAT_CASE("%#X", "0XFF", 255),
        FORMAT_CASE("%#d", "42", 42),
        // Precision as a minimum digit count.
        FORMAT_CASE("%.5d", "00042", 42),
        FORMAT_CASE("%8.5d", "  -00042", -42),
        FORMAT_CASE("%08.5d", "00000042", 42),
        FORMAT_CASE("%#.4x", "0x00ff", 255),
        FORMAT_CASE("%.0d", "0", 0),
        // A period without digits, or a negative precision, is no precision.
        FORMAT_CASE("%.d", "0", 0),
        FORMAT_CASE("%.s", "abc", "abc"),
        FORMAT_CASE("%.*s", "abc", -1, "abc"),
        // Width and precision from arguments; no padding for width <= 0.
        FORMAT_CASE("%*d", "    42", 6, 42),
        FORMAT_CASE("%*d|", "42|", -6, 42),
        FORMAT_CASE("%*.*d", "  00042", 7, 5, 42),
        // Sizes.
        FORMAT_CASE("%d", "-2147483648", INT_MIN),
        FORMAT_CASE("%u", "4294967295", 0xFFFFFFFFu),
        FORMAT_CASE("%lx", "deadbeef", 0xDEADBEEFu),
        FORMAT_CASE("%I64d", "-1234567890123", -1234567890123LL),
        FORMAT_CASE("%lld", "-9223372036854775808", LLONG_MIN),
        FORMAT_CASE("%llX", "FFFFFFFFFFFFFFFF", ~0ULL),
        FORMAT_CASE("%I64o", "1000000000000000000000", 1ULL << 63),
        FORMAT_CASE("%hd", "-32768", 0x18000),
        FORMAT_CASE("%hu", "1", 65537),
        FORMAT_CASE("%+.6hd", "+004464", 70000),
        // Characters and texts.
        FORMAT_CASE("%c", "A", 'A'),
        FORMAT_CASE("%-3c|", "A  |", 'A'),
        FORMAT_CASE("%03c", "00A", 'A'),
        FORMAT_CASE("%lc", "B", 0x142),
        FORMAT_CASE("%-18.18s", "abcdefghijklmnopqr", kTwentyChars.c_str()),
        FORMAT_CASE("%-18.18s|", "ab                |", "ab"),
        FORMAT_CASE("%.3s", "\xC3\xA9\xC3\xA9\xC3\xA9", kFourAcutes.c_str()),
        FORMAT_CASE("%5s", "    \xC3\xA9", "\xC3\xA9"),
        FORMAT_CASE("%5.1s", "    h", "h\xC3\xA9llo"),
        FORMAT_CASE("%hs", "abc", "abc"),
        FORMAT_CASE("%I64s", "abc", "abc"),
        FORMAT_CASE("%05s", "000ab", "ab"),
        FORMAT_CASE("%.10s", "ab", "ab"),
        FORMAT_CASE("%s", "(null)", static_cast<const char*>(nullptr)),
        // A precision never reads past a sequence cut short by the NUL.
        FORMAT_CASE("%.2s|", "a\xE3\x81|", "a\xE3\x81"),
        // Unknown conversions: an empty field, then the letter as text.
        FORMAT_CASE("%5Q", "     Q", 0),
        FORMAT_CASE("%05Q", "00000Q", 0),
        FORMAT_CASE("%I32d", "I32d", 0),
        FORMAT_CASE("%3%d", "   7", 7),
        FORMAT_CASE("%F|%C|%S", "F|C|S", 0),
        FORMAT_CASE("%hhd", "hd", 0),
        FORMAT_CASE("%-3a|", "   a|", 0),
        // Percent signs and a format that ends inside a specification.
        FORMAT_CASE("100%%", "100%", 0),
        FORMAT_CASE("%-+%", "%", 0),
        FORMAT_CASE("%5%", "     ", 0),
        FORMAT_CASE("ab%", "ab", 0),
        FORMAT_CASE("ab%-08.3l", "ab", 0),
        // Floating point: the runtime gives the digits, the formatter the sign.
        FORMAT_CASE("%.2f", "3.14", 3.14159),
        FORMAT_CASE("%+.2f", "+3.14", 3.14159),
        FORMAT_CASE("% .1f", " 2.5", 2.5),
        FORMAT_CASE("%08.2f", "-0003.14", -3.14159),
        FORMAT_CASE("%-8.1f|", "-2.5    |", -2.5),
        FORMAT_CASE("%#.0f", "3.", 3.0),
        FORMAT_CASE("%g", "0.0001", 0.0001),
        FORMAT_CASE("%G", RuntimeFormat("%G", 1e-10), 1e-10),
        FORMAT_CASE("%e", RuntimeFormat("%e", 12345.678), 12345.678),
        FORMAT_CASE("%+E", "-" + RuntimeFormat("%E", 12345.678), -12345.678),
        FORMAT_CASE("%f", RuntimeFormat("%f", 1e300), 1e300),
        FORMAT_CASE("%.300f", RuntimeFormat("%.300f", 1.0 / 3), 1.0 / 3),
        // Pointers in the runtime's own rendering, padded here.
        FORMAT_CASE("%p", RuntimeFormat("%p", reinterpret_cast<void*>(0x1234)),
                    reinterpret_cast<void*>(0x1234)),
        FORMAT_CASE("%-20p|",
                    RuntimeFormat("%-20s|", RuntimeFormat("%p", reinterpret_cast<void*>(0xABC)).c_str()),
                    reinterpret_cast<void*>(0xABC)),
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.expected, c.actual) << "format \"" << c.format << "\"";
    }
}

// A negative zero carries its sign where C puts it, before zero padding and
// in place of a plus or space sign; infinities and NaN are padded with
// spaces, as zero padding would make them read as digits.
TEST(FormatText, SignedZeroAndNonFiniteValuesAreLaidOutAsInC) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FormatCase cases[] = {
        FORMAT_CASE("%f", "-0.000000", -0.0),
        FORMAT_CASE("%+f", "-0.000000", -0.0),
        FORMAT_CASE("% f", "-0.000000", -0.0),
        FORMAT_CASE("%08.2f", "-0000.00", -0.0),
        FORMAT_CASE("%+08.2f", "+0000.00", 0.0),
        FORMAT_CASE("%-8.1f|", "-0.0    |", -0.0),
        FORMAT_CASE("%010e", "-0.000000e+00", -0.0),
        FORMAT_CASE("%015E", "-000.000000E+00", -0.0),
        FORMAT_CASE("%05g", "-0000", -0.0),
        FORMAT_CASE("%+#G", "-0.00000", -0.0),
        FORMAT_CASE("%08f", "     inf", infinity),
        FORMAT_CASE("%08f", "    -inf", -infinity),
        FORMAT_CASE("%+08e", "    +inf", infinity),
        FORMAT_CASE("% 08E", "     INF", infinity),
        FORMAT_CASE("%-08g|", "-inf    |", -infinity),
        FORMAT_CASE("%#08.3G", "    -INF", -infinity),
        FORMAT_CASE("%08f", "     nan", nan),
        FORMAT_CASE("%+08G", "    +NAN", nan),
        FORMAT_CASE("%08.1e", "     nan", -nan),
        FORMAT_CASE("%08.1f", "000001.5", 1.5),
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.expected, c.actual) << "format \"" << c.format << "\"";
    }
}

// No double has more than 1074 digits after the point, so past that the
// formatter writes the zeros itself: the text must stay the runtime's.
TEST(FormatText, PrecisionsPastADoublesDigitsGiveTheRuntimesText) {
    // The last two: the fewest digits before the point, the most significant digits.
    const double values[] = {1.0, 1.0 / 3, -2.5, 0.0, 0.1, 1e-5, DBL_MAX,
                             std::numeric_limits<double>::denorm_min(),
                             std::nextafter(DBL_MIN, 0.0)};
    const char* const forms[] = {"%.*e", "%.*E", "%.*f", "%.*g", "%.*G", "%#.*g", "%#.*e"};
    const int precisions[] = {1073, 1074, 1075, 1200, 3000};
    for (const double value : values) {
        for (const char* form : forms) {
            for (const int precision : precisions) {
                EXPECT_EQ(RuntimeFormat(form, precision, value), Format(form, precision, value))
                    << form << " with " << precision << " of " << value;
            }
        }
    }
    EXPECT_EQ(RuntimeFormat("%03100.1100f", -1.0 / 3), Format("%03100.1100f", -1.0 / 3));
    EXPECT_EQ(RuntimeFormat("%-+1300.1200E|", 6.02e23), Format("%-+1300.1200E|", 6.02e23));
}

// Precisions that made the runtime overrun a buffer, fault or run for
// minutes: each comes back at once with its text or the length error.
TEST(FormatText, HugePrecisionsGiveTheirTextOrTheLengthError) {
    EXPECT_THROW(Format("%.2147483647e", 1.0), std::length_error);
    EXPECT_THROW(Format("%.2147483000f", 1.0), std::length_error);
    EXPECT_THROW(Format("%#.99999999999g", 1.0), std::length_error);
    // Without #, %g drops the trailing zeros however many were asked for.
    EXPECT_EQ("1", Format("%.99999999999g", 1.0));
    EXPECT_EQ(RuntimeFormat("%.2000g", 1.0 / 3), Format("%.99999999999g", 1.0 / 3));

    PooledString output;
    FormatInto(output, "%.300000000e", 1.0);
    const std::string_view text(output.data(), output.size());
    ASSERT_EQ(300000006u, text.size());
    EXPECT_EQ("1.", text.substr(0, 2));
    EXPECT_EQ("e+00", text.substr(text.size() - 4));
    EXPECT_EQ(300000000, std::count(text.begin(), text.end(), '0') - 2);
}

// Past half a string's limit the output's storage can no longer double, yet
// the text still fits: it grows to the limit. Beyond the limit the text is
// the length error.
TEST(FormatText, OutputPastHalfTheStringLimitStillFits) {
    PooledString output;
    const std::size_t half = output.max_size() / 2;
    // A field padded to just past half the limit, then one more byte.
    const int width = static_cast<int>(half + 1);
    FormatInto(output, "%*s|", width, "");
    ASSERT_EQ(half + 2, output.size());
    EXPECT_EQ(' ', output[0]);
    EXPECT_EQ('|', output[half + 1]);
    output.clear();
    output.shrink_to_fit();

    EXPECT_THROW(FormatInto(output, "%*s%*s", width, "", width, ""), std::length_error);
}

TEST(FormatText, CharacterZeroIsOneByteOfOutput) {
    EXPECT_EQ(std::string("a\0b", 3), Format("a%cb", 0));
}

TEST(FormatText, CountStoresTheBytesWrittenSoFar) {
    int atStart = -1;
    int afterText = -1;
    int afterWideField = -1;
    const std::string output =
        Format("%n%s%-5n|%6d%n", &atStart, "h\xC3\xA9", &afterText, 42, &afterWideField);
    EXPECT_EQ("h\xC3\xA9|    42", output);
    EXPECT_EQ(0, atStart);
    EXPECT_EQ(3, afterText);  // bytes, not characters
    EXPECT_EQ(10, afterWideField);
}

TEST(FormatText, CountTakesANullPointerWithoutStoring) {
    EXPECT_EQ("ab", Format("a%nb", static_cast<int*>(nullptr)));
}

TEST(FormatText, NullFormatGivesEmptyText) {
    PooledString output("old");
    FormatInto(output, nullptr);
    EXPECT_TRUE(output.empty());
}

TEST(FormatText, OutputsPastTheStackBufferArriveWhole) {
    const std::string longText(3000, 'x');
    EXPECT_EQ(longText, Format("%s", longText.c_str()));
    EXPECT_EQ(std::string(1998, ' ') + "42", Format("%2000d", 42));
    EXPECT_EQ(std::string(1500, '0') + "ab", Format("%01502s", "ab"));

    // Pieces that step over the 1024-byte boundary one after another.
    const std::string piece(300, 'p');
    int written = -1;
    const std::string output = Format("%s<%s>%s|%-300d|%s%n.", piece.c_str(), piece.c_str(),
                                      piece.c_str(), 7, piece.c_str(), &written);
    EXPECT_EQ(piece + "<" + piece + ">" + piece + "|7" + std::string(299, ' ') + "|" + piece +
                  ".",
              output);
    EXPECT_EQ(static_cast<int>(output.size()) - 1, written);
}

TEST(FormatText, ResultReplacesWhateverTheTargetHeld) {
    const std::string previousTexts[] = {"", "x", std::string(15, 'p'), std::string(40, 'q'),
                                         std::string(2000, 'r')};
    const std::string results[] = {"", "0f", std::string(16, 's'), std::string(17, 't'),
                                   std::string(300, 'u')};
    for (const std::string& previous : previousTexts) {
        for (const std::string& result : results) {
            PooledString output(previous.c_str(), previous.size());
            FormatInto(output, "%s", result.c_str());
            EXPECT_EQ(result, std::string(output.c_str()))
                << previous.size() << " bytes replaced by " << result.size();
            EXPECT_EQ(result.size(), output.size());
        }
    }
}

// The result is built apart from the target, so the target's own text may
// be the format or an argument, on the stack or on the heap.
TEST(FormatText, TargetTextMayBeTheFormatOrAnArgument) {
    PooledString output("[%s]");
    FormatInto(output, output.c_str(), "x");
    EXPECT_EQ("[x]", std::string(output.c_str()));

    output.assign(2000, 'y');
    const std::string before(output.c_str());
    FormatInto(output, "<%s>", output.c_str());
    EXPECT_EQ("<" + before + ">", std::string(output.c_str()));
}

}  // namespace
