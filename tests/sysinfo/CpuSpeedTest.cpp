#include <windows.h>
#include <x86intrin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "string/ComString.h"
#include "sysinfo/CpuSpeed.h"
#include "sysinfo/ProcessorFacts.h"

namespace {

TEST(CpuSpeedTest, PlanFollowsClocksFeaturesAndFamily) {
    // loopCycles is a clock count times 4000. Manual clocks come first and are cut to 150, so 200
    // gives 600000; at 0 or below the processor family decides, 47 for a 486, which gives 188000.
    // A time-stamp plan carries loop cycles as well.
    const struct {
        const char* what;
        std::uint16_t type;
        std::uint32_t features;
        std::int32_t clocks;
        SpeedMethod method;
        std::uint32_t cycles;
    } cases[] = {
        {"manual clocks cut to 150, loop despite a counter", 6, kFeatureTimeStampCounter, 200,
         SpeedMethod::Loop, 150 * 4000},
        {"time-stamp counter", 6, kFeatureTimeStampCounter, 0, SpeedMethod::TimeStamp, 38 * 4000},
        {"486 without a counter", 4, 0, 0, SpeedMethod::Loop, 47 * 4000},
        {"386", 3, 0, -5, SpeedMethod::Loop, 115 * 4000},
        {"family 15 counted as 11", 15, 0, 0, SpeedMethod::Loop, 38 * 4000},
        {"286", 2, 0, 0, SpeedMethod::None, 0},
        {"286 clone", 0x8002, 0, 0, SpeedMethod::Loop, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SpeedPlan plan = PlanSpeedMeasurement(c.type, c.features, c.clocks);
        EXPECT_EQ(plan.method, c.method);
        EXPECT_EQ(plan.loopCycles, c.cycles);
    }
}

TEST(CpuSpeedTest, LoopArithmeticIsDoneIn64BitsAndRoundsToTheNearestMhz) {
    const struct {
        const char* what;
        std::uint32_t cycles;
        std::uint32_t bestTicks;
        std::uint32_t frequency;
        FrequencyInfo expected;
    } cases[] = {
        {"100 us on a 10 MHz counter", 152000, 1000, 10000000, {152000, 100, 1520, 1520}},
        {"5 ms: the product passes 32 bits", 600000, 50000, 10000000, {600000, 5000, 120, 120}},
        {"remainder above half rounds up", 1003, 40, 10000000, {1003, 4, 250, 251}},
        {"remainder of half stays", 1002, 40, 10000000, {1002, 4, 250, 250}},
        {"no time measured", 1000, 0, 10000000, {1000, 0, 0, 0}},
        {"under a microsecond measures no speed", 600000, 9, 10000000, {600000, 0, 0, 0}},
        {"one microsecond", 600000, 10, 10000000, {600000, 1, 600000, 600000}},
        {"a counter below 10 counts as none", 600000, 50, 9, {0, 0, 0, 0}},
        {"no counter", 600000, 50, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrequencyInfo result = LoopSpeedFrom(c.cycles, c.bestTicks, c.frequency);
        EXPECT_EQ(result.cycles, c.expected.cycles);
        EXPECT_EQ(result.time, c.expected.time);
        EXPECT_EQ(result.rawMhz, c.expected.rawMhz);
        EXPECT_EQ(result.mhz, c.expected.mhz);
    }
}

TEST(CpuSpeedTest, TimeStampSampleTakesHalfAReadOffTheSpin) {
    // 150 million cycles in 500000 ticks of a 10 MHz counter: 3000 MHz; the
    // back-to-back reads cost 10 ticks, half of which comes off.
    const FrequencyInfo sample = TimeStampSampleFrom(1000, 1000 + 150000000, 100, 110, 500115, 10000000);
    EXPECT_EQ(sample.cycles, 150000000u);
    // The spin runs from 110 to 500115, 500005 ticks, less 5 for half a read. Time is in ticks
    // here, whereas LoopSpeedFrom gives microseconds.
    EXPECT_EQ(sample.time, 500000u);
    EXPECT_EQ(sample.rawMhz, 3000u);
    EXPECT_EQ(sample.mhz, 3000u);

    // A failed read leaves the spin shorter than the overhead: no speed.
    const FrequencyInfo failed = TimeStampSampleFrom(1000, 2000, 100, 110, 0, 10000000);
    EXPECT_EQ(failed.time, 0u);
    EXPECT_EQ(failed.mhz, 0u);
}

TEST(CpuSpeedTest, MedianSampleIsTheMiddleSpeed) {
    const FrequencyInfo median =
        MedianBySpeed({FrequencyInfo{1, 1, 3000, 3000}, FrequencyInfo{2, 2, 1000, 1000},
                       FrequencyInfo{3, 3, 2000, 2000}});
    // The middle speed was passed last, so its place in the list does not decide. The cycles show
    // that the whole sample is returned.
    EXPECT_EQ(median.cycles, 3u);
    EXPECT_EQ(median.mhz, 2000u);
}

// The time-stamp counter's rate against the performance counter over a
// quarter of a second.
double ReferenceMhz() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // Each time-stamp read directly follows a performance counter read, so the delays at both ends
    // largely cancel out.
    const std::uint64_t c0 = __rdtsc();
    do {
        QueryPerformanceCounter(&now);
    } while (now.QuadPart - start.QuadPart < frequency.QuadPart / 4);
    const std::uint64_t c1 = __rdtsc();
    const double seconds = static_cast<double>(now.QuadPart - start.QuadPart) /
                           static_cast<double>(frequency.QuadPart);
    return static_cast<double>(c1 - c0) / seconds / 1e6;
}

TEST(CpuSpeedTest, LiveSpeedMatchesTheTimeStampCounterRate) {
    const double reference = ReferenceMhz();
    const std::uint32_t mhz = GetCpuMhz();
    std::printf("GetCpuMhz %u MHz, reference %.1f MHz (%+.2f%%)\n", mhz, reference,
                (mhz - reference) / reference * 100.0);
    // Three percent either way: at 3000 MHz the result may be off by 90.
    EXPECT_NEAR(mhz, reference, reference * 0.03);

    ComString text;
    EXPECT_TRUE(GetCpuSpeedText(&text));
    const std::string speed = text.CStr();
    EXPECT_EQ(speed.substr(speed.size() - 5), " Mhz.");
    // atof stops at the first character that is not part of the number, so the unit does not
    // disturb it.
    EXPECT_NEAR(std::atof(speed.c_str()), reference, reference * 0.03);
}

// A current processor runs the 4000 scans in about a microsecond, which may
// round to 0 us; the live result is checked only for what holds on any
// processor, the arithmetic through LoopSpeedFrom above.
TEST(CpuSpeedTest, ManualClocksTimeTheLoop) {
    const FrequencyInfo manual = MeasureCpuSpeed(200);
    EXPECT_EQ(manual.cycles, 150u * 4000u);
    EXPECT_EQ(manual.rawMhz, manual.time == 0 ? 0u : manual.cycles / manual.time) << manual.time;
    EXPECT_TRUE(manual.mhz == manual.rawMhz || manual.mhz == manual.rawMhz + 1);
}

}  // namespace
