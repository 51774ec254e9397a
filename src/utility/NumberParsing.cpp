#include "utility/NumberParsing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <float.h>

namespace {

// The x87 unit rounds every result to the precision its control word asks
// for: 53 bits under a host's default, 64 under a mingw program's. The
// parser's sums would then differ in their last bits from one caller to the
// next; for its span it computes as a double computes, 53 bits, and then
// gives the caller its own precision back.
class DoublePrecisionScope {
public:
    DoublePrecisionScope() : saved_(_controlfp(0, 0) & _MCW_PC) { _controlfp(_PC_53, _MCW_PC); }
    ~DoublePrecisionScope() { _controlfp(saved_, _MCW_PC); }

    DoublePrecisionScope(const DoublePrecisionScope&) = delete;
    DoublePrecisionScope& operator=(const DoublePrecisionScope&) = delete;

private:
    unsigned saved_;
};

// Digit value returned for a character that is no digit in any base.
constexpr unsigned kNoDigit = 36;

// Decimal exponents are saturated here: every larger one already scales
// any double to infinity or zero, and the counter cannot overflow.
constexpr std::uint32_t kExponentCap = 100000;

// Magnitudes of the wide integer parsers saturate at the first value that
// no 32-bit result can hold.
constexpr std::uint64_t kBeyond32Bits = 0x100000000ull;

bool IsSpace(char character) {
    return std::isspace(static_cast<unsigned char>(character)) != 0;
}

bool IsSpace(wchar_t character) {
    return std::iswspace(character) != 0;
}

template <class Char>
const Char* SkipSpace(const Char* text) {
    while (IsSpace(*text)) {
        ++text;
    }
    return text;
}

template <class Char>
bool IsDecimalDigit(Char character) {
    return character >= '0' && character <= '9';
}

template <class Char>
unsigned DigitValue(Char character) {
    if (IsDecimalDigit(character)) {
        return static_cast<unsigned>(character - '0');
    }
    if (character >= 'a' && character <= 'z') {
        return static_cast<unsigned>(character - 'a') + 10;
    }
    if (character >= 'A' && character <= 'Z') {
        return static_cast<unsigned>(character - 'A') + 10;
    }
    return kNoDigit;
}

// Steps over an optional "+" or "-"; true for "-".
template <class Char>
bool ReadSign(const Char*& text) {
    if (*text == '-') {
        ++text;
        return true;
    }
    if (*text == '+') {
        ++text;
    }
    return false;
}

template <class Char>
bool HasHexPrefix(const Char* text) {
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Ten to the exponent by repeated squaring in double precision. Every power
// up to 10^22 is exact, so a mantissa times or divided by it rounds once,
// as the runtime's strtod does.
double DecimalScale(std::uint32_t exponent) {
    double scale = 1.0;
    double factor = 10.0;
    for (; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            scale *= factor;
        }
        factor *= factor;
    }
    return scale;
}

// Zero stays zero whatever the exponent: an exponent past the range of a
// double scales by infinity, and zero times infinity is no number.
double ApplyExponent(double value, std::uint32_t exponent, bool negativeExponent) {
    if (value == 0.0) {
        return value;
    }
    const double scale = DecimalScale(exponent);
    return negativeExponent ? value / scale : value * scale;
}

template <class Char>
std::uint32_t ReadExponent(const Char*& text) {
    std::uint32_t exponent = 0;
    for (; IsDecimalDigit(*text); ++text) {
        exponent = std::min(exponent * 10 + static_cast<std::uint32_t>(*text - '0'), kExponentCap);
    }
    return exponent;
}

template <class Char>
double ParseDecimal(const Char* text, const Char** end) {
    const DoublePrecisionScope precision;
    const Char* position = SkipSpace(text);
    const bool negative = ReadSign(position);
    double value = 0.0;
    for (; IsDecimalDigit(*position); ++position) {
        value = value * 10.0 + (*position - '0');
    }
    if (*position == '.') {
        double weight = 0.1;
        for (++position; IsDecimalDigit(*position); ++position) {
            value += (*position - '0') * weight;
            weight *= 0.1;
        }
    }
    if (*position == 'e' || *position == 'E') {
        ++position;
        const bool negativeExponent = ReadSign(position);
        value = ApplyExponent(value, ReadExponent(position), negativeExponent);
    }
    if (end != nullptr) {
        *end = position;
    }
    return negative ? -value : value;
}

template <class Char>
std::int64_t ParseDecimalInt64(const Char* text) {
    const Char* position = SkipSpace(text);
    const bool negative = ReadSign(position);
    std::uint64_t value = 0;
    for (; IsDecimalDigit(*position); ++position) {
        value = value * 10 + static_cast<std::uint64_t>(*position - '0');
    }
    return static_cast<std::int64_t>(negative ? 0 - value : value);
}

template <class Result, class Char>
Result ParseHexDigits(const Char* text) {
    if (HasHexPrefix(text)) {
        text += 2;
    }
    constexpr int kMaxDigits = sizeof(Result) * 2;
    Result value = 0;
    for (int digits = 0; digits < kMaxDigits; ++digits, ++text) {
        const unsigned digit = DigitValue(*text);
        if (digit >= 16) {
            break;
        }
        value = static_cast<Result>((value << 4) | digit);
    }
    return value;
}

struct ScannedInteger {
    std::uint64_t magnitude = 0;  // saturated at kBeyond32Bits
    bool negative = false;
};

// The common part of wcstol and wcstoul: white space, sign, base prefix and
// digits. end receives the first character not used, or the start of the
// text when no digit was read.
ScannedInteger ScanWideInteger(const wchar_t* text, const wchar_t** end, int base) {
    ScannedInteger number;
    if (end != nullptr) {
        *end = text;
    }
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return number;
    }
    const wchar_t* position = SkipSpace(text);
    number.negative = ReadSign(position);
    if (base == 0) {
        base = HasHexPrefix(position) ? 16 : (*position == L'0' ? 8 : 10);
    }
    if (base == 16 && HasHexPrefix(position)) {
        position += 2;
    }
    const wchar_t* digitsStart = position;
    for (unsigned digit; (digit = DigitValue(*position)) < static_cast<unsigned>(base); ++position) {
        number.magnitude = std::min(number.magnitude * static_cast<unsigned>(base) + digit, kBeyond32Bits);
    }
    if (position == digitsStart) {
        return ScannedInteger();
    }
    if (end != nullptr) {
        *end = position;
    }
    return number;
}

}  // namespace

