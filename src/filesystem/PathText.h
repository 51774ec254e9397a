#pragma once

#include <windows.h>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// The forms a UTF-8 path takes for the system calls: UTF-16 for a W call,
// the locale's ANSI code page for an A call. A path that does not convert
// whole (bytes that are no UTF-8, a character the code page cannot hold, a
// NUL inside it) has no such form: passing a shortened or altered path on
// would make the call act on another file.

// The error a file operation records for such a path.
constexpr DWORD kErrorPathNotConvertible = ERROR_NO_UNICODE_TRANSLATION;

// False, with out empty, when the path does not convert whole.
bool WidePathOf(ComString& path, PooledWideString* out);
bool AnsiPathOf(ComString& path, PooledString* out);

// A path in the form of the one call it is made for: UTF-16 when wide is
// true, ANSI otherwise. Valid() is false when it does not convert whole.
class SystemPath {
public:
    SystemPath(ComString& path, bool wide);

    bool Valid() const { return valid_; }
    const wchar_t* Wide() const { return wide_.c_str(); }
    const char* Ansi() const { return ansi_.c_str(); }

private:
    PooledWideString wide_;
    PooledString ansi_;
    bool valid_;
};

// Text that an A call gave back, as UTF-8.
ComString Utf8FromAnsi(const char* text);
// Text that a W call gave back, as UTF-8.
ComString Utf8FromWide(const wchar_t* text, std::uint32_t length);
