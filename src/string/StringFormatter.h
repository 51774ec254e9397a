#pragma once

#include <cstdarg>

#include "memory/PooledAllocator.h"

// The library's printf-style formatter. Flags, width, precision, signs,
// prefixes, padding and the digits of integers are made here; the runtime's
// sprintf/snprintf only supply the digits of pointers and the text of
// floating-point values, whose forms are the platform's. Widths and text
// precisions count UTF-8 characters, not bytes.
//
// Output's previous text is replaced by the formatted result. The result is
// assembled apart from output, so format and text arguments may point into
// output itself.
void FormatText(PooledString& output, const char* format, va_list arguments);
