#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>

#include "time/Date.h"
#include "time/TimeValue.h"

// Tests of the suites DaylightZone and StandardZone run in processes of their
// own, with TZ set to EST5EDT and to JST-9; the other suites hold in every
// zone.

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr std::uint32_t kEpochDay = 2415386;
// Seconds from 1 January 1901 to 1 January 1970, where the run-time
// library's calendar time starts.
constexpr std::uint32_t kSecondsBefore1970 = 2177452800u;

struct LocalTime {
    Date date;
    std::uint32_t hour;
    std::uint32_t minute;
    std::uint32_t second;
};

LocalTime LocalTimeAt(std::uint32_t localSeconds) {
    const std::uint32_t withinDay = localSeconds % kSecondsPerDay;
    return LocalTime{Date::FromDayNumber(kEpochDay + localSeconds / kSecondsPerDay), withinDay / 3600,
                     withinDay % 3600 / 60, withinDay % 60};
}

std::uint32_t LocalSecondsOf(const Date& date) { return (date.DayNumber() - kEpochDay) * kSecondsPerDay; }

TimeValue FromLocalSeconds(std::uint32_t localSeconds) {
    const LocalTime local = LocalTimeAt(localSeconds);
    return TimeValue::FromLocal(local.date, local.hour, local.minute, local.second);
}

// Walks local times from a start over a span in steps; every local time
// that has a universal time converts back to itself and reads back its hour,
// minute and second. Answers how many local times had none.
std::uint32_t CountLocalTimesWithoutValue(std::uint32_t firstLocal, std::uint32_t span,
                                          std::uint32_t step) {
    std::uint32_t missing = 0;
    for (std::uint32_t offset = 0; offset < span; offset += step) {
        const std::uint32_t localSeconds = firstLocal + offset;
        const TimeValue value = FromLocalSeconds(localSeconds);
        if (!value.IsSet()) {
            ++missing;
            continue;
        }
        const LocalTime local = LocalTimeAt(localSeconds);
        EXPECT_EQ(value.ToLocalSeconds(), localSeconds) << "local seconds " << localSeconds;
        EXPECT_EQ(value.Hour(), local.hour) << localSeconds;
        EXPECT_EQ(value.Minute(), local.minute) << localSeconds;
        EXPECT_EQ(value.Second(), local.second) << localSeconds;
        if (::testing::Test::HasFailure()) {
            return missing;
        }
    }
    return missing;
}

// Every universal time of the span reads back as a local time that converts
// to it again, except the earlier pass of a repeated local hour, which
// FromLocal reads as standard time, one hour later.
void ExpectUniversalTimesRoundTrip(std::uint32_t first, std::uint32_t span) {
    for (std::uint32_t value = first; value < first + span; ++value) {
        const std::uint32_t back = FromLocalSeconds(TimeValue(value).ToLocalSeconds()).Seconds();
        if (back != value) {
            const TimeValue standardPass(back);
            ASSERT_EQ(back, value + 3600) << value;
            ASSERT_TRUE(TimeValue(value).IsDaylightSaving()) << value;
            ASSERT_FALSE(standardPass.IsDaylightSaving()) << value;
        }
    }
}

std::uint32_t RuntimeBias() {
    _tzset();
    return static_cast<std::uint32_t>(_timezone);
}

TEST(TimeValueTest, GlobalDatesBoundTheValues) {
    EXPECT_EQ(g_timeValueFirstDay.DayNumber(), kEpochDay);
    EXPECT_EQ(g_timeValueLastDay.DayNumber(), Date::DayNumberOf(2, 5, 2037));
    // The last whole day ends within 32 bits of seconds; the day after it
    // does not.
    const std::uint64_t endOfLastDay =
        std::uint64_t{g_timeValueLastDay.DayNumber() - kEpochDay + 1} * kSecondsPerDay;
    EXPECT_LE(endOfLastDay, 0x100000000u);
    EXPECT_GT(endOfLastDay + kSecondsPerDay, 0x100000000u);
}

TEST(TimeValueTest, NoTimeAndNoDate) {
    EXPECT_EQ(TimeValue::FromLocal(Date::FromDayNumber(0), 12, 0, 0).Seconds(), 0u);
    Date date(3, 5, 2006);
    EXPECT_EQ(date.SetFromTimeValue(TimeValue()), 0u);
    EXPECT_FALSE(date.IsSet());
    EXPECT_FALSE(TimeValue().IsSet());
}

TEST(TimeValueTest, SecondIsTheValueModuloSixty) {
    for (std::uint32_t value : {1u, 59u, 60u, 61u, 3321414017u, 0xFFFFFFFFu}) {
        EXPECT_EQ(TimeValue(value).Second(), value % 60) << value;
    }
}

