#pragma once

#include <windows.h>

#include "sync/FirstUseLibrary.h"

// The version-resource calls of the system's version library, for
// ModuleVersionInfo and the crash reporter's look at the symbol library.
// The kit does not import the library: under Wine it brings the C runtime
// library with it, and loading both at every load of a plug-in costs more
// than the rest of the load. The library's loader, built at load, loads
// nothing then; the first call below loads it, once per process (see
// FirstUseLibrary), and the loader frees it at unload.
//
// Each call answers as the system call answers when it fails (0, false)
// when the library or its entry is missing.
//
// A loader built later (a test asking for another library) stands in for the
// one in force for its lifetime. Stand-ins are built and ended while no
// other thread asks for version resources.
class VersionLibrary {
public:
    // Names version.dll.
    VersionLibrary();
    explicit VersionLibrary(const char* libraryName);

    // The version library, loaded on the first call; null when loading
    // failed or no loader is in force.
    static HMODULE Module();

    // GetFileVersionInfoSizeA and W.
    static DWORD FileVersionInfoSize(const char* file, DWORD* handle);
    static DWORD FileVersionInfoSize(const wchar_t* file, DWORD* handle);
    // GetFileVersionInfoA and W.
    static bool FileVersionInfo(const char* file, DWORD handle, DWORD size, void* data);
    static bool FileVersionInfo(const wchar_t* file, DWORD handle, DWORD size, void* data);
    // VerQueryValueA and W.
    static bool QueryValue(const void* block, const char* subBlock, void** value, UINT* length);
    static bool QueryValue(const void* block, const wchar_t* subBlock, void** value, UINT* length);

private:
    FirstUseLibrary library_;
};

// The library's own loader of the version library, built at load.
extern VersionLibrary g_versionLibrary;
