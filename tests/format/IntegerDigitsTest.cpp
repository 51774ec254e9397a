#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FormatTestSupport.h"

// The formatter writes the digits of integers itself. C fixes that text, so
// it must be byte for byte what the runtime's printf writes: every integer
// conversion at every size letter the formatter reads, over the edge values
// of each size and a large random sample, compared with the runtime given
// the reduced format the formatter once handed it (I64 for both 64-bit
// spellings).

namespace {

struct SizeLetter {
    const char* letters;
    const char* runtimeLetters;
    unsigned bits;  // of the argument as the conversion reads it
};

const SizeLetter kSizeLetters[] = {
    {"", "", 32}, {"h", "h", 16}, {"l", "l", 32}, {"ll", "I64", 64}, {"I64", "I64", 64},
};
const char kConversions[] = "diuoxX";

// 0, 1, the extremes of the size, the powers of every base and their
// neighbours, each also negated; the bits beyond the size go with them, so
// that narrowing to the size is compared too.
std::vector<std::uint64_t> EdgeValues(unsigned bits) {
    std::vector<std::uint64_t> values = {0, 1, 0x18000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    const std::uint64_t largest = top - 1 + top;
    values.insert(values.end(), {top - 1, top, top + 1, largest - 1, largest, largest + 1});
    for (std::uint64_t base : {8, 10, 16}) {
        for (std::uint64_t power = base;; power *= base) {
            values.insert(values.end(), {power - 1, power, power + 1});
            if (power > largest / base) {
                break;
            }
        }
    }
    const std::size_t positives = values.size();
    for (std::size_t i = 0; i < positives; ++i) {
        values.push_back(0 - values[i]);
    }
    return values;
}

// Every bit length, from one to sixty-four, is as likely as any other.
std::vector<std::uint64_t> RandomValues(std::uint32_t seed, std::size_t count) {
    std::mt19937_64 random(seed);
    std::vector<std::uint64_t> values(count);
    for (std::uint64_t& value : values) {
        value = random() >> (random() % 64);
    }
    return values;
}

// Both sides receive the argument as a caller of that size passes it.
template <class Render>
std::string WithArgument(const SizeLetter& size, char conversion, std::uint64_t value,
                         Render render) {
    const bool isSigned = conversion == 'd' || conversion == 'i';
    if (size.bits == 64) {
        return isSigned ? render(static_cast<long long>(value))
                        : render(static_cast<unsigned long long>(value));
    }
    return isSigned ? render(static_cast<int>(value)) : render(static_cast<unsigned>(value));
}

// Counts the values whose text differs and keeps the first few for the
// report, so that one run shows the whole extent of a fault.
class Comparison {
public:
    void Check(const SizeLetter& size, char conversion, std::uint64_t value) {
        if (size.bits < 64) {
            value = static_cast<std::uint32_t>(value);  // what an int argument carries
        }
        const std::string format = std::string("%") + size.letters + conversion;
        const std::string runtimeFormat = std::string("%") + size.runtimeLetters + conversion;
        const std::string ours = WithArgument(
            size, conversion, value, [&](auto argument) { return Format(format.c_str(), argument); });
        const std::string runtime = WithArgument(size, conversion, value, [&](auto argument) {
            return RuntimeFormat(runtimeFormat.c_str(), argument);
        });
        ++compared_;
        if (ours != runtime && ++differences_ <= 10) {
            ADD_FAILURE() << format << " of 0x" << std::hex << value << ": \"" << ours
                          << "\", the runtime \"" << runtime << "\"";
        }
    }

    int Compared() const { return compared_; }
    int Differences() const { return differences_; }

private:
    int compared_ = 0;
    int differences_ = 0;
};

TEST(IntegerDigits, EdgeValuesAreTheRuntimesText) {
    Comparison comparison;
    for (const SizeLetter& size : kSizeLetters) {
        for (std::uint64_t value : EdgeValues(size.bits)) {
            for (const char* conversion = kConversions; *conversion != '\0'; ++conversion) {
                comparison.Check(size, *conversion, value);
            }
        }
    }
    EXPECT_EQ(comparison.Differences(), 0) << "of " << comparison.Compared();
}

TEST(IntegerDigits, RandomValuesAreTheRuntimesText) {
    Comparison comparison;
    for (const SizeLetter& size : kSizeLetters) {
        for (std::uint64_t value : RandomValues(20261221 + size.bits, 100000)) {
            for (const char* conversion = kConversions; *conversion != '\0'; ++conversion) {
                comparison.Check(size, *conversion, value);
            }
        }
    }
    EXPECT_EQ(comparison.Differences(), 0) << "of " << comparison.Compared();
}

}  // namespace
