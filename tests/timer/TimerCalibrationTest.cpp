/*
 * Compares the calibration's stored frequencies, read costs and tick factors with each other, with
 * a real sleep and with a fresh measurement. The calibration's values are reached through static
 * calls and shared by the whole process, so a test that ends, rebuilds or adds a calibration must
 * leave usable values for the tests after it. Process and thread priority are shared in the same
 * way, and the test that lowers them sets both to normal before it finishes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <new>

#include "sysinfo/Timer.h"
#include "sysinfo/TimerCalibration.h"
#include "sysinfo/TimerCounters.h"

namespace {

TEST(TimerCalibrationTest, FrequenciesAreMeasuredAndReadCostsAreSmall) {
    const CalibrationValues& values = TimerCalibration::Values();
    // The time-stamp frequency is measured at its first use, not at load, so this call can take a
    // third of a second if nothing has asked for it before.
    const std::uint64_t cpuFrequency = TimerCalibration::CpuValues().frequency;
    EXPECT_GT(values.counterFrequency, 0u);
    EXPECT_GT(cpuFrequency, 0u);
    // The limit is a hundredth of a second in ticks: at 10,000,000 ticks per second, a read must
    // cost less than 100,000.
    EXPECT_LT(values.counterOverhead, values.counterFrequency / 100);
    EXPECT_LT(values.cpuOverhead, cpuFrequency / 100);
}

TEST(TimerCalibrationTest, FactorsFollowFromTheFrequencies) {
    const CalibrationValues& values = TimerCalibration::Values();
    const CpuTickValues& cpu = TimerCalibration::CpuValues();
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
        {"time-stamp counter", cpu.frequency, cpu.conversion, TimerCalibration::CpuNsPerTick(),
         TimerCalibration::CpuUsPerTick(), TimerCalibration::CpuMsPerTick(),
         TimerCalibration::CpuSecondsPerTick(), TimerCalibration::CpuMinutesPerTick()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        // A float holds 24 significant bits, so a large frequency is rounded by the cast. The
        // comparison allows for such rounding, where an exact one could fail.
        EXPECT_FLOAT_EQ(c.secondsPerTick * static_cast<float>(c.frequency), 1.0f);
        EXPECT_FLOAT_EQ(c.nsPerTick, c.secondsPerTick * 1e9f);
        EXPECT_FLOAT_EQ(c.usPerTick, c.secondsPerTick * 1e6f);
        EXPECT_FLOAT_EQ(c.msPerTick, c.secondsPerTick * 1e3f);
        EXPECT_FLOAT_EQ(c.minutesPerTick, c.secondsPerTick / 60.0f);
        // The two factors of a unit must be reciprocals: at 10,000,000 ticks per second, a
        // millisecond has 10,000 ticks and a tick is 0.0001 ms.
        for (std::size_t unit = 0; unit < kTimeUnitCount; ++unit) {
            EXPECT_FLOAT_EQ(c.conversion.unitsPerTick[unit] * c.conversion.ticksPerUnit[unit], 1.0f)
                << "unit " << unit;
        }
    }
}

// Each raw-tick kind, scaled by its own counter's measured frequency, agrees
// with the time slept, and with the performance counter's reading of the
// time that passed however long the sleep took.
TEST(TimerCalibrationTest, RawTicksScaleToRealTime) {
    // Both factors are fetched before any timing starts, which keeps a first-use measurement out
    // of the timed intervals.
    const struct {
        TimerKind kind;
        float secondsPerTick;
    } cases[] = {{CpuTicks, TimerCalibration::CpuSecondsPerTick()},
                 {CounterTicks, TimerCalibration::CounterSecondsPerTick()}};
    for (const auto& c : cases) {
        Timer timer(c.kind);
        std::uint64_t before = 0;
        // These outer reads enclose the timer's start and stop, so the time between them covers
        // the timer's whole interval, even if the thread is held up.
        ReadPerformanceCounter(&before);
        timer.StartTimer();
        Sleep(200);
        timer.StopTimer();
        std::uint64_t after = 0;
        ReadPerformanceCounter(&after);
        const double passed = static_cast<double>(after - before) /
                              static_cast<double>(TimerCalibration::Values().counterFrequency);
        const float seconds = timer.ElapsedFloat() * c.secondsPerTick;
        // Sleep can return slightly early because it follows the system tick, hence 10 ms of room
        // below the 200 asked for.
        EXPECT_GE(seconds, 0.19f) << "kind " << c.kind;
        // The time-stamp frequency is measured to within a few percent.
        EXPECT_LT(seconds, passed * 1.05) << "kind " << c.kind;
    }
}

// A calibration built later leaves the priorities alone (it waits for
// nothing), and what it measured stays in force after it is gone.
TEST(TimerCalibrationTest, LaterCalibrationLeavesPrioritiesAndKeepsItsValues) {
    // Both priorities differ from the normal ones, so a calibration that reset them to normal
    // would be noticed.
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS));
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
    CalibrationValues measured;
    {
        const TimerCalibration calibration;
        EXPECT_EQ(GetPriorityClass(GetCurrentProcess()),
                  static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
        // Copied, not referenced, so that the comparison after the block has values of its own to
        // set against the shared ones.
        measured = TimerCalibration::Values();
        EXPECT_GT(measured.counterFrequency, 0u);
    }
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);

    const CalibrationValues& kept = TimerCalibration::Values();
    EXPECT_EQ(kept.counterFrequency, measured.counterFrequency);
    EXPECT_EQ(kept.counterOverhead, measured.counterOverhead);
    EXPECT_EQ(kept.cpuOverhead, measured.cpuOverhead);
    EXPECT_EQ(kept.counter.unitsPerTick, measured.counter.unitsPerTick);
}

// At unload the load-time calibration ends before the globals built ahead of
// it are cleaned up; a timer used then still converts its ticks.
TEST(TimerCalibrationTest, ValuesOutliveTheLoadTimeCalibration) {
    const std::uint64_t counterFrequency = TimerCalibration::Values().counterFrequency;
    // Ends the object's lifetime but leaves its storage in place for the rebuild below. The checks
    // in between do not return on failure, so the rebuild is always reached.
    g_timerCalibration.~TimerCalibration();
    EXPECT_EQ(TimerCalibration::Values().counterFrequency, counterFrequency);
    Timer milliseconds(Milliseconds);
    milliseconds.SetElapsed(250);
    // Converting 250 ms to ticks and back can lose one unit. There is no upper limit because the
    // timer runs on after being set.
    EXPECT_GE(milliseconds.Elapsed(), 249u);
    // Rebuilt in the same storage, so that the destructor run at program end finds a live object.
    new (&g_timerCalibration) TimerCalibration;
}

TEST(TimerCalibrationTest, FrequencyMeasurementFillsOnlyTheOutsGiven) {
    const CalibrationValues& values = TimerCalibration::Values();
    const std::uint64_t measuredCpuFrequency = TimerCalibration::CpuValues().frequency;
    std::uint64_t counterFrequency = 0;
    std::uint64_t cpuFrequency = 0;
    MeasureCounterFrequencies(&counterFrequency, nullptr);
    // The counter's frequency must match exactly, while the time-stamp frequency is timed anew on
    // each measurement and gets a tolerance: 150 MHz either way at 3 GHz.
    EXPECT_EQ(counterFrequency, values.counterFrequency);
    MeasureCounterFrequencies(nullptr, &cpuFrequency);
    // Timed over a third of a second or more: within a few percent.
    EXPECT_NEAR(static_cast<double>(cpuFrequency), static_cast<double>(measuredCpuFrequency),
                0.05 * static_cast<double>(measuredCpuFrequency));
    // With both outs null there is no result to compare; the call just has to return.
    MeasureCounterFrequencies(nullptr, nullptr);
    EXPECT_FALSE(ReadPerformanceCounter(nullptr));
}

}  // namespace
