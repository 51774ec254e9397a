/*
 * Measures the processor's clock rate by relating a number of cycles to the time the performance
 * counter saw pass. PlanSpeedMeasurement picks one of two ways from the processor's type, its
 * features and the caller's clocks: counting real cycles with the time-stamp counter during a
 * spin, or timing a loop whose cycle count is assumed. The measuring functions gather raw readings
 * and hand them to LoopSpeedFrom or TimeStampSampleFrom, which do only arithmetic. Nothing is
 * cached, so each query measures again, and a result of zeros means that no speed was found.
 */
#include "sysinfo/CpuSpeed.h"

#include <windows.h>
#include <x86intrin.h>

#include <algorithm>
#include <limits>

#include "sysinfo/ProcessorFacts.h"
#include "sysinfo/ProcessorInfo.h"
#include "sysinfo/TimerCounters.h"

namespace {

// Must fit the loop's 16-bit count register.
constexpr std::uint32_t kLoopIterations = 4000;
constexpr std::int32_t kMostClocksPerIteration = 150;
// Also the last index of the table below; the two must grow together.
constexpr std::uint16_t kLastListedFamily = 11;
// Cycles of one loop iteration by family, 0 for families the loop cannot
// time.
constexpr std::uint32_t kLoopCyclesByFamily[] = {0, 0, 0, 115, 47, 43, 38, 38, 38, 38, 38, 38};
constexpr std::uint16_t kFirstLoopFamily = 3;
constexpr int kLoopTimings = 10;
constexpr std::uint32_t kSlowestCounter = 10;
constexpr int kTimeStampSamples = 3;
// Each time-stamp sample spins for a twentieth of a second.
constexpr std::int64_t kSpinsPerSecond = 20;

FrequencyInfo NoSpeed() {
    return FrequencyInfo{0, 0, 0, 0};
}

std::uint32_t Low32(std::uint64_t value) {
    return static_cast<std::uint32_t>(value);
}

// 4000 bit scans of 0x80000000, counted in a 16-bit register.
void RunScanLoop() {
    // The only set bit is bit 31, so each scan passes over the whole register. The cycles per
    // iteration in the table belong to this exact instruction sequence.
    asm volatile(
        "movl $0x80000000, %%eax\n\t"
        "movw %0, %%cx\n\t"
        "1:\n\t"
        "bsfl %%eax, %%edx\n\t"
        "decw %%cx\n\t"
        "jnz 1b\n\t"
        :
        : "i"(kLoopIterations)
        : "eax", "ecx", "edx", "cc");
}

std::uint32_t ReadCounterLow() {
    std::uint64_t value = 0;
    ReadPerformanceCounter(&value);
    return Low32(value);
}

FrequencyInfo MeasureSpeedWithLoop(std::uint32_t cycles) {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) {
        return NoSpeed();
    }
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    for (int timing = 0; timing < kLoopTimings; ++timing) {
        const std::uint32_t start = ReadCounterLow();
        RunScanLoop();
        // An interrupted run can only take longer, so the shortest is the nearest to the loop's
        // own time. Unsigned subtraction survives a wrap of the low half: 0x10 - 0xFFFFFFF0 is
        // 0x20.
        best = std::min(best, ReadCounterLow() - start);
    }
    return LoopSpeedFrom(cycles, best, Low32(static_cast<std::uint64_t>(frequency.QuadPart)));
}

std::int64_t ReadCounterSigned(bool* read) {
    std::uint64_t value = 0;
    *read = ReadPerformanceCounter(&value);
    return static_cast<std::int64_t>(value);
}

// One spin of a twentieth of a second at time-critical priority, timed by
// both counters.
FrequencyInfo TakeTimeStampSample(std::int64_t frequency) {
    const int priority = GetThreadPriority(GetCurrentThread());
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    // Gives up the rest of the time slice, so that the spin starts on a new one and is less likely
    // to be cut short.
    Sleep(0);
    bool read = true;
    // Two reads back to back show what a read costs; TimeStampSampleFrom takes half of that off
    // the elapsed time.
    const std::int64_t t0 = ReadCounterSigned(&read);
    const std::int64_t t1 = ReadCounterSigned(&read);
    const std::int64_t target = t1 + frequency / kSpinsPerSecond;
    const std::uint64_t c0 = __rdtsc();
    std::int64_t t2 = t1;
    do {
        // A failed read ends the spin, which could otherwise wait forever at time-critical
        // priority.
        t2 = ReadCounterSigned(&read);
    } while (read && t2 < target);
    const std::uint64_t c1 = __rdtsc();
    SetThreadPriority(GetCurrentThread(), priority);
    return TimeStampSampleFrom(c0, c1, t0, t1, t2, frequency);
}

FrequencyInfo MeasureSpeedWithTimeStamp() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) {
        return NoSpeed();
    }
    std::array<FrequencyInfo, kTimeStampSamples> samples{};
    for (FrequencyInfo& sample : samples) {
        sample = TakeTimeStampSample(frequency.QuadPart);
    }
    return MedianBySpeed(samples);
}

}  // namespace

