#pragma once

#include <windows.h>

#include "sync/FirstUseLibrary.h"

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

// Loads the shell library and finds ShellExecuteA in it, for OpenUrl and the
// special folders, so the library loads without a shell. Loading shell32
// (and the libraries it pulls in) takes milliseconds and must not happen
// under the loader lock, so the library's loader, built at load, loads
// nothing then: the first call of Module or an entry loads it, once per
// process (see FirstUseLibrary), and the loader frees it at unload.
//
// A loader built later (a test asking for another library) stands in for the
// one in force for its lifetime, with a first-use load of its own. Stand-ins
// are built and ended while no other thread uses the shell.
class ShellLoader {
public:
    // Names shell32.dll.
    ShellLoader();
    explicit ShellLoader(const char* libraryName);

    // The shell library, loaded on the first call; null when loading failed
    // or no loader is in force.
    static HMODULE Module();
    // ShellExecuteA, or null when the library or the entry is missing.
    static ShellExecuteFunction ShellExecuteEntry();
    // Another entry of the shell library, as the function type the caller
    // names; null when the library or the entry is missing.
    template <class Function>
    static Function Entry(const char* name) {
        return ModuleEntry<Function>(Module(), name);
    }

private:
    FirstUseLibrary library_;
};

// The library's own loader of the shell, built at load.
extern ShellLoader g_shellLoader;
