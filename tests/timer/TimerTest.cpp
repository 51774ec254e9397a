#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sysinfo/Timer.h"
#include "sysinfo/TimerCounters.h"

namespace {

constexpr TimerKind kUnknownKind = static_cast<TimerKind>(9);

// The difference is unsigned, so counterStart has to come from an earlier counter read or the
// result wraps to a huge value. At 10 MHz, 5,000,000 ticks come out as 0.5 seconds.
double SecondsSince(std::uint64_t counterStart) {
    std::uint64_t now = 0;
    ReadPerformanceCounter(&now);
    return static_cast<double>(now - counterStart) /
           static_cast<double>(TimerCalibration::Values().counterFrequency);
}

std::uint64_t ReadCounterOf(TimerKind kind) {
    return kind == CpuTicks ? ReadCpuTicks() : ReadCounterTicks();
}

// The most a timer of the kind can count between the bracket's opening and a
// reading of it, however long the machine took meanwhile: the ticks of the
// kind's counter that passed, plus the one tick an interval counts at least.
class Bracket {
public:
    explicit Bracket(TimerKind kind) : kind_(kind), start_(ReadCounterOf(kind)) {}

    std::uint64_t MostTicks() const { return ReadCounterOf(kind_) - start_ + 1; }

    // In the kind's unit, rounded up, with room for the timers' 32-bit
    // factors, which are good to about one part in ten million.
    std::uint64_t MostUnits() const {
        const std::uint64_t ticks = MostTicks();
        if (kind_ == CpuTicks || kind_ == CounterTicks) {
            return ticks;
        }
        const double seconds = static_cast<double>(ticks) /
                               static_cast<double>(TimerCalibration::Values().counterFrequency);
        return static_cast<std::uint64_t>(std::ceil(seconds * UnitsPerSecond() * (1.0 + 1e-6)));
    }

private:
    double UnitsPerSecond() const {
        switch (kind_) {
            case Nanoseconds:
                return 1e9;
            case Microseconds:
                return 1e6;
            case Milliseconds:
                return 1e3;
            case Minutes:
                return 1.0 / 60.0;
            default:
                return 1.0;
        }
    }

