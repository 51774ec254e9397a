#pragma once

#include <windows.h>

#include "loader/RuntimeEntryPoint.h"

using TryEnterFunction = BOOL(WINAPI*)(CRITICAL_SECTION*);

// Finds out whether the running system offers TryEnterCriticalSection and
// keeps its address for CriticalSection::TryLock. The library builds one
// loader at load time; a loader built later decides for its lifetime, as
// another system would (see RuntimeEntryPoint).
class TryEnterLoader {
public:
    // Asks the running system.
    TryEnterLoader();
    // Decides as a system whose GetVersion answers systemVersion would.
    explicit TryEnterLoader(DWORD systemVersion);

    // The loaded system library, or null when nothing was loaded.
    static HMODULE Module();
    // TryEnterCriticalSection, or null when the system lacks it or was not asked.
    static TryEnterFunction Function();

    // Windows 95 itself (4.0) has no TryEnterCriticalSection.
    static bool IsWindows95(DWORD systemVersion);

private:
    RuntimeEntryPoint entryPoint_;
};

// The library's own loader, built at load: TryLock's entry for the life of
// the library.
extern TryEnterLoader g_tryEnterLoader;
