#pragma once

#include <cstdint>

// The two counters the timers count with: the system's performance counter
// and the processor's time-stamp counter.

// QueryPerformanceCounter into value; answers as it does, and false for a
// null value.
bool ReadPerformanceCounter(std::uint64_t* value);

// The performance counter now. Where the system has none, the milliseconds
// since start-up stand in, so that raw-tick timers still count.
std::uint64_t ReadCounterTicks();

// The time-stamp counter now, read after CPUID so that earlier instructions
// cannot run past the read. A processor without CPUID or without a time-stamp
// counter has the performance counter stand in.
std::uint64_t ReadCpuTicks();
