#include "filesystem/ModulePath.h"

#include <windows.h>

#include <cstring>

#include "filesystem/PathText.h"
#include "loader/ModuleEntry.h"
#include "memory/PooledAllocator.h"

namespace {

using GetModuleFileNameWFunction = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);

// The first buffer, and the longest path the system can give.
constexpr DWORD kFirstBufferUnits = MAX_PATH;
constexpr DWORD kLongestPathUnits = 32768;

// Looked up on the first call and kept; two first calls on two threads
// store the same value.
GetModuleFileNameWFunction WideEntry() {
    static const GetModuleFileNameWFunction entry = ModuleEntry<GetModuleFileNameWFunction>(
        GetModuleHandleA("Kernel32.dll"), "GetModuleFileNameW");
    return entry;
}

// Asks with ever larger buffers until the answer no longer fills one: a
// filled buffer may hold a cut path. False when there is no whole path.
template <class Unit, class Ask>
bool ReadWholeName(Ask ask, std::basic_string<Unit, std::char_traits<Unit>, PooledAllocator<Unit>>* name) {
    for (DWORD units = kFirstBufferUnits; units <= kLongestPathUnits; units *= 2) {
        name->assign(units, Unit());
        const DWORD length = ask(&(*name)[0], units);
        if (length == 0) {
            return false;
        }
        if (length < units) {
            name->resize(length);
            return true;
        }
    }
    return false;
}

bool WideModulePath(HMODULE module, ComString* out) {
    const GetModuleFileNameWFunction entry = WideEntry();
    PooledWideString name;
    if (entry == nullptr ||
        !ReadWholeName<wchar_t>(
            [entry, module](wchar_t* buffer, DWORD units) { return entry(module, buffer, units); }, &name)) {
        return false;
    }
    *out = Utf8FromWide(name.data(), static_cast<std::uint32_t>(name.size()));
    return out->Length() != 0;
}

bool AnsiModulePath(HMODULE module, ComString* out) {
    PooledString name;
    if (!ReadWholeName<char>(
            [module](char* buffer, DWORD units) { return GetModuleFileNameA(module, buffer, units); },
            &name)) {
        return false;
    }
    *out = Utf8FromAnsi(name.c_str());
    return out->Length() != 0;
}

}  // namespace

std::uint32_t GetModuleFilePath(ComString* out) {
    return GetModuleFilePathOf(nullptr, out);
}

std::uint32_t GetModuleFilePathOf(HMODULE module, ComString* out) {
    ComString path;
    if (!WideModulePath(module, &path) && !AnsiModulePath(module, &path)) {
        return 0;
    }
    *out = std::move(path);
    return out->Length();
}

std::uint32_t GetModuleFilePathChars(char* buffer, std::size_t size) {
    ComString path;
    const std::uint32_t length = GetModuleFilePath(&path);
    if (length == 0 || size <= length) {
        return 0;
    }
    std::memcpy(buffer, path.Data(), length);
    buffer[length] = '\0';
    return length;
}
