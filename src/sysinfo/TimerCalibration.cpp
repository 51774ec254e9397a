#include "sysinfo/TimerCalibration.h"

#include <windows.h>

#include <limits>

#include "sync/OnceFlag.h"
#include "sysinfo/TimerCounters.h"

namespace {

CalibrationValues g_values = {};
CpuTickValues g_cpuValues = {};
OnceFlag g_cpuValuesMeasured;

constexpr int kFrequencyAttempts = 5;
constexpr int kOverheadSamples = 8;
constexpr DWORD kSleepMilliseconds = 100;
// Three sleeps of 100 ms nominally reach only 0.3 seconds, so a timing usually ends after the
// fourth, near 0.4.
constexpr double kShortestTimingSeconds = 0.33;

// Runs the process and the calling thread at the highest priority while it
// lives. A priority that could not be read is neither raised nor restored,
// so the process is never left running at real time.
class RealTimePriority {
public:
    // The old priorities are read in the initialisers, before the body raises anything, because
    // the destructor puts exactly these values back.
    RealTimePriority()
        : priorityClass_(GetPriorityClass(GetCurrentProcess())),
          threadPriority_(GetThreadPriority(GetCurrentThread())) {
        if (priorityClass_ != 0) {
            SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
        }
        if (threadPriority_ != THREAD_PRIORITY_ERROR_RETURN) {
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        }
    }

    ~RealTimePriority() {
        if (priorityClass_ != 0) {
            SetPriorityClass(GetCurrentProcess(), priorityClass_);
        }
        if (threadPriority_ != THREAD_PRIORITY_ERROR_RETURN) {
            SetThreadPriority(GetCurrentThread(), threadPriority_);
        }
    }

    // A copy would have a destructor of its own and lower the priorities while the original still
    // needs them raised.
    RealTimePriority(const RealTimePriority&) = delete;
    RealTimePriority& operator=(const RealTimePriority&) = delete;

private:
    DWORD priorityClass_;
    int threadPriority_;
};

std::uint64_t QueryCounterFrequency() {
    LARGE_INTEGER frequency;
    // Preset so that a call that fails without writing yields 0, which MeasureCpuFrequency takes
    // as unknown.
    frequency.QuadPart = 0;
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint64_t>(frequency.QuadPart);
}

// A performance counter driven by the time-stamp clock shows nearly the same
// value as the time-stamp counter itself.
bool CountersRunTogether() {
    // The two reads are not simultaneous, and an interruption between them can spoil a ratio, so
    // one match in five attempts is enough.
    for (int attempt = 0; attempt < kFrequencyAttempts; ++attempt) {
        const double counter = static_cast<double>(ReadCounterTicks());
        const double cpu = static_cast<double>(ReadCpuTicks());
        // Readings of 1000000 and 1010000 give 1.01 and match. Where ReadCpuTicks falls back on
        // the performance counter, the ratio is also close to 1, and both counters rightly get one
        // frequency.
        const double ratio = cpu / counter;
        if (ratio > 0.98 && ratio < 1.02) {
            return true;
        }
    }
    return false;
}

// Counts time-stamp ticks across sleeps until the performance counter shows
// that enough time has passed.
std::uint64_t TimeCpuAgainstCounter(std::uint64_t counterFrequency) {
    const double frequency = static_cast<double>(counterFrequency);
    // Both ends read the performance counter first and the time-stamp counter second, so the delay
    // between the two reads largely cancels out.
    const std::uint64_t counterStart = ReadCounterTicks();
    const std::uint64_t cpuStart = ReadCpuTicks();
    double seconds = 0.0;
    std::uint64_t cpuEnd = cpuStart;
    do {
        // The sleep is alertable and may end early, so the loop goes by the time the counter
        // shows, not by the number of sleeps.
        SleepEx(kSleepMilliseconds, TRUE);
        const std::uint64_t counterEnd = ReadCounterTicks();
        cpuEnd = ReadCpuTicks();
        seconds = static_cast<double>(counterEnd - counterStart) / frequency;
    } while (seconds < kShortestTimingSeconds);
    // Divides by the time really measured, not the time asked for: 1200000000 ticks over 0.4
    // seconds give 3000000000 per second.
    return static_cast<std::uint64_t>(static_cast<double>(cpuEnd - cpuStart) / seconds);
}

// Without a performance counter's frequency there is nothing to time the
// time-stamp counter against (the timing would never end, at real-time
// priority), and it stays unknown (0).
std::uint64_t MeasureCpuFrequency(std::uint64_t counterFrequency) {
    if (CountersRunTogether()) {
        return counterFrequency;
    }
    return counterFrequency != 0 ? TimeCpuAgainstCounter(counterFrequency) : 0;
}

// At a frequency of 10000000, a tick is 0.0000001 seconds, so unitsPerTick holds 100 for
// nanoseconds and 0.1 for microseconds, and ticksPerUnit holds 0.01 and 10. The initialiser list
// must keep the order of TimeUnit, which indexes it.
TickConversion ConversionFor(std::uint64_t frequency) {
    const float secondsPerTick = 1.0f / static_cast<float>(frequency);
    const float minutesPerSecond = 1.0f / 60.0f;
    TickConversion conversion;
    conversion.unitsPerTick = {secondsPerTick * 1000000000.0f, secondsPerTick * 1000000.0f,
                               secondsPerTick * 1000.0f, secondsPerTick,
                               secondsPerTick * minutesPerSecond};
    for (std::size_t unit = 0; unit < kTimeUnitCount; ++unit) {
        conversion.ticksPerUnit[unit] = 1.0f / conversion.unitsPerTick[unit];
    }
    return conversion;
}

// Interruptions can only lengthen a pair of reads, so the smallest of the samples is the closest
// to the bare cost: 40, 38 and 900 give 38. Timer subtracts this from each running interval.
std::uint64_t SmallestReadPairCost(std::uint64_t (*read)()) {
    std::uint64_t smallest = std::numeric_limits<std::uint64_t>::max();
    for (int sample = 0; sample < kOverheadSamples; ++sample) {
        const std::uint64_t first = read();
        const std::uint64_t second = read();
        const std::uint64_t cost = second - first;
        if (cost < smallest) {
            smallest = cost;
        }
    }
    return smallest;
}

// Reads only the system's answer and the read costs: nothing here waits.
CalibrationValues Calibrate() {
    CalibrationValues values = {};
    MeasureCounterFrequencies(&values.counterFrequency, nullptr);
    values.counter = ConversionFor(values.counterFrequency);
    values.counterOverhead = SmallestReadPairCost(ReadCounterTicks);
    values.cpuOverhead = SmallestReadPairCost(ReadCpuTicks);
    return values;
}

CpuTickValues MeasureCpuTicks() {
    CpuTickValues values = {};
    {
        const RealTimePriority priority;
        MeasureCounterFrequencies(nullptr, &values.frequency);
    }
    values.conversion = ConversionFor(values.frequency);
    return values;
}

}  // namespace

