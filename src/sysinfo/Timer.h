#pragma once

#include <cstdint>

#include "sysinfo/TimerCalibration.h"

// What a timer counts and the unit it reports in. Every kind but CpuTicks
// counts with the performance counter.
enum TimerKind : std::int32_t {
    CpuTicks = 0,
    CounterTicks = 1,
    Nanoseconds = 2,
    Microseconds = 3,
    Milliseconds = 4,
    Seconds = 5,
    Minutes = 6,
};

// count × factor, truncated to a count; computed in double, so that counts
// above 2^24 keep every bit. Results no count can hold give 0 or the largest
// count. The timers convert between ticks and units with it.
std::uint64_t ConvertCount(std::uint64_t count, float factor);

// A stopwatch that adds up running intervals. Each interval has the measured
// cost of reading the counter taken off, and never counts less than one
// tick. A timer of a kind outside TimerKind counts nothing and reads 0.
//
// A timer belongs to one thread; reading it takes no lock and allocates
// nothing.
class Timer {
public:
    explicit Timer(TimerKind kind);

    // Begins a new interval; on a running timer, the current one restarts.
    void StartTimer();
    // Adds the current interval; a stopped timer is left alone.
    void StopTimer();
    // Stops and forgets everything counted.
    void ResetTimer();

    bool IsTimerRunning() const;
    TimerKind GetTimerKind() const;

    // The time counted so far in the kind's unit, the running interval
    // included; reading does not stop the timer.
    std::uint32_t Elapsed() const;
    std::uint64_t Elapsed64() const;
    float ElapsedFloat() const;

    // Sets the time counted, in the kind's unit, and runs on from there.
    void SetElapsed(std::uint64_t value);
    void SetElapsedFloat(float value);

    // Returns once amount (in this timer's unit) has passed, yielding the
    // processor meanwhile. This timer itself is not changed.
    void WaitFor(std::uint32_t amount) const;

private:
    bool CountsRawTicks() const;
    bool CountsInUnits() const;
    TimeUnit Unit() const;
    const TickConversion& Conversion() const;
    std::uint64_t ReadCounter() const;
    std::uint64_t Overhead() const;
    std::uint64_t RunningTicks() const;
    std::uint64_t CurrentTicks() const;

    TimerKind kind_;
    std::uint64_t start_;
    std::uint64_t accumulated_;
};
