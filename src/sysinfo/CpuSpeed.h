#pragma once

#include <array>
#include <cstdint>

#include "string/KPString.h"

// A speed measurement: the processor cycles it covered, the time they took
// (microseconds for the loop method, performance-counter ticks for the
// time-stamp method), the speed before rounding and the speed reported, in
// MHz.
struct FrequencyInfo {
    std::uint32_t cycles;
    std::uint32_t time;
    std::uint32_t rawMhz;
    std::uint32_t mhz;
};

enum class SpeedMethod { None, Loop, TimeStamp };

struct SpeedPlan {
    SpeedMethod method;
    // The cycles the loop method's 4000 iterations take.
    std::uint32_t loopCycles;
};

// How a measurement asked for with clocks runs on a processor of the given
// type and features. Clocks of 1 and more (at most 150) are the cycles of one
// loop iteration and always time the loop; otherwise the time-stamp counter
// is used where there is one, and the loop with the family's own cycles
// from the 386 on (or on a clone).
SpeedPlan PlanSpeedMeasurement(std::uint16_t type, std::uint32_t features, std::int32_t clocks);

// The loop method's arithmetic: the best of the timings in counter ticks,
// turned into microseconds, and cycles over microseconds rounded to the
// nearest MHz. A counter frequency below 10 counts as no counter (all zero).
FrequencyInfo LoopSpeedFrom(std::uint32_t cycles, std::uint32_t bestTicks, std::uint32_t frequency);

// One time-stamp sample: the time-stamp counter at c0 and c1 around a spin
// that read the performance counter at t0 and t1 (back to back) and last at
// t2. Half the cost of one counter read is taken off the spin.
FrequencyInfo TimeStampSampleFrom(std::uint64_t c0, std::uint64_t c1, std::int64_t t0,
                                  std::int64_t t1, std::int64_t t2, std::int64_t frequency);

// The sample with the middle speed.
FrequencyInfo MedianBySpeed(std::array<FrequencyInfo, 3> samples);

// Measures the processor's speed now (about 150 ms with the time-stamp
// counter). All zero without a performance counter.
FrequencyInfo MeasureCpuSpeed(std::int32_t clocks);

std::uint32_t GetCpuMhz();
std::uint32_t GetCpuMhzFor(std::int32_t clocks);
std::uint32_t GetCpuRawMhzFor(std::int32_t clocks);
// "<MHz> Mhz."
bool GetCpuSpeedText(KPString* out);
