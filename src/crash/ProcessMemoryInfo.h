#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdint>

// psapi's GetProcessMemoryInfo, found at the first need. Until then the
// entry is a stand-in that clears the counters and answers false. The one
// object lives in the start-up list (place 5) and frees psapi at unload.
class ProcessMemoryLibrary {
public:
    using QueryFunction = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);

    constexpr ProcessMemoryLibrary() = default;
    ~ProcessMemoryLibrary();
    ProcessMemoryLibrary(const ProcessMemoryLibrary&) = delete;
    ProcessMemoryLibrary& operator=(const ProcessMemoryLibrary&) = delete;

    // Fills counters through psapi; one attempt to find it per call while it
    // is missing.
    bool Query(PROCESS_MEMORY_COUNTERS* counters);

    static BOOL WINAPI Unavailable(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size);

private:
    HMODULE psapi_ = nullptr;
    QueryFunction query_ = &Unavailable;
};

extern ProcessMemoryLibrary g_processMemoryLibrary;

// The process's memory use as psapi counts it. Each reading asks the system
// again while its value is still 0.
class ProcessMemoryInfo {
public:
    struct Values {
        std::uint32_t workingSet;
        std::uint32_t peakWorkingSet;
        std::uint32_t pagefileUsage;
        std::uint32_t peakPagefileUsage;
        std::uint32_t pageFaults;
    };

    ProcessMemoryInfo() = default;
    virtual ~ProcessMemoryInfo() = default;

    // Asks the system; the values stay as they were when it fails. copy, when
    // given, receives the five values either way. True when the system
    // answered.
    bool Refresh(Values* copy);

    std::uint32_t WorkingSet() { return Read(values_.workingSet); }
    std::uint32_t PeakWorkingSet() { return Read(values_.peakWorkingSet); }
    std::uint32_t PagefileUsage() { return Read(values_.pagefileUsage); }
    std::uint32_t PeakPagefileUsage() { return Read(values_.peakPagefileUsage); }
    std::uint32_t PageFaults() { return Read(values_.pageFaults); }

private:
    std::uint32_t Read(const std::uint32_t& field);

    Values values_ = {};
};
