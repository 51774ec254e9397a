/*
 * Gathers version, system and memory facts about the running process. The version value is reached
 * in steps that each need the one before: the executable's path, the size of its version resource,
 * the loaded resource, the first translation in it and the string stored under that translation.
 * The other two functions each ask the system once and reshape the answer.
 */
#include "crash/ReportSystemFacts.h"

#include <windows.h>

#include <cwchar>

#include "crash/ReportFiles.h"

namespace {

// Taking 1 off first keeps multiples of 4 unchanged: 8 gives (7 | 3) + 1 = 8, while 1023 gives
// (1022 | 3) + 1 = 1024.
std::uint32_t RoundUpToFour(std::uint32_t megabytes) {
    return megabytes == 0 ? 0 : ((megabytes - 1) | 3) + 1;
}

}  // namespace

bool ReadExecutableVersionValue(const char* name, ComString& value) {
    // Zeroed and one element longer than the room passed below, so the path ends in a null even
    // when it is cut.
    wchar_t path[MAX_PATH + 1] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) {
        return false;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) {
        return false;
    }
    PooledVector<char> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data())) {
        return false;
    }
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation)) {
        return false;
    }
    // Language 0x0409, code page 0x04b0 and the name FileVersion give
    // \StringFileInfo\040904b0\FileVersion.
    wchar_t block[128];
    std::swprintf(block, 128, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language,
                  translation->codePage, name);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(data.data(), block, reinterpret_cast<void**>(&text), &length) ||
        text == nullptr) {
        return false;
    }
    // text points into data, so it must be converted before data goes out of scope.
    value = ReportTextFromWide(text);
    return true;
}

ComString ReadSystemVersionText() {
    const DWORD version = GetVersion();
    // A low word of 0x0106 gives major 6 and minor 1; a clear top bit in version marks the NT
    // family.
    const unsigned major = LOBYTE(LOWORD(version));
    const unsigned minor = HIBYTE(LOWORD(version));
    ComString text;
    text.Sprintf(version < 0x80000000u ? "Windows NT %u.%u" : "Windows %u.%u", major, minor);
    return text;
}

void ReadMemoryMegabytes(std::uint32_t* total, std::uint32_t* available) {
    MEMORYSTATUS status = {};
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    *total = RoundUpToFour(static_cast<std::uint32_t>(status.dwTotalPhys >> 20));
    *available = RoundUpToFour(static_cast<std::uint32_t>(status.dwAvailPhys >> 20));
}
