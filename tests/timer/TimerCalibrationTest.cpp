#include <windows.h>

#include <gtest/gtest.h>

#include "sysinfo/Timer.h"
#include "sysinfo/TimerCalibration.h"

namespace {

TEST(TimerCalibrationTest, FrequenciesAreMeasuredAndReadCostsAreSmall) {
    const CalibrationValues& values = TimerCalibration::Values();
    EXPECT_GT(values.counterFrequency, 0u);
    EXPECT_GT(values.cpuFrequency, 0u);
    EXPECT_LT(values.counterOverhead, values.counterFrequency / 100);
    EXPECT_LT(values.cpuOverhead, values.cpuFrequency / 100);
}

TEST(TimerCalibrationTest, FactorsFollowFromTheFrequencies) {
    const CalibrationValues& values = TimerCalibration::Values();
    const struct {
        const char* counter;
        std::uint64_t frequency;
        const TickConversion& conversion;
        float nsPerTick;
        float usPerTick;
        float msPerTick;
        float secondsPerTick;
        float minutesPerTick;
    } cases[] = {
        {"performance counter", values.counterFrequency, values.counter,
         TimerCalibration::CounterNsPerTick(), TimerCalibration::CounterUsPerTick(),
         TimerCalibration::CounterMsPerTick(), TimerCalibration::CounterSecondsPerTick(),
         TimerCalibration::CounterMinutesPerTick()},
        {"time-stamp counter", values.cpuFrequency, values.cpu, TimerCalibration::CpuNsPerTick(),
         TimerCalibration::CpuUsPerTick(), TimerCalibration::CpuMsPerTick(),
         TimerCalibration::CpuSecondsPerTick(), TimerCalibration::CpuMinutesPerTick()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        EXPECT_FLOAT_EQ(c.secondsPerTick * static_cast<float>(c.frequency), 1.0f);
        EXPECT_FLOAT_EQ(c.nsPerTick, c.secondsPerTick * 1e9f);
        EXPECT_FLOAT_EQ(c.usPerTick, c.secondsPerTick * 1e6f);
        EXPECT_FLOAT_EQ(c.msPerTick, c.secondsPerTick * 1e3f);
        EXPECT_FLOAT_EQ(c.minutesPerTick, c.secondsPerTick / 60.0f);
        for (std::size_t unit = 0; unit < kTimeUnitCount; ++unit) {
            EXPECT_FLOAT_EQ(c.conversion.unitsPerTick[unit] * c.conversion.ticksPerUnit[unit], 1.0f)
                << "unit " << unit;
        }
    }
}

// Each raw-tick kind, scaled by its own counter's measured frequency, agrees
// with the time slept.
TEST(TimerCalibrationTest, RawTicksScaleToRealTime) {
    const struct {
        TimerKind kind;
        float secondsPerTick;
    } cases[] = {{CpuTicks, TimerCalibration::CpuSecondsPerTick()},
                 {CounterTicks, TimerCalibration::CounterSecondsPerTick()}};
    for (const auto& c : cases) {
        Timer timer(c.kind);
        timer.StartTimer();
        Sleep(200);
        timer.StopTimer();
        const float seconds = timer.ElapsedFloat() * c.secondsPerTick;
        EXPECT_GE(seconds, 0.19f) << "kind " << c.kind;
        EXPECT_LT(seconds, 2.0f) << "kind " << c.kind;
    }
}

// A calibration built later runs with the priorities it found around its
// measurement and hands the process-wide values back when it goes.
TEST(TimerCalibrationTest, LaterCalibrationRestoresPrioritiesAndValues) {
    const CalibrationValues loadTime = TimerCalibration::Values();
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS));
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
    {
        const TimerCalibration calibration;
        EXPECT_EQ(GetPriorityClass(GetCurrentProcess()),
                  static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
        EXPECT_GT(TimerCalibration::Values().counterFrequency, 0u);
        EXPECT_GT(TimerCalibration::Values().cpuFrequency, 0u);
    }
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);

    const CalibrationValues& restored = TimerCalibration::Values();
    EXPECT_EQ(restored.counterFrequency, loadTime.counterFrequency);
    EXPECT_EQ(restored.cpuFrequency, loadTime.cpuFrequency);
    EXPECT_EQ(restored.counterOverhead, loadTime.counterOverhead);
    EXPECT_EQ(restored.cpuOverhead, loadTime.cpuOverhead);
    EXPECT_EQ(restored.counter.unitsPerTick, loadTime.counter.unitsPerTick);
}

}  // namespace
