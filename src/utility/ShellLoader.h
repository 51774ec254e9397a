#pragma once

#include <windows.h>

#include "loader/RuntimeEntryPoint.h"

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

// Loads the shell library and finds ShellExecuteA in it, for OpenUrl, so the
// library loads without a shell. The library builds one loader at load time;
// a loader built later (a test asking for another library) stands in for it
// for its lifetime (see RuntimeEntryPoint).
class ShellLoader {
public:
    // Loads shell32.dll.
    ShellLoader();
    explicit ShellLoader(const char* libraryName);

    // The loaded shell library, or null when loading failed.
    static HMODULE Module();
    // ShellExecuteA, or null when the library or the entry is missing.
    static ShellExecuteFunction ShellExecuteEntry();

private:
    RuntimeEntryPoint entryPoint_;
};

// The library's own loader of ShellExecuteA, built at load.
extern ShellLoader g_shellLoader;
