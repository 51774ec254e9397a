#pragma once

#include <cstdint>
#include <ctime>

class ComString;
class KPDate;
class KPString;
class TimeValue;

// A calendar date held as its Julian Day Number; 0 means no date, and every
// conversion that fails stores 0. The calendar is the Gregorian one for all
// years and starts on 1 March of year 0 (day number 1721120). Readings of a
// day number before that start (month, day, year, weekday, day of year)
// give 0, and such a date formats as an empty text.
//
// Day arithmetic wraps around at 32 bits without notice.
class Date {
public:
    // 1 January 1901, the first day a TimeValue counts.
    static constexpr std::uint32_t kFirstDayOf1901 = 2415386;
    // Weekdays run from 1 for Monday to 7 for Sunday.
    static constexpr std::uint32_t kSunday = 7;

    // Today, in local time; no date when the clock cannot be read.
    Date();
    // Month 1 to 12, day 1 to 31, the full year; no date when invalid.
    Date(std::uint32_t month, std::uint32_t day, std::uint32_t year);
    // As SetFromDayOfYear.
    Date(std::uint32_t dayOfYear, std::uint32_t year);
    // The calendar date of a broken-down time of the run-time library.
    explicit Date(const std::tm& time);
    // The other's day number, read through its GetDayNumber.
    explicit Date(KPDate& other);
    static Date FromDayNumber(std::uint32_t dayNumber);

    // The first two slots of the table take two words and do nothing.
    virtual void ReservedSlot0(std::uint32_t, std::uint32_t);
    virtual void ReservedSlot1(std::uint32_t, std::uint32_t);
    // Replaces the text with this date in the layout the order code picks:
    // 0, 1 and -1 month/day/year; 3, 4, 10 and 11 day.month.year; 7, 8 and
    // 14 day-month-year; 9 year.month.day; 15 year/month/day; any other
    // code day/month/year. Nothing happens for a null text. The string
    // formats itself through its table.
    virtual void Format(KPString* text, std::int32_t order) const;
    // Format for kit code holding the string: the string's own formatting,
    // which raises the standard exceptions.
    void FormatInto(ComString& text, std::int32_t order) const;

    std::uint32_t DayNumber() const { return dayNumber_; }
    bool IsSet() const { return dayNumber_ != 0; }

    // Each setter stores the new day number and returns it.
    std::uint32_t SetDayNumber(std::uint32_t dayNumber);
    std::uint32_t SetDate(std::uint32_t month, std::uint32_t day, std::uint32_t year);
    // The dayOfYear-th day after 31 December of the year before; dayOfYear is
    // not limited, so a large one runs into later years. Year 0 counts from
    // 1 January 1901 instead: day of year 0 of year 0 is that day.
    std::uint32_t SetFromDayOfYear(std::uint32_t dayOfYear, std::uint32_t year);
    // The month is the first three letters of the name compared without
    // case to "Jan" ... "Dec"; January when none matches.
    std::uint32_t SetFromMonthName(const char* monthName, std::uint32_t day, std::uint32_t year);
    // The local calendar day of the time; no date for a time of 0.
    std::uint32_t SetFromTimeValue(const TimeValue& time);

    std::uint32_t Month() const;
    std::uint32_t DayOfMonth() const;
    std::uint32_t Year() const;
    std::uint32_t YearOfCentury() const;
    std::uint32_t DayOfWeek() const;
    std::uint32_t DayOfYear() const;
    // The day of this date's year on which the month begins; 0 for a month
    // outside 1 to 12.
    std::uint32_t MonthStartDayOfYear(std::uint32_t month) const;
    bool IsInLeapYear() const;

    // 1 when this date is later, 0 on the same day, -1 when earlier.
    std::int32_t Compare(const Date& other) const;
    // The latest date not after this one on the weekday (1 Monday to 7
    // Sunday); no date for a weekday outside that range or from no date.
    Date WeekdayOnOrBefore(std::uint32_t weekday) const;
    // The later or earlier of the two; this date when both are the same day.
    Date Later(const Date& other) const;
    Date Earlier(const Date& other) const;

    void AddDays(std::uint32_t days);
    void SubtractDays(std::uint32_t days);

    static bool IsValidDate(std::uint32_t month, std::uint32_t day, std::uint32_t year);
    static std::uint32_t DaysInYear(std::uint32_t year);
    // 0 for an invalid date and for January and February of year 0, which
    // lie before the calendar's start.
    static std::uint32_t DayNumberOf(std::uint32_t month, std::uint32_t day, std::uint32_t year);
    static bool IsLeapYear(std::uint32_t year);

private:
    struct CalendarDay {
        std::uint32_t month;
        std::uint32_t day;
        std::uint32_t year;
    };

    // A layout's pattern and the date's numbers in the order it writes them.
    struct DateFields {
        const char* pattern;
        std::uint32_t first;
        std::uint32_t second;
        std::uint32_t third;
    };

    struct FromDayNumberTag {};
    Date(std::uint32_t dayNumber, FromDayNumberTag) : dayNumber_(dayNumber) {}

    bool IsInCalendar() const;
    // Month, day and year; all 0 before the calendar's start.
    CalendarDay Calendar() const;
    DateFields FieldsFor(std::int32_t order) const;

    std::uint32_t dayNumber_;
};

// The first day a TimeValue counts, 1 January 1901, and the last whole day
// it covers, 5 February 2037; both built at load.
extern Date g_timeValueFirstDay;
extern Date g_timeValueLastDay;