SpeedPlan PlanSpeedMeasurement(std::uint16_t type, std::uint32_t features, std::int32_t clocks) {
    const bool clone = (type & kCloneTypeBit) != 0;
    // Later families share the last entry, which keeps the table index in range: family 15 is read
    // as 11.
    const std::uint16_t family =
        std::min<std::uint16_t>(type & ~kCloneTypeBit & 0xFFFFu, kLastListedFamily);
    const bool manual = clocks >= 1;
    const std::uint32_t perIteration = manual
                                           ? static_cast<std::uint32_t>(
                                                 std::min(clocks, kMostClocksPerIteration))
                                           : kLoopCyclesByFamily[family];
    const std::uint32_t cycles = perIteration * kLoopIterations;
    // A clocks value of 1 or more forces the loop even where a time-stamp counter exists, since
    // only the loop uses it. Zero or less means automatic.
    if ((features & kFeatureTimeStampCounter) != 0 && !manual) {
        return SpeedPlan{SpeedMethod::TimeStamp, cycles};
    }
    if (family >= kFirstLoopFamily || clone) {
        return SpeedPlan{SpeedMethod::Loop, cycles};
    }
    return SpeedPlan{SpeedMethod::None, cycles};
}

FrequencyInfo LoopSpeedFrom(std::uint32_t cycles, std::uint32_t bestTicks, std::uint32_t frequency) {
    // Below 10 the division by frequency / 10 would divide by zero.
    if (frequency < kSlowestCounter) {
        return NoSpeed();
    }
    // Ticks to microseconds, widened to 64 bits before multiplying. With 400 ticks at 1193182 Hz
    // this gives 335; 152000 cycles then make 453 raw, and the remainder 245, above half of 335,
    // rounds mhz up to 454.
    std::uint64_t us = std::uint64_t{bestTicks} * 100000u / (frequency / 10u);
    if (us % frequency > frequency / 2u) {
        ++us;
    }
    FrequencyInfo result{cycles, Low32(std::min<std::uint64_t>(us, 0xFFFFFFFFu)), 0, 0};
    if (us != 0) {
        result.rawMhz = Low32(cycles / us);
        result.mhz = result.rawMhz + (cycles % us > us / 2u ? 1u : 0u);
    }
    return result;
}

FrequencyInfo TimeStampSampleFrom(std::uint64_t c0, std::uint64_t c1, std::int64_t t0,
                                  std::int64_t t1, std::int64_t t2, std::int64_t frequency) {
    const std::int64_t overhead = (t1 - t0) >> 1;
    std::int64_t elapsed = t2 - t1;
    // Clamped at zero, which leaves the speed at 0 instead of dividing by it.
    elapsed = elapsed < overhead ? 0 : elapsed - overhead;
    const std::uint64_t cycles = c1 - c0;
    FrequencyInfo sample{Low32(cycles), Low32(static_cast<std::uint64_t>(elapsed)), 0, 0};
    if (elapsed != 0) {
        // Ticks over frequency are seconds. 150000000 cycles in 499998 ticks at 10 MHz give
        // 3000.01, cut to 3000; both speeds get the same value.
        const double mhz = static_cast<double>(cycles) * static_cast<double>(frequency) /
                           (static_cast<double>(elapsed) * 1000000.0);
        sample.rawMhz = sample.mhz = static_cast<std::uint32_t>(mhz);
    }
    return sample;
}

FrequencyInfo MedianBySpeed(std::array<FrequencyInfo, 3> samples) {
    // The middle sample drops one outlier on either side: 2990, 3000 and 3400 give 3000. It is
    // returned whole, so its cycles and time still belong to its speed.
    std::sort(samples.begin(), samples.end(),
              [](const FrequencyInfo& a, const FrequencyInfo& b) { return a.mhz < b.mhz; });
    return samples[1];
}

FrequencyInfo MeasureCpuSpeed(std::int32_t clocks) {
    const SpeedPlan plan = PlanSpeedMeasurement(GetCpuType(), GetCpuFeatures(), clocks);
    switch (plan.method) {
        case SpeedMethod::TimeStamp:
            return MeasureSpeedWithTimeStamp();
        case SpeedMethod::Loop:
            return MeasureSpeedWithLoop(plan.loopCycles);
        case SpeedMethod::None:
            break;
    }
    return NoSpeed();
}

std::uint32_t GetCpuMhz() {
    return MeasureCpuSpeed(0).mhz;
}

std::uint32_t GetCpuMhzFor(std::int32_t clocks) {
    return MeasureCpuSpeed(clocks).mhz;
}

std::uint32_t GetCpuRawMhzFor(std::int32_t clocks) {
    return MeasureCpuSpeed(clocks).rawMhz;
}

bool GetCpuSpeedText(KPString* out) {
    out->Sprintf("%ld Mhz.", static_cast<long>(GetCpuMhz()));
    return true;
}
