#include "sysinfo/TimerCounters.h"

#include <cpuid.h>
#include <windows.h>
#include <x86intrin.h>

namespace {

constexpr unsigned kTimeStampCounterFeature = 1u << 4;

// __get_cpuid first tests whether CPUID exists at all (the flags-register
// test of older processors) and whether leaf 1 is there.
bool ProcessorHasTimeStampCounter() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return (edx & kTimeStampCounterFeature) != 0;
}

// The processor does not change, so it is asked once.
bool HasTimeStampCounter() {
    static const bool hasCounter = ProcessorHasTimeStampCounter();
    return hasCounter;
}

std::uint64_t ReadSerialisedTimeStamp() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    static_cast<void>(eax);
    static_cast<void>(ebx);
    static_cast<void>(ecx);
    static_cast<void>(edx);
    return __rdtsc();
}

}  // namespace

bool ReadPerformanceCounter(std::uint64_t* value) {
    if (value == nullptr) {
        return false;
    }
    LARGE_INTEGER counter;
    counter.QuadPart = 0;
    const bool read = QueryPerformanceCounter(&counter) != FALSE;
    *value = static_cast<std::uint64_t>(counter.QuadPart);
    return read;
}

std::uint64_t ReadCounterTicks() {
    std::uint64_t ticks = 0;
    if (!ReadPerformanceCounter(&ticks)) {
        return GetTickCount();
    }
    return ticks;
}

std::uint64_t ReadCpuTicks() {
    if (!HasTimeStampCounter()) {
        return ReadCounterTicks();
    }
    return ReadSerialisedTimeStamp();
}
