#include "sysinfo/SystemDescription.h"

#include "loader/RuntimeEntryPoint.h"
#include "string/StringConversion.h"

namespace {

constexpr DWORD kWindows9xFamilyBit = 0x80000000u;
constexpr std::uint32_t kNoVersionPart = 0xFFFFFFFFu;
constexpr std::uint32_t kPlatformNt = 4;
constexpr std::uint32_t kPlatform9x = 3;
constexpr int kBytesToMegabytesShift = 20;
// Holds the longest user name Windows allows, 256 characters and a terminator; computer names are
// shorter.
constexpr DWORD kNameBufferSize = 512;

bool IsNtFamily(DWORD version) {
    return (version & kWindows9xFamilyBit) == 0;
}

std::uint32_t MajorOf(DWORD version) {
    return version & 0xFFu;
}

std::uint32_t MinorOf(DWORD version) {
    // The major version is the lowest byte and the minor the one above: 0x0A280105 reads as 5.1.
    return (version >> 8) & 0xFFu;
}

std::uint32_t RoundedMegabytesOf(DWORDLONG bytes) {
    // Shifting before the cast keeps sizes of 4 GB and more intact. The shift also drops any part
    // of a megabyte, so 64.5 MB counts as 64 and is not rounded up to 68.
    return RoundMegabytesUp(static_cast<std::uint32_t>(bytes >> kBytesToMegabytesShift));
}

using NameFunction = BOOL(WINAPI*)(LPSTR, LPDWORD);

// The name the system call gives, converted from the code page.
bool QueryName(NameFunction query, const char* lastResort, KPString* out, KPString* fallback) {
    char name[kNameBufferSize];
    DWORD size = sizeof(name);
    if (query(name, &size)) {
        ComString converted;
        StringFromText(name, static_cast<std::uint32_t>(lstrlenA(name)), EncodingLocale, converted);
        out->AssignString(&converted);
        return true;
    }
    if (fallback != nullptr) {
        out->AssignString(fallback);
    } else {
        out->AssignText(lastResort);
    }
    return false;
}

}  // namespace

void WriteSystemVersionText(DWORD version, KPString* out) {
    out->Sprintf(IsNtFamily(version) ? "Windows NT %u.%u" : "Windows %u.%u", MajorOf(version),
                 MinorOf(version));
}

std::uint32_t WindowsVersionPartOf(DWORD version, std::uint32_t index) {
    switch (index) {
        case 0:
            return MajorOf(version);
        case 1:
            return MinorOf(version);
        default:
            return kNoVersionPart;
    }
}

std::uint32_t PlatformKindOf(DWORD version) {
    return IsNtFamily(version) ? kPlatformNt : kPlatform9x;
}

bool GetSystemVersionText(KPString* out) {
    WriteSystemVersionText(GetVersion(), out);
    return true;
}

std::uint32_t GetWindowsVersionPart(std::uint32_t index) {
    return WindowsVersionPartOf(GetVersion(), index);
}

std::uint32_t GetPlatformKind() {
    return PlatformKindOf(GetVersion());
}

std::uint32_t RoundMegabytesUp(std::uint32_t megabytes) {
    // Subtracting 1 first keeps exact multiples: 64 becomes 63 and returns to 64, while 61 gives
    // 64 and 65 gives 68. For 0 the subtraction wraps to all ones and the final addition wraps
    // back to 0.
    return ((megabytes - 1u) | 3u) + 1u;
}

void ReadMemoryMegabytes(MemoryStatusExFunction statusEx, std::uint32_t* total,
                         std::uint32_t* available) {
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is filled in beforehand.
    status.dwLength = sizeof(status);
    // A call that fails falls through to the older function, just as a null pointer does.
    if (statusEx != nullptr && statusEx(&status)) {
        *total = RoundedMegabytesOf(status.ullTotalPhys);
        *available = RoundedMegabytesOf(status.ullAvailPhys);
        return;
    }
    MEMORYSTATUS oldStatus{};
    oldStatus.dwLength = sizeof(oldStatus);
    GlobalMemoryStatus(&oldStatus);
    *total = RoundedMegabytesOf(oldStatus.dwTotalPhys);
    *available = RoundedMegabytesOf(oldStatus.dwAvailPhys);
}

bool GetMemoryMegabytes(std::uint32_t* total, std::uint32_t* available) {
    RuntimeEntryPoint::Binding statusEx;
    // Looked up at run time, so the library does not need the function to be present in order to
    // load.
    RuntimeEntryPoint lookup(statusEx, "Kernel32.dll", "GlobalMemoryStatusEx");
    ReadMemoryMegabytes(statusEx.As<MemoryStatusExFunction>(), total, available);
    return true;
}

std::uint32_t CountProcessors() {
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask);
    std::uint32_t count = 0;
    // Each step clears the lowest set bit, so the loop runs once per processor: 1011 becomes 1010,
    // 1000, then 0, which counts 3. The system mask is used, so limiting the process to fewer
    // processors does not change the count. If the call fails the mask stays 0 and so does the
    // count.
    for (; systemMask != 0; systemMask &= systemMask - 1) {
        ++count;
    }
    return count;
}

bool QueryUserName(KPString* out, KPString* fallback) {
    return QueryName(GetUserNameA, "?", out, fallback);
}

bool QueryComputerName(KPString* out, KPString* fallback) {
    return QueryName(GetComputerNameA, "localhost", out, fallback);
}
