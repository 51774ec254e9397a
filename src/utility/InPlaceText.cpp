/*
 * Rewrites text in the caller's own storage, with one loop, MapInPlace, serving both character
 * widths and both directions through the mapping it is given.
 */
#include "utility/InPlaceText.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace {

template <class Char, class Mapping>
Char* MapInPlace(Char* text, Mapping mapping) {
    // Each character is replaced by exactly one, so the length and the terminator stay; the text
    // must be writable and not null.
    for (Char* character = text; *character != 0; ++character) {
        *character = static_cast<Char>(mapping(*character));
    }
    return text;
}

// The narrow classification functions take the byte as unsigned char.
int UpperByte(char character) {
    return std::toupper(static_cast<unsigned char>(character));
}

int LowerByte(char character) {
    return std::tolower(static_cast<unsigned char>(character));
}

wint_t UpperUnit(wchar_t unit) {
    return std::towupper(unit);
}

wint_t LowerUnit(wchar_t unit) {
    return std::towlower(unit);
}

}  // namespace

char* ToUpperInPlace(char* text) {
    return MapInPlace(text, UpperByte);
}

wchar_t* ToUpperInPlace(wchar_t* text) {
    return MapInPlace(text, UpperUnit);
}

char* ToLowerInPlace(char* text) {
    return MapInPlace(text, LowerByte);
}

wchar_t* ToLowerInPlace(wchar_t* text) {
    return MapInPlace(text, LowerUnit);
}

// The count is in units, not bytes, and no terminator is added.
void FillUnits(wchar_t* buffer, wchar_t value, std::uint32_t count) {
    std::fill_n(buffer, count, value);
}
