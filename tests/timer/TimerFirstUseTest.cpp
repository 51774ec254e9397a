// The time-stamp counter's calibration on its first use. This program has a
// test of its own so that nothing has asked for the values before it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "TestThread.h"
#include "sysinfo/TimerCalibration.h"
#include "sysinfo/TimerCounters.h"

namespace {

// The least time the frequency timing lasts when the two counters differ.
constexpr double kShortestTimingSeconds = 0.33;

double CounterSeconds() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Reading {
    std::uint64_t cpuTicks;
    double seconds;
};

// A time-stamp read placed in performance-counter time by the reads just
// before and after it; of several tries, the one bracketed most tightly
// (the others were preempted between the reads).
Reading BracketedReading() {
    Reading best = {0, 0.0};
    double narrowest = HUGE_VAL;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const double before = CounterSeconds();
        const std::uint64_t cpuTicks = ReadCpuTicks();
        const double after = CounterSeconds();
        if (after - before < narrowest) {
            narrowest = after - before;
            best = {cpuTicks, (before + after) / 2.0};
        }
    }
    return best;
}

// The time-stamp counter's ticks per second, timed by this test on its own.
double IndependentCpuFrequency() {
    const Reading start = BracketedReading();
    Sleep(500);
    const Reading end = BracketedReading();
    return static_cast<double>(end.cpuTicks - start.cpuTicks) / (end.seconds - start.seconds);
}

struct FirstUse {
    float secondsPerTick = 0.0f;
    CpuTickValues values = {};
    const CpuTickValues* address = nullptr;
    double seconds = 0.0;
    int threadPriorityAfter = 0;
};

// Two threads released together ask for a time-stamp factor first. Both get
// the one measurement, made then (not at load), at raised priority that is
// given back afterwards; it agrees with a measurement of the test's own and
// stays fixed.
TEST(TimerFirstUse, ThreadsAskingFirstShareOneMeasurementThatAgreesAndStays) {
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS));
    TestEvent go;
    FirstUse uses[2];
    const auto askFirst = [&](FirstUse& use) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
        go.Wait(kThreadPatienceMs);
        const double start = CounterSeconds();
        use.secondsPerTick = TimerCalibration::CpuSecondsPerTick();
        use.seconds = CounterSeconds() - start;
        use.address = &TimerCalibration::CpuValues();
        use.values = *use.address;
        use.threadPriorityAfter = GetThreadPriority(GetCurrentThread());
    };
    {
        TestThread first([&] { askFirst(uses[0]); });
        TestThread second([&] { askFirst(uses[1]); });
        go.Set();
        ASSERT_TRUE(first.Join(kThreadPatienceMs));
        ASSERT_TRUE(second.Join(kThreadPatienceMs));
    }
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()),
              static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);

    for (const FirstUse& use : uses) {
        EXPECT_EQ(use.threadPriorityAfter, THREAD_PRIORITY_LOWEST);
        EXPECT_EQ(use.address, uses[0].address);
        EXPECT_EQ(use.values.frequency, uses[0].values.frequency);
        EXPECT_EQ(use.values.conversion.unitsPerTick, uses[0].values.conversion.unitsPerTick);
        EXPECT_EQ(use.values.conversion.ticksPerUnit, uses[0].values.conversion.ticksPerUnit);
        EXPECT_EQ(use.secondsPerTick, uses[0].values.conversion.UnitsPerTick(TimeUnit::Second));
    }

    const double frequency = static_cast<double>(uses[0].values.frequency);
    const double counterFrequency =
        static_cast<double>(TimerCalibration::Values().counterFrequency);
    // Where the counters run at different rates the frequency is timed, and
    // that timing lasts a third of a second: if the load had measured it,
    // the first use would have been instant.
    if (std::fabs(frequency - counterFrequency) > 0.05 * counterFrequency) {
        EXPECT_GE(std::fmax(uses[0].seconds, uses[1].seconds), kShortestTimingSeconds * 0.99);
    }
    // Each timing can be held up between its paired reads (preempted on a
    // busy machine); a fifth either way still tells a real measurement from
    // a wrong counter, a wrong unit or values not yet filled in.
    const double independent = IndependentCpuFrequency();
    EXPECT_GT(frequency, independent * 0.8);
    EXPECT_LT(frequency, independent * 1.2);

    // A calibration built later leaves the first measurement in force.
    { const TimerCalibration later; }
    EXPECT_EQ(TimerCalibration::CpuValues().frequency, uses[0].values.frequency);
    EXPECT_EQ(TimerCalibration::CpuSecondsPerTick(), uses[0].secondsPerTick);
    EXPECT_EQ(TimerCalibration::CpuNsPerTick(),
              uses[0].values.conversion.UnitsPerTick(TimeUnit::Nanosecond));
}

}  // namespace
