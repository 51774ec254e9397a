#include <windows.h>

#include <gtest/gtest.h>

#include <limits>

#include "sysinfo/Timer.h"
#include "sysinfo/TimerCounters.h"

namespace {

constexpr TimerKind kUnknownKind = static_cast<TimerKind>(9);

double SecondsSince(std::uint64_t counterStart) {
    std::uint64_t now = 0;
    ReadPerformanceCounter(&now);
    return static_cast<double>(now - counterStart) /
           static_cast<double>(TimerCalibration::Values().counterFrequency);
}

TEST(TimerTest, MillisecondTimerCountsRunningTimeAndLeavesPausesOut) {
    Timer timer(Milliseconds);
    EXPECT_FALSE(timer.IsTimerRunning());
    EXPECT_EQ(timer.Elapsed(), 0u);

    timer.StartTimer();
    Sleep(250);
    const std::uint32_t whileRunning = timer.Elapsed();
    EXPECT_GE(whileRunning, 245u);
    EXPECT_LT(whileRunning, 2000u);
    EXPECT_TRUE(timer.IsTimerRunning());

    timer.StopTimer();
    Sleep(1000);
    timer.StartTimer();
    Sleep(100);
    timer.StopTimer();
    // 350 ms ran; the pause would have added 1000 more.
    EXPECT_GE(timer.Elapsed(), 340u);
    EXPECT_LT(timer.Elapsed(), 1340u);
    EXPECT_NEAR(timer.ElapsedFloat(), static_cast<float>(timer.Elapsed64()), 1.0f);
}

TEST(TimerTest, StoppedTimerStaysPutAndASecondStopAddsNothing) {
    Timer timer(CounterTicks);
    timer.StartTimer();
    Sleep(20);
    timer.StopTimer();
    const std::uint64_t stopped = timer.Elapsed64();
    EXPECT_GT(stopped, 0u);

    Sleep(30);
    EXPECT_EQ(timer.Elapsed64(), stopped);
    timer.StopTimer();
    EXPECT_EQ(timer.Elapsed64(), stopped);
    EXPECT_FALSE(timer.IsTimerRunning());
}

// Back-to-back start and stop costs about one pair of reads, which is taken
// off; what is left is at least one tick and never wraps below zero.
TEST(TimerTest, ShortestIntervalsCountAtLeastOneTick) {
    const struct {
        TimerKind kind;
        std::uint64_t frequency;
    } cases[] = {{CpuTicks, TimerCalibration::CpuValues().frequency},
                 {CounterTicks, TimerCalibration::Values().counterFrequency}};
    for (const auto& c : cases) {
        for (int repeat = 0; repeat < 100; ++repeat) {
            Timer timer(c.kind);
            timer.StartTimer();
            timer.StopTimer();
            EXPECT_GE(timer.Elapsed64(), 1u) << "kind " << c.kind;
            EXPECT_LT(timer.Elapsed64(), c.frequency / 100) << "kind " << c.kind;
        }
    }
}

// Setting a value converts it to ticks and back with 32-bit factors, so an
// immediate reading may fall one unit short; the timer runs on from there.
TEST(TimerTest, SetElapsedRunsOnFromTheGivenAmount) {
    const struct {
        TimerKind kind;
        std::uint64_t value;
        std::uint64_t slack;
    } cases[] = {
        {Nanoseconds, 1000000000u, 1000000000u},
        {Microseconds, 1000000u, 1000000u},
        {Milliseconds, 1000u, 1000u},
        {Seconds, 1000u, 1u},
        {Minutes, 60u, 1u},
        {CounterTicks, 12345u, TimerCalibration::Values().counterFrequency},
        {CpuTicks, 12345u, TimerCalibration::CpuValues().frequency},
    };
    for (const auto& c : cases) {
        Timer timer(c.kind);
        timer.SetElapsed(c.value);
        const std::uint64_t reading = timer.Elapsed64();
        EXPECT_TRUE(timer.IsTimerRunning()) << "kind " << c.kind;
        EXPECT_GE(reading, c.value - 1) << "kind " << c.kind;
        EXPECT_LE(reading, c.value + c.slack) << "kind " << c.kind;
        timer.StopTimer();
        EXPECT_EQ(timer.Elapsed(), static_cast<std::uint32_t>(timer.Elapsed64()))
            << "kind " << c.kind;

        timer.ResetTimer();
        EXPECT_FALSE(timer.IsTimerRunning()) << "kind " << c.kind;
        EXPECT_EQ(timer.Elapsed64(), 0u) << "kind " << c.kind;
    }
}

TEST(TimerTest, SecondTimerSetToAThousandReadsAThousandOrJustBelow) {
    Timer timer(Seconds);
    timer.SetElapsed(1000);
    const std::uint32_t reading = timer.Elapsed();
    EXPECT_TRUE(reading == 999u || reading == 1000u) << reading;
}

TEST(TimerTest, ConversionsKeepEveryBitOfCountsAbove24Bits) {
    // One hour of a 10 MHz counter in microseconds, with the 32-bit factor:
    // 36e9 ticks x 0.1f (0.100000001490116...). As a float product this
    // came to 3,600,000,258.
    EXPECT_EQ(ConvertCount(36'000'000'000u, 0.1f), 3'600'000'053u);
    EXPECT_EQ(ConvertCount((1u << 24) + 1, 1.0f), (1u << 24) + 1);
    EXPECT_EQ(ConvertCount(5, -1.0f), 0u);
    EXPECT_EQ(ConvertCount(5, std::numeric_limits<float>::infinity()), UINT64_MAX);
}

TEST(TimerTest, SetElapsedFloatTakesFractionsOfTheUnit) {
    Timer seconds(Seconds);
    seconds.SetElapsedFloat(2.5f);
    seconds.StopTimer();
    EXPECT_NEAR(seconds.ElapsedFloat(), 2.5f, 0.5f);

    Timer ticks(CounterTicks);
    ticks.SetElapsedFloat(100.7f);
    ticks.StopTimer();
    EXPECT_GE(ticks.Elapsed64(), 100u);
    EXPECT_LT(ticks.Elapsed64(), 100u + TimerCalibration::Values().counterFrequency);

    Timer negative(Milliseconds);
    negative.SetElapsedFloat(-5.0f);
    negative.StopTimer();
    EXPECT_LT(negative.Elapsed(), 1000u);
}

TEST(TimerTest, UnknownKindReadsZeroAndDoesNotWait) {
    Timer timer(kUnknownKind);
    EXPECT_EQ(timer.GetTimerKind(), kUnknownKind);
    timer.StartTimer();
    Sleep(20);
    EXPECT_TRUE(timer.IsTimerRunning());
    EXPECT_EQ(timer.Elapsed(), 0u);
    EXPECT_EQ(timer.Elapsed64(), 0u);
    EXPECT_EQ(timer.ElapsedFloat(), 0.0f);

    timer.SetElapsed(100);
    EXPECT_TRUE(timer.IsTimerRunning());
    EXPECT_EQ(timer.Elapsed64(), 0u);
    timer.StopTimer();
    EXPECT_EQ(timer.Elapsed64(), 0u);

    std::uint64_t start = 0;
    ReadPerformanceCounter(&start);
    timer.WaitFor(1000);
    EXPECT_LT(SecondsSince(start), 0.5);
}

TEST(TimerTest, WaitForLastsAtLeastTheAmountAndLeavesTheTimerAlone) {
    Timer timer(Milliseconds);
    timer.SetElapsed(7);
    timer.StopTimer();
    const std::uint64_t before = timer.Elapsed64();

    std::uint64_t start = 0;
    ReadPerformanceCounter(&start);
    timer.WaitFor(1000);
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, 0.999);
    EXPECT_LT(waited, 10.0);

    EXPECT_FALSE(timer.IsTimerRunning());
    EXPECT_EQ(timer.Elapsed64(), before);
}

}  // namespace
