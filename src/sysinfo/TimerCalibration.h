#pragma once

#include <array>
#include <cstdint>

// The units a timer can report in, finest first.
enum class TimeUnit { Nanosecond, Microsecond, Millisecond, Second, Minute };

constexpr std::size_t kTimeUnitCount = 5;

// How one counter's ticks convert, indexed by TimeUnit.
struct TickConversion {
    std::array<float, kTimeUnitCount> unitsPerTick;
    std::array<float, kTimeUnitCount> ticksPerUnit;

    float UnitsPerTick(TimeUnit unit) const;
    float TicksPerUnit(TimeUnit unit) const;
};

// What the calibration at load measured: everything that needs no waiting.
// All zero until a calibration has run.
struct CalibrationValues {
    std::uint64_t counterFrequency;
    TickConversion counter;
    // The smallest cost of two back-to-back reads, in the counter's ticks.
    std::uint64_t counterOverhead;
    std::uint64_t cpuOverhead;
};

// The time-stamp counter's frequency and conversion. Measuring the frequency
// can take a third of a second, so it is done on first use rather than at
// load: a load stays quick, and a process that never asks never pays.
struct CpuTickValues {
    std::uint64_t frequency;
    TickConversion conversion;
};

// Calibrates the timers' counters. At load the library builds one
// calibration, which takes what needs no waiting: the performance counter's
// frequency and conversion, and the cost of reading each counter.
//
// The time-stamp counter's frequency is measured on the first call of
// CpuValues or of a Cpu factor getter, once per process; threads that ask
// first at the same time all get the one measurement. That measurement runs
// the whole process at real-time priority (for up to about half a second)
// so that nothing preempts it between the paired reads; the previous
// priorities come back afterwards.
//
// A calibration built later takes the load-time values again, and they
// replace the earlier ones; the time-stamp frequency stays as first
// measured. The values stay when the object is destroyed: at unload the
// globals built before it are cleaned up afterwards, and a fault there still
// has the crash filter pause with a millisecond timer.
class TimerCalibration {
public:
    TimerCalibration();

    TimerCalibration(const TimerCalibration&) = delete;
    TimerCalibration& operator=(const TimerCalibration&) = delete;

    static const CalibrationValues& Values();
    // Measures the time-stamp counter on the first call.
    static const CpuTickValues& CpuValues();

    static float CounterNsPerTick();
    static float CounterUsPerTick();
    static float CounterMsPerTick();
    static float CounterSecondsPerTick();
    static float CounterMinutesPerTick();
    static float CpuNsPerTick();
    static float CpuUsPerTick();
    static float CpuMsPerTick();
    static float CpuSecondsPerTick();
    static float CpuMinutesPerTick();
};

// The performance counter's ticks per second, and the time-stamp counter's:
// taken as the same when both counters show nearly the same value (the
// performance counter then runs on the time-stamp clock), else timed against
// the performance counter over at least a third of a second. A null out
// pointer receives nothing, and its counter is not measured.
void MeasureCounterFrequencies(std::uint64_t* counterFrequency, std::uint64_t* cpuFrequency);

// The counters' calibration, built at load.
extern TimerCalibration g_timerCalibration;
