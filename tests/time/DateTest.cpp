/*
 * Checks a calendar date kept as one unsigned day number, where 0 stands for no date. Tables of
 * known days pin down the conversions in both directions, and a walk over about 1.1 million
 * consecutive days then compares each day's readings with those of the day before, which covers
 * the dates the tables leave out. The remaining cases cover ordering, wrapping arithmetic, text
 * output and the clock. The cases share constants but no state, so they can run in any order, and
 * many expected values come from Date::DayNumberOf, so a failure in its own table should be looked
 * at first.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "string/ComString.h"
#include "time/Date.h"

namespace {

constexpr std::uint32_t kFirstCalendarDay = 1721120;  // 1 March of year 0
// A Sunday, so it has weekday 7, the top of the range that runs from Monday as 1.
constexpr std::uint32_t k5March2006 = 2453800;

// A dayNumber of 0 marks a row whose month, day and year must yield no day number.
struct DayNumberCase {
    std::uint32_t month;
    std::uint32_t day;
    std::uint32_t year;
    std::uint32_t dayNumber;
};

TEST(DateTest, DayNumberOfKnownAndInvalidDates) {
    const DayNumberCase cases[] = {
        {1, 1, 2000, 2451545},   {1, 1, 1901, 2415386},  {2, 29, 2000, 2451604},
        {2, 29, 2004, 2453065},  {12, 31, 2000, 2451910}, {3, 1, 0, kFirstCalendarDay},
        {1, 1, 1, 1721426},      {2, 5, 2037, 2465095},  {2, 29, 1900, 0},
        {2, 29, 2006, 0},        {13, 1, 2006, 0},       {0, 1, 2006, 0},
        {3, 0, 2006, 0},         {4, 31, 2006, 0},       {3, 32, 2006, 0},
        // Before the calendar's start: valid dates, but no day number.
        {2, 29, 0, 0},           {1, 1, 0, 0},
    };
    for (const DayNumberCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.month << "/" << c.day << "/" << c.year);
        EXPECT_EQ(Date::DayNumberOf(c.month, c.day, c.year), c.dayNumber);
        EXPECT_EQ(Date(c.month, c.day, c.year).DayNumber(), c.dayNumber);
        // Starting from a nonzero number shows that SetDate with a bad date overwrites the old
        // value with 0 instead of leaving 12345 in place.
        Date date = Date::FromDayNumber(12345);
        EXPECT_EQ(date.SetDate(c.month, c.day, c.year), c.dayNumber);
        EXPECT_EQ(date.DayNumber(), c.dayNumber);
    }
    // Validity and having a day number are separate questions: the leap-year rule accepts 29
    // February of year 0, although DayNumberOf gives 0 for it in the table above.
    EXPECT_TRUE(Date::IsValidDate(2, 29, 0));
    EXPECT_FALSE(Date::IsValidDate(2, 30, 2000));
}

TEST(DateTest, LeapYearsAndDaysInYear) {
    // Century years are leap only when 400 divides them, so 1900 and 2100 are common while 2000
    // and 0 are leap.
    const struct {
        std::uint32_t year;
        bool leap;
    } cases[] = {{1900, false}, {2000, true}, {2004, true}, {2006, false}, {2100, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(Date::IsLeapYear(c.year), c.leap);
        EXPECT_EQ(Date::DaysInYear(c.year), c.leap ? 366u : 365u);
    }
}

struct ReadingCase {
    std::uint32_t dayNumber;
    std::uint32_t month;
    std::uint32_t day;
    std::uint32_t year;
    std::uint32_t weekday;
    std::uint32_t dayOfYear;
};

// Day of year counts from 1: 5 March 2006 is 31 + 28 + 5 = 64, and the calendar's first day is 31
// + 29 + 1 = 61 because year 0 is a leap year.
TEST(DateTest, ReadingsOfKnownDays) {
    const ReadingCase cases[] = {
        {2451545, 1, 1, 2000, 6, 1},    {2415386, 1, 1, 1901, 2, 1},
        {k5March2006, 3, 5, 2006, 7, 64}, {2451910, 12, 31, 2000, 7, 366},
        {kFirstCalendarDay, 3, 1, 0, 3, 61}, {1721426, 1, 1, 1, 1, 1},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.dayNumber);
        const Date date = Date::FromDayNumber(c.dayNumber);
        EXPECT_EQ(date.Month(), c.month);
        EXPECT_EQ(date.DayOfMonth(), c.day);
        EXPECT_EQ(date.Year(), c.year);
        EXPECT_EQ(date.DayOfWeek(), c.weekday);
        EXPECT_EQ(date.DayOfYear(), c.dayOfYear);
        // The year within the century has no offset, so 2000 reads as 0 and 1901 as 1.
        EXPECT_EQ(date.YearOfCentury(), c.year % 100);
    }
}

TEST(DateTest, DaysBeforeTheCalendarReadAsNoDate) {
    for (std::uint32_t dayNumber : {0u, 1u, kFirstCalendarDay - 1}) {
        SCOPED_TRACE(dayNumber);
        const Date date = Date::FromDayNumber(dayNumber);
        EXPECT_EQ(date.Month(), 0u);
        EXPECT_EQ(date.DayOfMonth(), 0u);
        EXPECT_EQ(date.Year(), 0u);
        EXPECT_EQ(date.DayOfWeek(), 0u);
        EXPECT_EQ(date.DayOfYear(), 0u);
        EXPECT_FALSE(date.IsInLeapYear());
        EXPECT_EQ(date.WeekdayOnOrBefore(Date::kSunday).DayNumber(), 0u);
        // Text put in beforehand shows that formatting a day without a date empties the string
        // rather than leaving it alone.
        ComString text("old");
        date.Format(&text, 1);
        EXPECT_STREQ(text.CStr(), "");
        ComString kitText("old");
        date.FormatInto(kitText, 1);
        EXPECT_STREQ(kitText.CStr(), "");
    }
    EXPECT_FALSE(Date::FromDayNumber(0).IsSet());
}

// Every day from the calendar's first to the end of the year 3000: the
// readings follow one another day by day and convert back to the same day
// number.
TEST(DateTest, EveryDayConvertsBackToItsDayNumber) {
    const std::uint32_t last = Date::DayNumberOf(12, 31, 3000);
    // Only a placeholder: the first pass takes the branch for the calendar's first day, which
    // never looks at it.
    Date previous = Date::FromDayNumber(kFirstCalendarDay - 1);
    for (std::uint32_t dayNumber = kFirstCalendarDay; dayNumber <= last; ++dayNumber) {
        const Date date = Date::FromDayNumber(dayNumber);
        const std::uint32_t month = date.Month();
        const std::uint32_t day = date.DayOfMonth();
        const std::uint32_t year = date.Year();
        // ASSERT ends the test at the first bad day. Each later day is checked against its
        // predecessor, so going on would bury the first failure under many others.
        ASSERT_TRUE(Date::IsValidDate(month, day, year)) << dayNumber;
        ASSERT_EQ(Date::DayNumberOf(month, day, year), dayNumber);
        // The first day is a Wednesday, hence the 2: it gives 2 % 7 + 1 = 3. For 1 January 2000
        // the sum is 730425 + 2, which leaves 5 and gives 6, a Saturday.
        ASSERT_EQ(date.DayOfWeek(), (dayNumber - kFirstCalendarDay + 2) % 7 + 1) << dayNumber;
        if (dayNumber == kFirstCalendarDay) {
            ASSERT_EQ(date.DayOfYear(), 61u);
        } else if (day > 1) {
            ASSERT_EQ(month, previous.Month()) << dayNumber;
            ASSERT_EQ(day, previous.DayOfMonth() + 1) << dayNumber;
            ASSERT_EQ(date.DayOfYear(), previous.DayOfYear() + 1) << dayNumber;
        } else if (month > 1) {
            ASSERT_EQ(month, previous.Month() + 1) << dayNumber;
            // A new month may start only when the previous one was used up, so the day after the
            // previous day must not exist in that month. The year is the same for both, as January
            // is handled below.
            ASSERT_FALSE(Date::IsValidDate(previous.Month(), previous.DayOfMonth() + 1, year));
            ASSERT_EQ(date.DayOfYear(), previous.DayOfYear() + 1) << dayNumber;
            ASSERT_EQ(date.DayOfYear(), date.MonthStartDayOfYear(month));
        } else {
            ASSERT_EQ(year, previous.Year() + 1) << dayNumber;
            ASSERT_EQ(previous.DayOfYear(), Date::DaysInYear(previous.Year())) << dayNumber;
            ASSERT_EQ(date.DayOfYear(), 1u) << dayNumber;
        }
        previous = date;
    }
}

// 1 March is day 31 + 28 + 1 = 60 in a common year and 61 in a leap year. A month outside 1 to 12
// gives 0.
TEST(DateTest, MonthStartDayOfYear) {
    const Date common(5, 10, 2006);
    const Date leap(5, 10, 2000);
    const struct {
        std::uint32_t month;
        std::uint32_t common;
        std::uint32_t leap;
    } cases[] = {{1, 1, 1}, {2, 32, 32}, {3, 60, 61}, {12, 335, 336}, {0, 0, 0}, {13, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(common.MonthStartDayOfYear(c.month), c.common);
        EXPECT_EQ(leap.MonthStartDayOfYear(c.month), c.leap);
    }
}

// Days outside the year carry over into its neighbours: day 800 of 2006 passes 365 + 365 days and
// lands on day 70 of 2008, 10 March. Year 0 is a special case that counts from 0 at 1 January
// 1901, so 49709 gives 2415386 + 49709 = 2465095.
TEST(DateTest, SetFromDayOfYear) {
    const struct {
        std::uint32_t dayOfYear;
        std::uint32_t year;
        std::uint32_t dayNumber;
    } cases[] = {
        {366, 2006, Date::DayNumberOf(1, 1, 2007)},   {1, 2006, Date::DayNumberOf(1, 1, 2006)},
        {0, 2006, Date::DayNumberOf(12, 31, 2005)},   {60, 2000, Date::DayNumberOf(2, 29, 2000)},
        {800, 2006, Date::DayNumberOf(3, 10, 2008)},  {1, 1, 1721426},
        {0, 0, 2415386},                              {49709, 0, Date::DayNumberOf(2, 5, 2037)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dayOfYear << " of " << c.year);
        EXPECT_EQ(Date(c.dayOfYear, c.year).DayNumber(), c.dayNumber);
        Date date = Date::FromDayNumber(0);
        EXPECT_EQ(date.SetFromDayOfYear(c.dayOfYear, c.year), c.dayNumber);
    }
}

// The first three letters decide, in either case, so "sEpTembre" is September. Unknown, shorter,
// empty and null names fall back to January. The row with month 0 expects 0, since 30 February
// does not exist.
TEST(DateTest, SetFromMonthName) {
    const struct {
        const char* name;
        std::uint32_t day;
        std::uint32_t month;
    } cases[] = {
        {"dec", 25, 12}, {"DECEMBER", 25, 12}, {"Mar", 5, 3}, {"sEpTembre", 1, 9},
        {"xyz", 5, 1},   {"De", 5, 1},         {"", 5, 1},    {nullptr, 5, 1},
        {"feb", 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        Date date = Date::FromDayNumber(0);
        const std::uint32_t expected = Date::DayNumberOf(c.month, c.day, 2006);
        EXPECT_EQ(date.SetFromMonthName(c.name, c.day, 2006), expected);
        EXPECT_EQ(date.DayNumber(), expected);
    }
}

// A day that already has the wanted weekday is returned itself; otherwise the result lies up to
// six days back, as from Sunday 5 March to Monday 27 February. Weekdays outside 1 to 7 give day
// number 0.
TEST(DateTest, WeekdayOnOrBefore) {
    const Date sunday(3, 5, 2006);
    const Date saturday(3, 4, 2006);
    const struct {
        Date from;
        std::uint32_t weekday;
        std::uint32_t dayNumber;
    } cases[] = {
        {sunday, 7, k5March2006},
        {saturday, 7, Date::DayNumberOf(2, 26, 2006)},
        {saturday, 6, Date::DayNumberOf(3, 4, 2006)},
        {sunday, 1, Date::DayNumberOf(2, 27, 2006)},
        {saturday, 1, Date::DayNumberOf(2, 27, 2006)},
        {sunday, 0, 0},
        {sunday, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.DayNumber() << " weekday " << c.weekday);
        EXPECT_EQ(c.from.WeekdayOnOrBefore(c.weekday).DayNumber(), c.dayNumber);
    }
}

TEST(DateTest, LaterEarlierAndCompare) {
    const Date early(1, 1, 2000);
    const Date late(3, 5, 2006);
    EXPECT_EQ(early.Later(late).DayNumber(), late.DayNumber());
    EXPECT_EQ(late.Later(early).DayNumber(), late.DayNumber());
    EXPECT_EQ(early.Earlier(late).DayNumber(), early.DayNumber());
    EXPECT_EQ(late.Earlier(early).DayNumber(), early.DayNumber());
    EXPECT_EQ(late.Later(late).DayNumber(), late.DayNumber());
    EXPECT_EQ(late.Earlier(late).DayNumber(), late.DayNumber());
    EXPECT_EQ(early.Compare(late), -1);
    EXPECT_EQ(late.Compare(early), 1);
    EXPECT_EQ(late.Compare(Date(3, 5, 2006)), 0);
    // Unsigned day numbers: the largest one is later than every other.
    EXPECT_EQ(Date::FromDayNumber(0xFFFFFFFFu).Compare(late), 1);
}

TEST(DateTest, DayArithmeticWrapsAround) {
    Date date = Date::FromDayNumber(1);
    date.SubtractDays(2);
    EXPECT_EQ(date.DayNumber(), 0xFFFFFFFFu);
    date.AddDays(3);
    EXPECT_EQ(date.DayNumber(), 2u);
}

// Through the table entry, where the string formats itself, and as kit code
// calls it.
TEST(DateTest, FormatWithEveryOrderCode) {
    // Codes without a layout of their own, such as -2 and 100, come out as day/month/year with
    // slashes, while 0 and -1 share the month-first layout of 1.
    const struct {
        std::int32_t order;
        const char* text;
    } cases[] = {
        {0, "3/5/2006"},  {1, "3/5/2006"},   {-1, "3/5/2006"},  {3, "5.3.2006"},
        {4, "5.3.2006"},  {10, "5.3.2006"},  {11, "5.3.2006"},  {7, "5-3-2006"},
        {8, "5-3-2006"},  {14, "5-3-2006"},  {9, "2006.3.5"},   {15, "2006/3/5"},
        {2, "5/3/2006"},  {5, "5/3/2006"},   {-2, "5/3/2006"},  {100, "5/3/2006"},
    };
    const Date date(3, 5, 2006);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // The old content must be replaced, not appended to.
        ComString text("previous text");
        date.Format(&text, c.order);
        EXPECT_STREQ(text.CStr(), c.text);
        ComString kitText("previous text");
        date.FormatInto(kitText, c.order);
        EXPECT_STREQ(kitText.CStr(), c.text);
    }
    ComString text;
    // The year is padded with spaces to four characters, so 987 gets one in front.
    Date(12, 25, 987).Format(&text, 1);
    EXPECT_STREQ(text.CStr(), "12/25/ 987");
    // A null target must be accepted; the check is that the call returns.
    date.Format(nullptr, 1);
}

TEST(DateTest, TodayIsTheLocalCalendarDay) {
    // Read the clock on both sides of the construction, so that a change of
    // day in between cannot make the check fail.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        // Copied out because localtime hands back a pointer to shared storage, which the second
        // call below may overwrite.
        const std::tm local = *std::localtime(&before);
        const Date today;
        const std::time_t after = std::time(nullptr);
        if (std::localtime(&after)->tm_mday != local.tm_mday) {
            continue;
        }
        // tm_mon counts from 0 and tm_year from 1900, while Date uses 1 to 12 and the full year.
        EXPECT_EQ(today.Month(), static_cast<std::uint32_t>(local.tm_mon + 1));
        EXPECT_EQ(today.DayOfMonth(), static_cast<std::uint32_t>(local.tm_mday));
        EXPECT_EQ(today.Year(), static_cast<std::uint32_t>(local.tm_year + 1900));
        return;
    }
    // Reached only when all three attempts saw the day change between the two clock readings.
    FAIL() << "the day kept changing";
}

}  // namespace
