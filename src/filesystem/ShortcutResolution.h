#pragma once

#include <cstdint>

#include "memory/PooledAllocator.h"

// Shell shortcuts (".lnk" files) resolved to the paths they name, through
// the system's shell-link component. Each call loads Ole32 and sets COM up
// for the calling thread, and undoes both before it returns.

// The answers of ResolveShortcutA besides a target's length + 1.
enum : std::int32_t {
    kNoShortcut = 0,
    kUnresolvableShortcut = -1,
};

// True when the text after the path's last "." is ".lnk", in any case.
bool HasShortcutExtension(const char* path);
bool HasShortcutExtensionW(const wchar_t* path);

// path is NUL-terminated text in the ANSI code page. Answers kNoShortcut for
// a path without the extension, kUnresolvableShortcut for a shortcut whose
// target cannot be read (or is empty), and otherwise the target's length + 1;
// then, when out is not null, the target cut to size - 1 bytes and
// terminated is in out.
std::int32_t ResolveShortcutA(const char* path, char* out, std::int32_t size);

// path is NUL-terminated UTF-16. True, with the target in out, only for a
// shortcut whose non-empty target could be read; out is untouched otherwise.
bool ResolveShortcutW(const wchar_t* path, PooledWideString* out);
