#pragma once

#include <windows.h>

using TryEnterFunction = BOOL(WINAPI*)(CRITICAL_SECTION*);

// Finds out whether the running system offers TryEnterCriticalSection and
// keeps its address for CriticalSection::TryLock. The entry is looked up by
// name, never imported, so the library still loads where it is missing.
//
// The library builds one loader at load time. A loader built later (a test
// asking as another system would) takes over the library-wide values for its
// lifetime and gives the previous ones back when it is destroyed.
class TryEnterLoader {
public:
    // Asks the running system.
    TryEnterLoader();
    // Decides as a system whose GetVersion answers systemVersion would.
    explicit TryEnterLoader(DWORD systemVersion);
    ~TryEnterLoader();

    TryEnterLoader(const TryEnterLoader&) = delete;
    TryEnterLoader& operator=(const TryEnterLoader&) = delete;

    // The loaded system library, or null when nothing was loaded.
    static HMODULE Module();
    // TryEnterCriticalSection, or null when the system lacks it or was not asked.
    static TryEnterFunction Function();

    // Windows 95 itself (4.0) has no TryEnterCriticalSection.
    static bool IsWindows95(DWORD systemVersion);

private:
    HMODULE previousModule_;
    TryEnterFunction previousFunction_;
};