TEST(TimeValueTest, LocalReadingsOutsideDaylightSaving) {
    // Mid-January lies outside daylight-saving time in every year.
    const Date day(1, 15, 2006);
    const TimeValue value = TimeValue::FromLocal(day, 23, 30, 0);
    EXPECT_EQ(value.Seconds(), LocalSecondsOf(day) + 23 * 3600 + 30 * 60 + RuntimeBias());
    EXPECT_EQ(value.Hour(), 23u);
    EXPECT_EQ(value.Minute(), 30u);
    EXPECT_EQ(value.Second(), 0u);
    EXPECT_FALSE(value.IsDaylightSaving());
}

TEST(TimeValueTest, DateOfALocalTimeIsItsLocalDay) {
    const Date day(3, 5, 2006);
    Date date = Date::FromDayNumber(0);
    for (const LocalTime& local : {LocalTime{day, 0, 0, 0}, LocalTime{day, 23, 59, 59},
                                   LocalTime{day, 12, 0, 0}}) {
        const TimeValue value = TimeValue::FromLocal(local.date, local.hour, local.minute, local.second);
        EXPECT_EQ(date.SetFromTimeValue(value), day.DayNumber());
    }
}

TEST(TimeValueTest, NowIsTheRuntimesCurrentTime) {
    const std::time_t before = std::time(nullptr);
    const TimeValue now = TimeValue::Now();
    const std::time_t after = std::time(nullptr);
    // The runtime may follow other daylight-saving dates than the library;
    // the two agree whenever both see the same kind of time.
    if (std::localtime(&before)->tm_isdst != static_cast<int>(now.IsDaylightSaving())) {
        GTEST_SKIP() << "the runtime's daylight-saving dates differ from the library's today";
    }
    EXPECT_GE(now.Seconds(), static_cast<std::uint32_t>(before) + kSecondsBefore1970);
    EXPECT_LE(now.Seconds(), static_cast<std::uint32_t>(after) + kSecondsBefore1970);
}

class DaylightZone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_STREQ(std::getenv("TZ"), "EST5EDT");
        ASSERT_EQ(RuntimeBias(), 5u * 3600);
        ASSERT_NE(_daylight, 0);
    }
};

// Universal times, in seconds since 1901.
constexpr std::uint32_t k2April2006At7 = 3321414000u;
constexpr std::uint32_t k29October2006At6 = 3339554400u;

