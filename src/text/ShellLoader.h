#pragma once

#include <windows.h>

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

// Loads the shell library and finds ShellExecuteA in it, for OpenUrl. The
// entry is looked up at run time, so the library loads without a shell.
//
// The library builds one loader at load time. A loader built later (a test
// asking for another library) takes over the library-wide values for its
// lifetime and gives the previous ones back when it is destroyed.
class ShellLoader {
public:
    // Loads shell32.dll.
    ShellLoader();
    explicit ShellLoader(const char* libraryName);
    ~ShellLoader();

    ShellLoader(const ShellLoader&) = delete;
    ShellLoader& operator=(const ShellLoader&) = delete;

    // The loaded shell library, or null when loading failed.
    static HMODULE Module();
    // ShellExecuteA, or null when the library or the entry is missing.
    static ShellExecuteFunction ShellExecuteEntry();

private:
    HMODULE previousModule_;
    ShellExecuteFunction previousEntry_;
};
