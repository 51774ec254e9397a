#include "sysinfo/VersionLibrary.h"

namespace {

// Null before the library's own loader is built and after it has ended.
FirstUseLibrary::Slot g_versionLibraryInForce = nullptr;

// Calls the entry named of the version library in force; without it, the
// answer of a failed call: 0 for a size, FALSE otherwise.
template <class Function, class... Arguments>
auto CallEntry(const char* name, Arguments... arguments) {
    const auto entry = FirstUseLibrary::Entry<Function>(g_versionLibraryInForce, name);
    using Result = decltype(entry(arguments...));
    return entry == nullptr ? Result{} : entry(arguments...);
}

}  // namespace

VersionLibrary::VersionLibrary() : VersionLibrary("version.dll") {}

VersionLibrary::VersionLibrary(const char* libraryName)
    : library_(g_versionLibraryInForce, libraryName) {}

HMODULE VersionLibrary::Module() {
    return FirstUseLibrary::Module(g_versionLibraryInForce);
}

DWORD VersionLibrary::FileVersionInfoSize(const char* file, DWORD* handle) {
    return CallEntry<DWORD(WINAPI*)(LPCSTR, LPDWORD)>("GetFileVersionInfoSizeA", file, handle);
}

DWORD VersionLibrary::FileVersionInfoSize(const wchar_t* file, DWORD* handle) {
    return CallEntry<DWORD(WINAPI*)(LPCWSTR, LPDWORD)>("GetFileVersionInfoSizeW", file, handle);
}

bool VersionLibrary::FileVersionInfo(const char* file, DWORD handle, DWORD size, void* data) {
    return CallEntry<BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID)>("GetFileVersionInfoA", file,
                                                                  handle, size, data) != FALSE;
}

bool VersionLibrary::FileVersionInfo(const wchar_t* file, DWORD handle, DWORD size, void* data) {
    return CallEntry<BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID)>("GetFileVersionInfoW", file,
                                                                   handle, size, data) != FALSE;
}

bool VersionLibrary::QueryValue(const void* block, const char* subBlock, void** value,
                                UINT* length) {
    return CallEntry<BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT)>(
               "VerQueryValueA", block, subBlock, value, length) != FALSE;
}

bool VersionLibrary::QueryValue(const void* block, const wchar_t* subBlock, void** value,
                                UINT* length) {
    return CallEntry<BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT)>(
               "VerQueryValueW", block, subBlock, value, length) != FALSE;
}