// unit must be one of the TimeUnit values, as the index is not checked.
float TickConversion::UnitsPerTick(TimeUnit unit) const {
    return unitsPerTick[static_cast<std::size_t>(unit)];
}

float TickConversion::TicksPerUnit(TimeUnit unit) const {
    return ticksPerUnit[static_cast<std::size_t>(unit)];
}

TimerCalibration::TimerCalibration() {
    // Calibrate fills a local record first, so the old values stay readable during the long
    // measurement.
    g_values = Calibrate();
}

const CalibrationValues& TimerCalibration::Values() {
    return g_values;
}

const CpuTickValues& TimerCalibration::CpuValues() {
    g_cpuValuesMeasured.Run([] { g_cpuValues = MeasureCpuTicks(); });
    return g_cpuValues;
}

// With a counter of 10000000 ticks per second this is 100.
float TimerCalibration::CounterNsPerTick() {
    return g_values.counter.UnitsPerTick(TimeUnit::Nanosecond);
}

float TimerCalibration::CounterUsPerTick() {
    return g_values.counter.UnitsPerTick(TimeUnit::Microsecond);
}

float TimerCalibration::CounterMsPerTick() {
    return g_values.counter.UnitsPerTick(TimeUnit::Millisecond);
}

float TimerCalibration::CounterSecondsPerTick() {
    return g_values.counter.UnitsPerTick(TimeUnit::Second);
}

float TimerCalibration::CounterMinutesPerTick() {
    return g_values.counter.UnitsPerTick(TimeUnit::Minute);
}

float TimerCalibration::CpuNsPerTick() {
    return CpuValues().conversion.UnitsPerTick(TimeUnit::Nanosecond);
}

float TimerCalibration::CpuUsPerTick() {
    return CpuValues().conversion.UnitsPerTick(TimeUnit::Microsecond);
}

float TimerCalibration::CpuMsPerTick() {
    return CpuValues().conversion.UnitsPerTick(TimeUnit::Millisecond);
}

float TimerCalibration::CpuSecondsPerTick() {
    return CpuValues().conversion.UnitsPerTick(TimeUnit::Second);
}

float TimerCalibration::CpuMinutesPerTick() {
    return CpuValues().conversion.UnitsPerTick(TimeUnit::Minute);
}

void MeasureCounterFrequencies(std::uint64_t* counterFrequency, std::uint64_t* cpuFrequency) {
    // Needed even when only cpuFrequency is wanted, since the time-stamp counter is timed against
    // it.
    const std::uint64_t frequency = QueryCounterFrequency();
    // Passing null here also spares the caller the sleeps of the timing.
    if (cpuFrequency != nullptr) {
        *cpuFrequency = MeasureCpuFrequency(frequency);
    }
    if (counterFrequency != nullptr) {
        *counterFrequency = frequency;
    }
}