double ParseDouble(const char* text) {
    return std::strtod(text, nullptr);
}

double ParseDouble(const wchar_t* text) {
    return std::wcstod(text, nullptr);
}

double ParseDecimalDouble(const char* text, const char** end) {
    return ParseDecimal(text, end);
}

double ParseDecimalDouble(const wchar_t* text, const wchar_t** end) {
    return ParseDecimal(text, end);
}

std::int64_t ParseInt64(const char* text) {
    return ParseDecimalInt64(text);
}

std::int64_t ParseInt64(const wchar_t* text) {
    return ParseDecimalInt64(text);
}

std::int32_t ParseLongWide(const wchar_t* text, const wchar_t** end, int base) {
    const ScannedInteger number = ScanWideInteger(text, end, base);
    const std::uint64_t limit = number.negative ? 0x80000000u : 0x7FFFFFFFu;
    if (number.magnitude > limit) {
        errno = ERANGE;
        return number.negative ? INT32_MIN : INT32_MAX;
    }
    const std::uint32_t magnitude = static_cast<std::uint32_t>(number.magnitude);
    return static_cast<std::int32_t>(number.negative ? 0u - magnitude : magnitude);
}

std::uint32_t ParseUnsignedLongWide(const wchar_t* text, const wchar_t** end, int base) {
    const ScannedInteger number = ScanWideInteger(text, end, base);
    if (number.magnitude > UINT32_MAX) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    const std::uint32_t magnitude = static_cast<std::uint32_t>(number.magnitude);
    return number.negative ? 0u - magnitude : magnitude;
}

std::uint32_t ParseHex32(const char* text) {
    return ParseHexDigits<std::uint32_t>(SkipSpace(text));
}

std::uint32_t ParseHex32(const wchar_t* text) {
    return ParseHexDigits<std::uint32_t>(text);
}

std::uint64_t ParseHex64(const char* text) {
    return ParseHexDigits<std::uint64_t>(SkipSpace(text));
}

std::uint64_t ParseHex64(const wchar_t* text) {
    return ParseHexDigits<std::uint64_t>(text);
}

std::int32_t IntegerPower(std::int32_t base, std::int32_t exponent) {
    std::uint32_t power = 1;
    std::uint32_t factor = static_cast<std::uint32_t>(base);
    std::uint32_t remaining = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                           : static_cast<std::uint32_t>(exponent);
    for (; remaining != 0; remaining >>= 1) {
        if ((remaining & 1) != 0) {
            power *= factor;
        }
        factor *= factor;
    }
    const std::int32_t result = static_cast<std::int32_t>(power);
    if (exponent >= 0) {
        return result;
    }
    // 1 / 0 has no integer answer; 0 keeps the caller clear of the fault.
    return result == 0 ? 0 : 1 / result;
}
