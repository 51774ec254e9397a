/*
 * Reads the process's memory counters through psapi, which is loaded on first use.
 * ProcessMemoryLibrary holds the DLL and the entry point, and ProcessMemoryInfo keeps the last
 * values it received. A getter passes its field to Read, which refreshes all five values when that
 * field is still 0.
 */
#include "crash/ProcessMemoryInfo.h"

#include "loader/ModuleEntry.h"

ProcessMemoryLibrary::~ProcessMemoryLibrary() {
    if (psapi_ != nullptr) {
        FreeLibrary(psapi_);
    }
}

BOOL WINAPI ProcessMemoryLibrary::Unavailable(HANDLE, PPROCESS_MEMORY_COUNTERS counters,
                                              DWORD size) {
    if (counters != nullptr) {
        ZeroMemory(counters, size);
    }
    return FALSE;
}

bool ProcessMemoryLibrary::Query(PROCESS_MEMORY_COUNTERS* counters) {
    if (query_ == &Unavailable) {
        if (psapi_ == nullptr) {
            psapi_ = LoadLibraryA("psapi.dll");
        }
        if (psapi_ != nullptr) {
            query_ = ModuleEntry<QueryFunction>(psapi_, "GetProcessMemoryInfo");
        }
    }
    return query_ != nullptr && query_(GetCurrentProcess(), counters, sizeof(*counters));
}

bool ProcessMemoryInfo::Refresh(Values* copy) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    const bool answered = g_processMemoryLibrary.Query(&counters);
    if (answered) {
        values_.workingSet = counters.WorkingSetSize;
        values_.peakWorkingSet = counters.PeakWorkingSetSize;
        values_.pagefileUsage = counters.PagefileUsage;
        values_.peakPagefileUsage = counters.PeakPagefileUsage;
        values_.pageFaults = counters.PageFaultCount;
    }
    if (copy != nullptr) {
        *copy = values_;
    }
    return answered;
}

// The field must come by reference: Refresh writes values_, and the return then sees the new
// number. A value other than 0 is returned as stored, so a caller who wants current figures calls
// Refresh.
std::uint32_t ProcessMemoryInfo::Read(const std::uint32_t& field) {
    if (field == 0) {
        Refresh(nullptr);
    }
    return field;
}