    TimerKind kind_;
    std::uint64_t start_;
};

TEST(TimerTest, MillisecondTimerCountsRunningTimeAndLeavesPausesOut) {
    Timer timer(Milliseconds);
    EXPECT_FALSE(timer.IsTimerRunning());
    EXPECT_EQ(timer.Elapsed(), 0u);

    const Bracket firstRun(Milliseconds);
    timer.StartTimer();
    Sleep(250);
    const std::uint32_t whileRunning = timer.Elapsed();
    EXPECT_GE(whileRunning, 245u);
    EXPECT_LE(whileRunning, firstRun.MostUnits());
    EXPECT_TRUE(timer.IsTimerRunning());

    timer.StopTimer();
    const std::uint64_t mostOfFirstRun = firstRun.MostUnits();
    Sleep(1000);
    const Bracket secondRun(Milliseconds);
    timer.StartTimer();
    Sleep(100);
    timer.StopTimer();
    // At least 350 ms ran; the pause would have added 1000 more than the
    // runs can account for.
    EXPECT_GE(timer.Elapsed(), 340u);
    EXPECT_LE(timer.Elapsed(), mostOfFirstRun + secondRun.MostUnits());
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
    // The 30 ms slept since the first stop must not be added by this one.
    timer.StopTimer();
    EXPECT_EQ(timer.Elapsed64(), stopped);
    EXPECT_FALSE(timer.IsTimerRunning());
}

// Back-to-back start and stop costs about one pair of reads, which is taken
// off; what is left is at least one tick and never wraps below zero.
TEST(TimerTest, ShortestIntervalsCountAtLeastOneTick) {
    for (TimerKind kind : {CpuTicks, CounterTicks}) {
        for (int repeat = 0; repeat < 100; ++repeat) {
            Timer timer(kind);
            const Bracket around(kind);
            timer.StartTimer();
            timer.StopTimer();
            EXPECT_GE(timer.Elapsed64(), 1u) << "kind " << kind;
            EXPECT_LE(timer.Elapsed64(), around.MostTicks()) << "kind " << kind;
        }
    }
}

// Setting a value converts it to ticks and back with 32-bit factors, so an
// immediate reading may fall one unit short of it, or lie above it by one
// unit and a millionth of the value; the timer runs on from there.
TEST(TimerTest, SetElapsedRunsOnFromTheGivenAmount) {
    const struct {
        TimerKind kind;
        std::uint64_t value;
    } cases[] = {
        {Nanoseconds, 1000000000u}, {Microseconds, 1000000u}, {Milliseconds, 1000u},
        {Seconds, 1000u},           {Minutes, 60u},           {CounterTicks, 12345u},
        {CpuTicks, 12345u},
    };
    for (const auto& c : cases) {
        Timer timer(c.kind);
        const Bracket around(c.kind);
        timer.SetElapsed(c.value);
        const std::uint64_t reading = timer.Elapsed64();
        const std::uint64_t rounding = c.value / 1000000 + 1;
        EXPECT_TRUE(timer.IsTimerRunning()) << "kind " << c.kind;
        EXPECT_GE(reading, c.value - 1) << "kind " << c.kind;
        EXPECT_LE(reading, c.value + rounding + around.MostUnits()) << "kind " << c.kind;
        timer.StopTimer();
        EXPECT_EQ(timer.Elapsed(), static_cast<std::uint32_t>(timer.Elapsed64()))
            << "kind " << c.kind;

        timer.ResetTimer();
        EXPECT_FALSE(timer.IsTimerRunning()) << "kind " << c.kind;
        EXPECT_EQ(timer.Elapsed64(), 0u) << "kind " << c.kind;
    }
}

// A result such as 999.99 after the trip through ticks is cut to 999. A reading of 1001 would need
// a full second between the two calls.
TEST(TimerTest, SecondTimerSetToAThousandReadsAThousandOrJustBelow) {
    Timer timer(Seconds);
    timer.SetElapsed(1000);
    const std::uint32_t reading = timer.Elapsed();
    EXPECT_TRUE(reading == 999u || reading == 1000u) << reading;
}

// The product is cut rather than rounded: 36e9 times the factor is about 3,600,000,053.6, and the
// expected count ends in 053.
TEST(TimerTest, ConversionsKeepEveryBitOfCountsAbove24Bits) {
    // One hour of a 10 MHz counter in microseconds, with the 32-bit factor:
    // 36e9 ticks x 0.1f (0.100000001490116...). As a float product this
    // came to 3,600,000,258.
    EXPECT_EQ(ConvertCount(36'000'000'000u, 0.1f), 3'600'000'053u);
    // 16,777,217 is the first whole number that a float cannot hold, so going through a float
    // would return 16,777,216.
    EXPECT_EQ(ConvertCount((1u << 24) + 1, 1.0f), (1u << 24) + 1);
    // A product below zero is held at zero and an infinite one at the largest count, since
    // converting either directly to an unsigned integer is undefined in C++.
    EXPECT_EQ(ConvertCount(5, -1.0f), 0u);
    EXPECT_EQ(ConvertCount(5, std::numeric_limits<float>::infinity()), UINT64_MAX);
}

TEST(TimerTest, SetElapsedFloatTakesFractionsOfTheUnit) {
    std::uint64_t start = 0;
    ReadPerformanceCounter(&start);
    Timer seconds(Seconds);
    seconds.SetElapsedFloat(2.5f);
    seconds.StopTimer();
    EXPECT_GE(seconds.ElapsedFloat(), 2.499f);
    EXPECT_LE(seconds.ElapsedFloat(), 2.501f + SecondsSince(start));

    Timer ticks(CounterTicks);
    const Bracket aroundTicks(CounterTicks);
    ticks.SetElapsedFloat(100.7f);
    ticks.StopTimer();
    EXPECT_GE(ticks.Elapsed64(), 100u);
    EXPECT_LE(ticks.Elapsed64(), 100u + aroundTicks.MostTicks());

    Timer negative(Milliseconds);
    const Bracket aroundNegative(Milliseconds);
    negative.SetElapsedFloat(-5.0f);
    negative.StopTimer();
    EXPECT_LE(negative.Elapsed(), aroundNegative.MostUnits());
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

    // A kind that waited would take 4.3 seconds for this amount even in
    // nanoseconds, the finest unit.
    std::uint64_t start = 0;
    ReadPerformanceCounter(&start);
    timer.WaitFor(std::numeric_limits<std::uint32_t>::max());
    EXPECT_LT(SecondsSince(start), 4.0);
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
    // Far from the 1000 seconds a wait in the wrong unit would last.
    EXPECT_LT(waited, 60.0);

    EXPECT_FALSE(timer.IsTimerRunning());
    EXPECT_EQ(timer.Elapsed64(), before);
}

}  // namespace
