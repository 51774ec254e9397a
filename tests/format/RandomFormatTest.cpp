/*
 * Builds format specifications piece by piece, records what each should produce, and checks
 * FormatText against that record over 20000 rounds. The generator appends flags, width, precision,
 * size and conversion to the text while it notes the arguments they need and whether the runtime
 * would print the same. Two templates turn the record into a real variadic call, made through
 * Format and, where the rules agree, again through RuntimeFormat. Literals and specifications
 * share one seeded engine, so a run repeats the same rounds, and an added or moved draw changes
 * the rounds after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FormatTestSupport.h"

// Specifications drawn at random from the format grammar, each with the
// arguments it asks for, between literal text and followed by a %n that must
// see every byte written before it.

namespace {

// kNone goes with '%' and the unknown letters, which take no value. kCount stands for the int
// pointer of %n, which the caller supplies at the call because it belongs to the round.
enum class ValueKind { kNone, kInt, kLongLong, kDouble, kText, kPointer, kCount };

struct Value {
    ValueKind kind = ValueKind::kNone;
    int asInt = 0;
    long long asLongLong = 0;
    double asDouble = 0;
    const char* asText = "";
    void* asPointer = nullptr;
};

struct Drawn {
    std::string specification;
    // Arguments for each '*', width before precision, since that is the order in which the format
    // consumes them.
    std::vector<int> stars;
    Value value;
    char conversion = '\0';
    int width = 0;       // as drawn: <= 0 is no padding
    int precision = -1;  // as drawn: < 0 is no precision
    bool zeroPad = false;
    bool leftJustify = false;
    // C's rules give the same text, so the runtime's output is the expectation.
    bool runtimeAgrees = true;
};

// The last text has 40 bytes, more than the largest precision drawn (24), so a precision always
// has something to cut. In the mixed text the space after \x82 ends the escape; an 'e' directly
// behind it would be read as another hex digit.
const char* const kTexts[] = {"", "a", "text", "mixed \xC3\xA9 \xE3\x81\x82 end",
                              "a longer text of some forty characters.."};
const char* const kLiterals[] = {"", "<", "] ", "\xC3\xA9", "text "};
const char kKnownConversions[] = "diuoxXeEfgGcspn";
// Letters that name no conversion, none of them a flag, digit or size.
const char kUnknownConversions[] = "QCSFIaAyYkZ";
const char* const kSizes[] = {"", "h", "l", "ll", "I64"};

class SpecificationSource {
public:
    explicit SpecificationSource(std::uint32_t seed) : random_(seed) {}

    // The order of the steps is the order of the grammar, as each one appends to the
    // specification. DrawConversion must also come last because DrawValue judges the flags, width
    // and precision already drawn. A '%' returns early with no stars and no value.
    Drawn Next() {
        Drawn drawn;
        drawn.specification = "%";
        DrawFlags(drawn);
        if (Chance(1, 20)) {
            drawn.conversion = '%';
            drawn.specification += '%';
            return drawn;
        }
        DrawWidth(drawn);
        DrawPrecision(drawn);
        DrawConversion(drawn);
        return drawn;
    }

    const char* Literal() { return kLiterals[Below(std::size(kLiterals))]; }

private:
    std::size_t Below(std::size_t bound) { return random_() % bound; }
    bool Chance(int inHowMany, int outOf) { return static_cast<int>(Below(outOf)) < inHowMany; }

    void DrawFlags(Drawn& drawn) {
        static const char kFlags[] = "-+ 0#";
        // Draws zero to three flags, repeats included; the bound of 5 leaves out the terminating
        // null.
        for (std::size_t count = Below(4); count > 0; --count) {
            const char flag = kFlags[Below(5)];
            drawn.specification += flag;
            drawn.zeroPad = drawn.zeroPad || flag == '0';
            drawn.leftJustify = drawn.leftJustify || flag == '-';
        }
        // '-' overrides '0' in whichever order they came, so this waits until all flags are drawn:
        // both "0-" and "-0" end with zeroPad false.
        drawn.zeroPad = drawn.zeroPad && !drawn.leftJustify;
    }

    void DrawWidth(Drawn& drawn) {
        switch (Below(3)) {
        case 0:
            return;
        case 1:
            drawn.width = 1 + static_cast<int>(Below(30));
            drawn.specification += std::to_string(drawn.width);
            return;
        default:
            // Ranges from -20 to 40, so negative and zero widths are drawn as well.
            drawn.width = static_cast<int>(Below(61)) - 20;
            drawn.stars.push_back(drawn.width);
            drawn.specification += '*';
            // C left-justifies for a negative width; the formatter does not pad.
            drawn.runtimeAgrees = drawn.runtimeAgrees && drawn.width >= 0;
        }
    }

    void DrawPrecision(Drawn& drawn) {
        switch (Below(4)) {
        case 0:
            return;
        case 1:
            // C reads a bare period as precision 0; here it is no precision.
            drawn.specification += '.';
            drawn.runtimeAgrees = false;
            return;
        case 2:
            drawn.precision = static_cast<int>(Below(25));
            drawn.specification += "." + std::to_string(drawn.precision);
            return;
        default:
            // Ranges from -10 to 24. A negative star counts as no precision in C too, so
            // runtimeAgrees is left alone here.
            drawn.precision = static_cast<int>(Below(35)) - 10;
            drawn.stars.push_back(drawn.precision);
            drawn.specification += ".*";
        }
    }

    void DrawConversion(Drawn& drawn) {
        const char* size = kSizes[Below(std::size(kSizes))];
        drawn.specification += size;
        if (Chance(1, 6)) {
            drawn.conversion = kUnknownConversions[Below(sizeof kUnknownConversions - 1)];
            drawn.runtimeAgrees = false;
        } else {
            drawn.conversion = kKnownConversions[Below(sizeof kKnownConversions - 1)];
            DrawValue(drawn, size);
        }
        drawn.specification += drawn.conversion;
    }

    // Where C's rules differ from the formatter's, the runtime is no guide:
    // C drops zero padding of integers that have a precision, prints no digit
    // for precision 0 and value 0, prefixes differently, and reads the size
    // letters of c and s as wide characters; this runtime also gives
    // unsigned conversions a space sign.
    void DrawValue(Drawn& drawn, const char* size) {
        // At this point '#', '+' and ' ' can only have come from the flags, so a search of the
        // text finds them. '0' could also be a digit of the width, as in "%10", which is why
        // zeroPad is kept separately.
        const bool alternate = drawn.specification.find('#') != std::string::npos;
        const bool signFlag = drawn.specification.find_first_of("+ ") != std::string::npos;
        const bool wide = size[0] == 'I' || size[1] == 'l';
        const bool precision = drawn.precision >= 0;
        Value& value = drawn.value;
        switch (drawn.conversion) {
        case 'u': case 'o': case 'x': case 'X':
            drawn.runtimeAgrees = drawn.runtimeAgrees && !signFlag;
            [[fallthrough]];
        case 'd': case 'i':
            if (wide) {
                value.kind = ValueKind::kLongLong;
                // Shifting right by 0 to 63 spreads the values over all magnitudes and keeps the
                // sign, so that short numbers and -1 turn up beside full 64-bit ones.
                value.asLongLong = static_cast<long long>((std::uint64_t{random_()} << 32) | random_()) >>
                                   Below(64);
            } else {
                // The sizes h and l take an int as well: a short is promoted to int in a variadic
                // call, and long has 32 bits on Windows.
                value.kind = ValueKind::kInt;
                value.asInt = static_cast<int>(random_()) >> Below(32);
            }
            // Zero padding counts against the comparison only together with a precision: "%08d" is
            // still compared, "%08.3d" is not.
            drawn.runtimeAgrees = drawn.runtimeAgrees && !alternate &&
                                  !(precision && drawn.zeroPad) && drawn.precision != 0;
            return;
        case 'e': case 'E': case 'f': case 'g': case 'G':
            value.kind = ValueKind::kDouble;
            // One value in ten is scaled by 1e200, so %f can have to write about 210 digits before
            // the point. No flag or precision is excluded for doubles, so they are compared unless
            // the width or precision step ruled it out.
            value.asDouble = (static_cast<double>(random_()) - 2147483648.0) /
                             static_cast<double>(1u << Below(32)) * (Chance(1, 10) ? 1e200 : 1);
            return;
        case 'c':
            value.kind = ValueKind::kInt;
            // Gives 0x20 to 0x7E, the printable ASCII characters, each one byte long in UTF-8.
            value.asInt = 0x20 + static_cast<int>(Below(0x5F));
            // C leaves the 0 flag undefined for c and s, so zero-padded fields are not compared.
            drawn.runtimeAgrees = drawn.runtimeAgrees && !drawn.zeroPad && size[0] == '\0';
            return;
        case 's':
            value.kind = ValueKind::kText;
            value.asText = kTexts[Below(std::size(kTexts))];
            // The runtime counts width in bytes, while this test counts characters, so only texts
            // where both are equal are compared. The mixed text has 13 characters in 16 bytes: at
            // width 20 that is 7 spaces by characters but 4 by bytes.
            drawn.runtimeAgrees = drawn.runtimeAgrees && !drawn.zeroPad && size[0] == '\0' &&
                                  Utf8Chars(value.asText) == std::string(value.asText).size();
            return;
        case 'p':
            value.kind = ValueKind::kPointer;
            value.asPointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(random_()));
            drawn.runtimeAgrees = false;
            return;
        default:  // n
            value.kind = ValueKind::kCount;
            drawn.runtimeAgrees = false;
        }
    }

    std::mt19937 random_;
};

// Calls format with the star arguments, then the value, then trailing.
template <class Call, class... Leading>
std::string WithValue(const Value& value, int* count, Call call, Leading... leading) {
    // Each case passes the field in its own type, because a variadic callee reads as many bytes as
    // the conversion names; an int passed for a 64-bit conversion would shift every argument
    // behind it.
    switch (value.kind) {
    case ValueKind::kInt:
        return call(leading..., value.asInt);
    case ValueKind::kLongLong:
        return call(leading..., value.asLongLong);
    case ValueKind::kDouble:
        return call(leading..., value.asDouble);
    case ValueKind::kText:
        return call(leading..., value.asText);
    case ValueKind::kPointer:
        return call(leading..., value.asPointer);
    case ValueKind::kCount:
        return call(leading..., count);
    default:
        return call(leading...);
    }
}

// Turns the run-time number of stars into a compile-time argument list. Two is the most a
// specification can hold, one for width and one for precision.
template <class Call>
std::string WithArguments(const Drawn& drawn, int* count, Call call) {
    switch (drawn.stars.size()) {
    case 0:
        return WithValue(drawn.value, count, call);
    case 1:
        return WithValue(drawn.value, count, call, drawn.stars[0]);
    default:
        return WithValue(drawn.value, count, call, drawn.stars[0], drawn.stars[1]);
    }
}

TEST(FormatTextRandom, DrawnSpecificationsFormatAsPredicted) {
    SpecificationSource source(20261220);
    int runtimeChecked = 0;
    for (int round = 0; round < 20000; ++round) {
        const Drawn drawn = source.Next();
        const std::string before = source.Literal();
        const std::string after = source.Literal();
        const std::string format = before + drawn.specification + after + "%n";
        SCOPED_TRACE("format \"" + format + "\"");

        // -1 is no possible count, so a %n that stores nothing fails the comparison below.
        int countInField = -1;
        int countAtEnd = -1;
        const std::string output = WithArguments(drawn, &countInField, [&](auto... arguments) {
            return Format(format.c_str(), arguments..., &countAtEnd);
        });

        // The final %n comes after all other text, so its count must be the whole output in bytes,
        // not characters.
        ASSERT_EQ(static_cast<int>(output.size()), countAtEnd);
        ASSERT_EQ(before, output.substr(0, before.size()));
        ASSERT_EQ(after, output.substr(output.size() - after.size()));
        const std::string field = output.substr(before.size(), output.size() - before.size() -
                                                                  after.size());
        switch (drawn.conversion) {
        case '%':
            ASSERT_EQ("%", field);
            break;
        case 'n':
            ASSERT_EQ("", field);
            ASSERT_EQ(static_cast<int>(before.size()), countInField);
            break;
        default:
            // Width is a minimum, so a longer field passes; a negative star width asks for
            // nothing.
            ASSERT_GE(Utf8Chars(field), static_cast<std::size_t>(std::max(drawn.width, 0)));
        }
        if (std::string(kUnknownConversions).find(drawn.conversion) != std::string::npos) {
            const char padding = drawn.zeroPad ? '0' : ' ';
            // The padding fills the full width and the letter follows it, whatever '-' or the
            // precision say: "%05y" must give "00000y", six characters.
            ASSERT_EQ(std::string(std::max(drawn.width, 0), padding) + drawn.conversion, field);
        }
        if (drawn.runtimeAgrees) {
            // The runtime gets the bare specification without literals or the final %n, so its
            // text compares directly with the field.
            const std::string expected = WithArguments(drawn, &countInField, [&](auto... arguments) {
                return RuntimeFormat(drawn.specification.c_str(), arguments...);
            });
            ASSERT_EQ(expected, field);
            ++runtimeChecked;
        }
    }
    // The comparison with the runtime must have covered a good share.
    EXPECT_GT(runtimeChecked, 5000);
}

}  // namespace
