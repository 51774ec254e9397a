#include "sysinfo/Timer.h"

#include <windows.h>

#include "sysinfo/TimerCounters.h"

namespace {

// 2 to the 64th, the first float a 64-bit count cannot hold.
constexpr float kBeyondLargestCount = 18446744073709551616.0f;

// Truncates toward zero. Values no count can hold (negative, not a number,
// or beyond 64 bits, as when a counter's frequency is unknown and the
// factors are infinite) give the nearest count instead of an undefined one.
std::uint64_t TruncateToCount(float value) {
    if (!(value >= 0.0f)) {
        return 0;
    }
    if (value >= kBeyondLargestCount) {
        return UINT64_MAX;
    }
    return static_cast<std::uint64_t>(value);
}

}  // namespace

Timer::Timer(TimerKind kind) : kind_(kind), start_(0), accumulated_(0) {}

void Timer::StartTimer() {
    start_ = ReadCounter();
}

void Timer::StopTimer() {
    if (!IsTimerRunning()) {
        return;
    }
    accumulated_ += RunningTicks();
    start_ = 0;
}

void Timer::ResetTimer() {
    start_ = 0;
    accumulated_ = 0;
}

bool Timer::IsTimerRunning() const {
    return start_ != 0;
}

TimerKind Timer::GetTimerKind() const {
    return kind_;
}

std::uint32_t Timer::Elapsed() const {
    return static_cast<std::uint32_t>(Elapsed64());
}

std::uint64_t Timer::Elapsed64() const {
    const std::uint64_t ticks = CurrentTicks();
    if (CountsRawTicks()) {
        return ticks;
    }
    if (CountsInUnits()) {
        return TruncateToCount(static_cast<float>(ticks) * Conversion().UnitsPerTick(Unit()));
    }
    return 0;
}

float Timer::ElapsedFloat() const {
    const float ticks = static_cast<float>(CurrentTicks());
    if (CountsRawTicks()) {
        return ticks;
    }
    if (CountsInUnits()) {
        return ticks * Conversion().UnitsPerTick(Unit());
    }
    return 0.0f;
}

void Timer::SetElapsed(std::uint64_t value) {
    if (CountsRawTicks()) {
        accumulated_ = value;
    } else if (CountsInUnits()) {
        accumulated_ = TruncateToCount(static_cast<float>(value) * Conversion().TicksPerUnit(Unit()));
    }
    start_ = ReadCounter();
}

void Timer::SetElapsedFloat(float value) {
    if (CountsRawTicks()) {
        accumulated_ = TruncateToCount(value);
    } else if (CountsInUnits()) {
        accumulated_ = TruncateToCount(value * Conversion().TicksPerUnit(Unit()));
    }
    start_ = ReadCounter();
}

// Compared in 64 bits: a 32-bit reading wraps and could skip past amount.
// A kind that counts nothing would never get there, so it does not wait.
void Timer::WaitFor(std::uint32_t amount) const {
    if (!CountsRawTicks() && !CountsInUnits()) {
        return;
    }
    Timer waiting(kind_);
    waiting.StartTimer();
    while (waiting.Elapsed64() < amount) {
        Sleep(0);
    }
}

bool Timer::CountsRawTicks() const {
    return kind_ == CpuTicks || kind_ == CounterTicks;
}

bool Timer::CountsInUnits() const {
    return kind_ >= Nanoseconds && kind_ <= Minutes;
}

// The kinds with a unit stand in the order of TimeUnit.
static_assert(static_cast<int>(TimeUnit::Minute) == Minutes - Nanoseconds,
              "unit kinds and time units must line up");

TimeUnit Timer::Unit() const {
    return static_cast<TimeUnit>(kind_ - Nanoseconds);
}

// Every kind with a unit counts with the performance counter.
const TickConversion& Timer::Conversion() const {
    return TimerCalibration::Values().counter;
}

std::uint64_t Timer::ReadCounter() const {
    return kind_ == CpuTicks ? ReadCpuTicks() : ReadCounterTicks();
}

std::uint64_t Timer::Overhead() const {
    const CalibrationValues& values = TimerCalibration::Values();
    return kind_ == CpuTicks ? values.cpuOverhead : values.counterOverhead;
}

// An interval no longer than the cost of reading the counter counts as one
// tick, never as nothing or less.
std::uint64_t Timer::RunningTicks() const {
    const std::uint64_t ticks = ReadCounter() - start_;
    const std::uint64_t overhead = Overhead();
    return ticks > overhead ? ticks - overhead : 1;
}

std::uint64_t Timer::CurrentTicks() const {
    return IsTimerRunning() ? accumulated_ + RunningTicks() : accumulated_;
}
