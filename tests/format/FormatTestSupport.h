#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

#include "memory/PooledAllocator.h"
#include "string/StringFormatter.h"

// FormatText behind a variadic call, as ComString's Sprintf reaches it.
inline void FormatInto(PooledString& output, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatText(output, format, arguments);
    va_end(arguments);
}

template <class... Arguments>
std::string Format(const char* format, Arguments... arguments) {
    PooledString output;
    FormatInto(output, format, arguments...);
    return std::string(output.data(), output.size());
}

// The C runtime's rendering of the same format, for cases where its rules
// and the formatter's agree.
inline std::string RuntimeFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    va_end(arguments);
    return text;
}

// Characters of a UTF-8 text: the bytes that do not continue a sequence.
inline std::size_t Utf8Chars(const std::string& text) {
    std::size_t chars = 0;
    for (unsigned char byte : text) {
        chars += (byte < 0x80 || byte > 0xBF) ? 1 : 0;
    }
    return chars;
}
