#include "utility/NumberFormatting.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Places after the point of the exact expansion the decimal text starts from.
constexpr int kExpansionPlaces = 64;

// The largest double has 309 integer digits; with its sign, the point and
// the 64 places the expansion takes 375 characters.
constexpr std::size_t kExpansionRoom = 400;

bool IsFormatBase(int base) {
    return base >= 2 && base <= 16;
}

template <class Char>
void WriteMagnitude(std::uint32_t magnitude, Char* buffer, unsigned base) {
    char reversed[32];
    int count = 0;
    do {
        reversed[count++] = kDigits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    while (count > 0) {
        *buffer++ = static_cast<Char>(reversed[--count]);
    }
    *buffer = 0;
}

// A sign is written in base 10 only; other bases show the magnitude alone.
template <class Char>
Char* FormatMagnitude(bool negative, std::uint32_t magnitude, Char* buffer, int base) {
    if (!IsFormatBase(base)) {
        buffer[0] = 0;
        return buffer;
    }
    Char* digits = buffer;
    if (negative && base == 10) {
        *digits++ = '-';
    }
    WriteMagnitude(magnitude, digits, static_cast<unsigned>(base));
    return buffer;
}

template <class Char>
Char* FormatSigned(std::int32_t value, Char* buffer, int base) {
    const std::uint32_t raw = static_cast<std::uint32_t>(value);
    return FormatMagnitude(value < 0, value < 0 ? 0u - raw : raw, buffer, base);
}

// The decimal text of a double before it is fitted into the caller's buffer.
class DecimalText {
public:
    DecimalText(double value, std::int32_t maxFractionDigits) {
        if (!std::isfinite(value)) {
            Append(std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
            return;
        }
        char expansion[kExpansionRoom];
        std::snprintf(expansion, sizeof expansion, "%.*f", kExpansionPlaces, std::fabs(value));
        const char* point = std::strchr(expansion, '.');
        if (value < 0) {
            Append("-");
        }
        AppendRange(expansion, point);
        AppendFraction(point + 1, maxFractionDigits, expansion[0] == '0');
    }

    const char* Text() const { return text_; }
    std::size_t Length() const { return length_; }

    // Characters of a cut text to keep: trailing zeros go when the cut
    // falls among the fraction digits.
    std::size_t KeptWhenCutAt(std::size_t cut) const {
        while (cut > fractionStart_ && text_[cut - 1] == '0') {
            --cut;
        }
        return cut;
    }

private:
    // The integer part of a value below 1 is the single "0" already
    // written; its leading fraction zeros are written without counting
    // towards the limit.
    void AppendFraction(const char* fraction, std::int32_t maxFractionDigits, bool belowOne) {
        const char* lastNonZero = LastNonZero(fraction);
        if (lastNonZero == nullptr || maxFractionDigits <= 0) {
            return;
        }
        Append(".");
        fractionStart_ = length_;
        const char* counted = fraction;
        if (belowOne) {
            while (*counted == '0') {
                ++counted;
            }
            AppendRange(fraction, counted);
        }
        const std::ptrdiff_t available = lastNonZero + 1 - counted;
        AppendRange(counted, counted + (available < maxFractionDigits ? available : maxFractionDigits));
    }

    static const char* LastNonZero(const char* digits) {
        const char* last = nullptr;
        for (; *digits != '\0'; ++digits) {
            if (*digits != '0') {
                last = digits;
            }
        }
        return last;
    }

    void Append(const char* text) { AppendRange(text, text + std::strlen(text)); }

    void AppendRange(const char* begin, const char* end) {
        std::memcpy(text_ + length_, begin, static_cast<std::size_t>(end - begin));
        length_ += static_cast<std::size_t>(end - begin);
        text_[length_] = '\0';
    }

    char text_[kExpansionRoom] = {};
    std::size_t length_ = 0;
    std::size_t fractionStart_ = kExpansionRoom;
};

template <class Char>
bool FormatDecimal(double value, Char* buffer, std::int32_t size, std::int32_t maxFractionDigits) {
    if (size <= 0) {
        return false;
    }
    const DecimalText decimal(value, maxFractionDigits);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const bool fits = decimal.Length() <= room;
    const std::size_t kept = fits ? decimal.Length() : decimal.KeptWhenCutAt(room);
    for (std::size_t index = 0; index < kept; ++index) {
        buffer[index] = static_cast<Char>(decimal.Text()[index]);
    }
    buffer[kept] = 0;
    return fits;
}

}  // namespace

char* FormatInt(std::int32_t value, char* buffer, int base) {
    return FormatSigned(value, buffer, base);
}

wchar_t* FormatInt(std::int32_t value, wchar_t* buffer, int base) {
    return FormatSigned(value, buffer, base);
}

char* FormatUnsigned(std::uint32_t value, char* buffer, int base) {
    return FormatMagnitude(false, value, buffer, base);
}

wchar_t* FormatUnsigned(std::uint32_t value, wchar_t* buffer, int base) {
    return FormatMagnitude(false, value, buffer, base);
}

bool FormatDecimalDouble(double value, char* buffer, std::int32_t size,
                         std::int32_t maxFractionDigits) {
    return FormatDecimal(value, buffer, size, maxFractionDigits);
}

bool FormatDecimalDouble(double value, wchar_t* buffer, std::int32_t size,
                         std::int32_t maxFractionDigits) {
    return FormatDecimal(value, buffer, size, maxFractionDigits);
}