TEST_F(DaylightZone, DaylightSavingLimits) {
    const struct {
        std::uint32_t year;
        std::uint32_t start;
        std::uint32_t end;
    } cases[] = {
        {2006, k2April2006At7, k29October2006At6},
        // The Sunday on or before 8 April can be that day itself.
        {2001, 3164166000u, 3181701600u},
        {1974, 2304140400u, TimeValue::FromLocal(Date(10, 27, 1974), 1, 0, 0).Seconds()},
        {1975, 2339823600u, TimeValue::FromLocal(Date(10, 26, 1975), 1, 0, 0).Seconds()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(TimeValue::DaylightStart(c.year).Seconds(), c.start);
        EXPECT_EQ(TimeValue::DaylightEnd(c.year).Seconds(), c.end);
        EXPECT_FALSE(TimeValue(c.start - 1).IsDaylightSaving());
        EXPECT_TRUE(TimeValue(c.start).IsDaylightSaving());
        EXPECT_TRUE(TimeValue(c.end - 1).IsDaylightSaving());
        EXPECT_FALSE(TimeValue(c.end).IsDaylightSaving());
    }
}

TEST_F(DaylightZone, LocalTimesAroundTheChanges) {
    const Date spring(4, 2, 2006);
    const Date autumn(10, 29, 2006);
    const struct {
        Date date;
        std::uint32_t hour;
        std::uint32_t minute;
        std::uint32_t second;
        std::uint32_t value;
    } cases[] = {
        {spring, 1, 59, 59, k2April2006At7 - 1},
        {spring, 2, 0, 0, 0},  // skipped
        {spring, 2, 59, 59, 0},
        {spring, 3, 0, 0, k2April2006At7},
        {autumn, 0, 59, 59, k29October2006At6 - 3601},
        {autumn, 1, 0, 0, k29October2006At6},  // repeated: read as standard time
        {autumn, 1, 59, 59, k29October2006At6 + 3599},
        {autumn, 2, 0, 0, k29October2006At6 + 3600},
        {Date(6, 15, 2006), 12, 0, 0, 3327840000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.date.Month() << "/" << c.date.DayOfMonth() << " "
                                          << c.hour << ":" << c.minute << ":" << c.second);
        EXPECT_EQ(TimeValue::FromLocal(c.date, c.hour, c.minute, c.second).Seconds(), c.value);
    }
    EXPECT_EQ(TimeValue(3327840000u).Hour(), 12u);
}

TEST_F(DaylightZone, EveryLocalTimeOfAYearConvertsBack) {
    const std::uint32_t year = LocalSecondsOf(Date(1, 1, 2006));
    const std::uint32_t skippedFrom = LocalSecondsOf(Date(4, 2, 2006)) + 2 * 3600 - year;
    const std::uint32_t skippedTo = skippedFrom + 3600;
    // Steps of 61 seconds meet every second of the minute; only the steps
    // into the skipped hour find no value.
    const std::uint32_t stepsIntoSkippedHour = (skippedTo - 1) / 61 - (skippedFrom - 1) / 61;
    EXPECT_EQ(CountLocalTimesWithoutValue(year, 365 * kSecondsPerDay, 61), stepsIntoSkippedHour);
    // Second by second on the two days of change: exactly the skipped hour
    // has no value.
    EXPECT_EQ(CountLocalTimesWithoutValue(LocalSecondsOf(Date(4, 2, 2006)), kSecondsPerDay, 1), 3600u);
    EXPECT_EQ(CountLocalTimesWithoutValue(LocalSecondsOf(Date(10, 29, 2006)), kSecondsPerDay, 1), 0u);
}

TEST_F(DaylightZone, EveryUniversalTimeOfTheChangeDaysConvertsBack) {
    ExpectUniversalTimesRoundTrip(k2April2006At7 - 12 * 3600, kSecondsPerDay);
    ExpectUniversalTimesRoundTrip(k29October2006At6 - 12 * 3600, kSecondsPerDay);
}

TEST_F(DaylightZone, TheFirstDayConvertsBack) {
    // Includes 1:00, whose value before the bias comes to 0.
    EXPECT_EQ(CountLocalTimesWithoutValue(0, kSecondsPerDay, 1), 0u);
    EXPECT_EQ(TimeValue::FromLocal(g_timeValueFirstDay, 1, 0, 0).Seconds(), 6u * 3600);
}

TEST_F(DaylightZone, LocalHoursAgreeWithTheRuntimeAwayFromTheChanges) {
    for (const Date& day : {Date(1, 15, 2006), Date(7, 15, 2006), Date(12, 15, 2006)}) {
        for (std::uint32_t hour = 0; hour < 24; ++hour) {
            const std::uint32_t value = LocalSecondsOf(day) + hour * 3600 + 5 * 3600;
            const std::time_t calendarTime = static_cast<std::time_t>(value - kSecondsBefore1970);
            const std::tm local = *std::localtime(&calendarTime);
            SCOPED_TRACE(::testing::Message() << day.Month() << " hour " << hour);
            EXPECT_EQ(TimeValue(value).Hour(), static_cast<std::uint32_t>(local.tm_hour));
            EXPECT_EQ(TimeValue(value).IsDaylightSaving(), local.tm_isdst != 0);
        }
    }
}

class StandardZone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_STREQ(std::getenv("TZ"), "JST-9");
        ASSERT_EQ(static_cast<std::int32_t>(RuntimeBias()), -9 * 3600);
        ASSERT_EQ(_daylight, 0);
    }
};

TEST_F(StandardZone, NoValueIsDaylightSaving) {
    for (std::uint32_t value = 0; value < 0xFFFFFFFFu - 3599; value += 3599) {
        ASSERT_FALSE(TimeValue(value).IsDaylightSaving()) << value;
    }
    ASSERT_FALSE(TimeValue(k2April2006At7 + 3600).IsDaylightSaving());
}

TEST_F(StandardZone, EveryLocalTimeOfAYearConvertsBack) {
    const std::uint32_t year = LocalSecondsOf(Date(1, 1, 2006));
    EXPECT_EQ(CountLocalTimesWithoutValue(year, 365 * kSecondsPerDay, 61), 0u);
    EXPECT_EQ(CountLocalTimesWithoutValue(LocalSecondsOf(Date(4, 2, 2006)), kSecondsPerDay, 1), 0u);
    ExpectUniversalTimesRoundTrip(k2April2006At7 - 12 * 3600, kSecondsPerDay);
}

TEST_F(StandardZone, EasternBiasWrapsBack) {
    const TimeValue value = TimeValue::FromLocal(Date(1, 15, 2006), 9, 0, 0);
    EXPECT_EQ(value.Seconds(), LocalSecondsOf(Date(1, 15, 2006)));
    EXPECT_EQ(value.Hour(), 9u);
    // The first day's 9:00 is the first universal second, which is also the
    // value of no time.
    EXPECT_EQ(TimeValue::FromLocal(g_timeValueFirstDay, 9, 0, 1).Seconds(), 1u);
    EXPECT_EQ(TimeValue(1).Hour(), 9u);
}

}  // namespace
