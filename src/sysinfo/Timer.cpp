#include "sysinfo/Timer.h"

#include <windows.h>

#include "sysinfo/TimerCounters.h"

namespace {

// 2 to the 64th, the first value a 64-bit count cannot hold.
constexpr double kBeyondLargestCount = 18446744073709551616.0;

// Truncates toward zero. Values no count can hold (negative, not a number,
// or beyond 64 bits, as when a counter's frequency is unknown and the
// factors are infinite) give the nearest count instead of an undefined one.
std::uint64_t TruncateToCount(double value) {
    if (!(value >= 0.0)) {
        return 0;
    }
    if (value >= kBeyondLargestCount) {
        return UINT64_MAX;
    }
    return static_cast<std::uint64_t>(value);
}

}  // namespace

// A float holds 24 bits: a count above 2^24 converted to float would lose
// its low bits before the multiplication. A double holds every count a
// timer meets exactly, and the factor as it is.
std::uint64_t ConvertCount(std::uint64_t count, float factor) {
    return TruncateToCount(static_cast<double>(count) * static_cast<double>(factor));
}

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
        return ConvertCount(ticks, Conversion().UnitsPerTick(Unit()));
    }
    return 0;
}

float Timer::ElapsedFloat() const {
    const std::uint64_t ticks = CurrentTicks();
    if (CountsRawTicks()) {
        return static_cast<float>(ticks);
    }
    if (CountsInUnits()) {
        return static_cast<float>(static_cast<double>(ticks) *
                                  static_cast<double>(Conversion().UnitsPerTick(Unit())));
    }
    return 0.0f;
}

void Timer::SetElapsed(std::uint64_t value) {
    if (CountsRawTicks()) {
        accumulated_ = value;
    } else if (CountsInUnits()) {
        accumulated_ = ConvertCount(value, Conversion().TicksPerUnit(Unit()));
    }
    start_ = ReadCounter();
}

void Timer::SetElapsedFloat(float value) {
    if (CountsRawTicks()) {
        accumulated_ = TruncateToCount(value);
    } else if (CountsInUnits()) {
        accumulated_ = TruncateToCount(static_cast<double>(value) *
                                       static_cast<double>(Conversion().TicksPerUnit(Unit())));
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
