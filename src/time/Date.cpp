/*
 * Implements a date as one day number, so that comparing and moving dates is plain integer work
 * and the calendar matters only at the edges. DayNumberOf turns month, day and year into the
 * number, and Calendar turns it back; the field readings and both formatting methods rest on
 * Calendar. Constructors and setters that take calendar fields end in DayNumberOf, where an
 * invalid date becomes 0. Readings test IsInCalendar first, because the backward formulas hold
 * only for numbers past the calendar's start.
 */
#include "time/Date.h"

#include <string.h>

#include <algorithm>
#include <iterator>

#include "string/ComString.h"
#include "time/KPDate.h"
#include "time/LocalClock.h"
#include "time/TimeValue.h"

namespace {

constexpr std::uint32_t kMonthsPerYear = 12;
constexpr std::uint32_t kFebruary = 2;
constexpr std::uint32_t kMarch = 3;
constexpr std::uint32_t kDaysPerWeek = 7;
constexpr std::uint32_t kSecondsPerDay = 86400;

// The day before the calendar's first day, 1 March of year 0. The day-number
// formulas count from it, with years that begin in March.
constexpr std::uint32_t kDayBeforeCalendar = 1721119;
// Both lengths are divided by 4 where they are used, giving an average century of 36524.25 days
// and an average year of 365.25 in whole-number arithmetic.
constexpr std::uint32_t kDaysPer400Years = 146097;
constexpr std::uint32_t kDaysPer4Years = 1461;

// February stands here without its leap day; IsValidDate adds it.
constexpr std::uint8_t kDaysInMonth[kMonthsPerYear] = {31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
// Counted from 1 for a common year; MonthStartDayOfYear adds the leap day from March on.
constexpr std::uint32_t kMonthStartDayOfYear[kMonthsPerYear] = {1,   32,  60,  91,  121, 152,
                                                                182, 213, 244, 274, 305, 335};
constexpr const char* kMonthAbbreviations[kMonthsPerYear] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t kAbbreviationLength = 3;

enum class FieldOrder { kMonthDayYear, kDayMonthYear, kYearMonthDay };

struct DateLayout {
    std::int32_t order;
    const char* pattern;
    FieldOrder fields;
};

// The order of the conversions in a pattern must match the fields value beside it, since FieldsFor
// passes the numbers by that value alone. %4u pads a short year with spaces, not zeros.
constexpr DateLayout kLayouts[] = {
    {0, "%u/%u/%4u", FieldOrder::kMonthDayYear},  {1, "%u/%u/%4u", FieldOrder::kMonthDayYear},
    {-1, "%u/%u/%4u", FieldOrder::kMonthDayYear}, {3, "%u.%u.%4u", FieldOrder::kDayMonthYear},
    {4, "%u.%u.%4u", FieldOrder::kDayMonthYear},  {10, "%u.%u.%4u", FieldOrder::kDayMonthYear},
    {11, "%u.%u.%4u", FieldOrder::kDayMonthYear}, {7, "%u-%u-%4u", FieldOrder::kDayMonthYear},
    {8, "%u-%u-%4u", FieldOrder::kDayMonthYear},  {14, "%u-%u-%4u", FieldOrder::kDayMonthYear},
    {9, "%4u.%u.%u", FieldOrder::kYearMonthDay},  {15, "%4u/%u/%u", FieldOrder::kYearMonthDay},
};
// Only the pattern and fields are read from this entry; its order is never compared, and code 0
// itself is found in kLayouts.
constexpr DateLayout kLayoutOfOtherOrders = {0, "%u/%u/%4u", FieldOrder::kDayMonthYear};

const DateLayout& LayoutFor(std::int32_t order) {
    const auto found = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                    [order](const DateLayout& layout) { return layout.order == order; });
    return found == std::end(kLayouts) ? kLayoutOfOtherOrders : *found;
}

std::uint32_t MonthFromName(const char* monthName) {
    std::uint32_t month = 1;
    if (monthName == nullptr) {
        return month;
    }
    // No two abbreviations are equal, so at most one entry matches and running on to the end
    // changes nothing. "june" gives 6, while "Ju" matches nothing and leaves 1.
    for (std::uint32_t index = 0; index < kMonthsPerYear; ++index) {
        if (_strnicmp(monthName, kMonthAbbreviations[index], kAbbreviationLength) == 0) {
            month = index + 1;
        }
    }
    return month;
}

std::uint32_t TodayDayNumber() {
    std::tm now;
    return ReadLocalClock(now) ? Date(now).DayNumber() : 0;
}

}  // namespace

Date::Date() : dayNumber_(TodayDayNumber()) {}

Date::Date(std::uint32_t month, std::uint32_t day, std::uint32_t year)
    : dayNumber_(DayNumberOf(month, day, year)) {}

Date::Date(std::uint32_t dayOfYear, std::uint32_t year) : dayNumber_(0) {
    SetFromDayOfYear(dayOfYear, year);
}

// tm_mon counts from 0 and tm_year from 1900, so 0, 1 and 1 in tm_mon, tm_mday and tm_year give 1
// January 1901.
Date::Date(const std::tm& time)
    : Date(static_cast<std::uint32_t>(time.tm_mon + 1), static_cast<std::uint32_t>(time.tm_mday),
           static_cast<std::uint32_t>(time.tm_year + 1900)) {}

Date::Date(KPDate& other) : dayNumber_(other.GetDayNumber()) {}

// The tag selects the private constructor that stores the number unchecked, so numbers outside the
// calendar pass through as they are.
Date Date::FromDayNumber(std::uint32_t dayNumber) { return Date(dayNumber, FromDayNumberTag{}); }

void Date::ReservedSlot0(std::uint32_t, std::uint32_t) {}

void Date::ReservedSlot1(std::uint32_t, std::uint32_t) {}

void Date::Format(KPString* text, std::int32_t order) const {
    if (text == nullptr) {
        return;
    }
    // Without this test the zeros from Calendar would be printed as if they were a date.
    if (!IsInCalendar()) {
        text->AssignText("");
        return;
    }
    const DateFields fields = FieldsFor(order);
    text->Sprintf(fields.pattern, fields.first, fields.second, fields.third);
}

void Date::FormatInto(ComString& text, std::int32_t order) const {
    if (!IsInCalendar()) {
        text.Assign("");
        return;
    }
    const DateFields fields = FieldsFor(order);
    text.Format(fields.pattern, fields.first, fields.second, fields.third);
}

Date::DateFields Date::FieldsFor(std::int32_t order) const {
    const CalendarDay day = Calendar();
    const DateLayout& layout = LayoutFor(order);
    switch (layout.fields) {
    case FieldOrder::kMonthDayYear:
        return DateFields{layout.pattern, day.month, day.day, day.year};
    case FieldOrder::kDayMonthYear:
        return DateFields{layout.pattern, day.day, day.month, day.year};
    case FieldOrder::kYearMonthDay:
        break;
    }
    return DateFields{layout.pattern, day.year, day.month, day.day};
}

std::uint32_t Date::SetDayNumber(std::uint32_t dayNumber) {
    dayNumber_ = dayNumber;
    return dayNumber_;
}

std::uint32_t Date::SetDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    return SetDayNumber(DayNumberOf(month, day, year));
}

std::uint32_t Date::SetFromDayOfYear(std::uint32_t dayOfYear, std::uint32_t year) {
    // Tested first because year - 1 would wrap around for year 0. For other years, day 1 of 1901
    // is 2415385 + 1 = 2415386.
    if (year == 0) {
        return SetDayNumber(kFirstDayOf1901 + dayOfYear);
    }
    return SetDayNumber(DayNumberOf(kMonthsPerYear, 31, year - 1) + dayOfYear);
}

std::uint32_t Date::SetFromMonthName(const char* monthName, std::uint32_t day, std::uint32_t year) {
    return SetDate(MonthFromName(monthName), day, year);
}

std::uint32_t Date::SetFromTimeValue(const TimeValue& time) {
    // A time of 0 must be caught before the division, which would otherwise turn it into a real
    // day near the start of 1901.
    if (!time.IsSet()) {
        return SetDayNumber(0);
    }
    return SetDayNumber(time.ToLocalSeconds() / kSecondsPerDay + kFirstDayOf1901);
}

std::uint32_t Date::Month() const { return Calendar().month; }

std::uint32_t Date::DayOfMonth() const { return Calendar().day; }

std::uint32_t Date::Year() const { return Calendar().year; }

std::uint32_t Date::YearOfCentury() const { return Year() % 100; }

std::uint32_t Date::DayOfWeek() const {
    if (!IsInCalendar()) {
        return 0;
    }
    // Day numbers divisible by 7 are Mondays. For 2415386 the remainder is 1, so the steps give (2
    // + 6) % 7 + 1 = 2, a Tuesday.
    return ((dayNumber_ + 1) % kDaysPerWeek + 6) % kDaysPerWeek + 1;
}

std::uint32_t Date::DayOfYear() const {
    if (!IsInCalendar()) {
        return 0;
    }
    // Counted within the year rather than from the day number of 31 December
    // of the year before, which does not exist for year 0.
    const CalendarDay day = Calendar();
    // The month start and the day both count from 1, hence the - 1: 1 March 2000 is 61 + 1 - 1 =
    // 61.
    return MonthStartDayOfYear(day.month) + day.day - 1;
}

std::uint32_t Date::MonthStartDayOfYear(std::uint32_t month) const {
    if (month < 1 || month > kMonthsPerYear) {
        return 0;
    }
    // A date outside the calendar counts as a common year here, so it still gets the plain table
    // value.
    const std::uint32_t leapDay = (month >= kMarch && IsInLeapYear()) ? 1 : 0;
    return kMonthStartDayOfYear[month - 1] + leapDay;
}

// The calendar test is needed because Year gives 0 outside the calendar, and IsLeapYear(0) is
// true.
bool Date::IsInLeapYear() const { return IsInCalendar() && IsLeapYear(Year()); }

// Compares instead of subtracting, as an unsigned difference has no sign. No date, being 0, sorts
// before every set date.
std::int32_t Date::Compare(const Date& other) const {
    if (dayNumber_ > other.dayNumber_) {
        return 1;
    }
    return dayNumber_ == other.dayNumber_ ? 0 : -1;
}

Date Date::WeekdayOnOrBefore(std::uint32_t weekday) const {
    if (weekday < 1 || weekday > kDaysPerWeek || !IsInCalendar()) {
        return FromDayNumber(0);
    }
    const std::uint32_t current = DayOfWeek() - 1;
    const std::uint32_t wanted = weekday - 1;
    // Steps back across the week's start when the wanted day comes later in the week. From Tuesday
    // (1) to Sunday (6) that is 1 + 7 - 6 = 2 days.
    const std::uint32_t daysBack = wanted > current ? current + kDaysPerWeek - wanted : current - wanted;
    return FromDayNumber(dayNumber_ - daysBack);
}

Date Date::Later(const Date& other) const { return Compare(other) >= 0 ? *this : other; }

Date Date::Earlier(const Date& other) const { return Compare(other) <= 0 ? *this : other; }

void Date::AddDays(std::uint32_t days) { dayNumber_ += days; }

void Date::SubtractDays(std::uint32_t days) { dayNumber_ -= days; }

bool Date::IsValidDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    // The month must be checked before it indexes kDaysInMonth below.
    if (month < 1 || month > kMonthsPerYear || day < 1) {
        return false;
    }
    const std::uint32_t leapDay = (month == kFebruary && IsLeapYear(year)) ? 1 : 0;
    return day <= kDaysInMonth[month - 1] + leapDay;
}

std::uint32_t Date::DaysInYear(std::uint32_t year) { return IsLeapYear(year) ? 366 : 365; }

std::uint32_t Date::DayNumberOf(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    // Refusing January and February of year 0 also keeps year -= 1 below from wrapping around.
    if (!IsValidDate(month, day, year) || (year == 0 && month < kMarch)) {
        return 0;
    }
    // Years are counted from March, so that the leap day closes a year.
    if (month > kFebruary) {
        month -= kMarch;
    } else {
        month += 9;
        year -= 1;
    }
    const std::uint32_t century = year / 100;
    const std::uint32_t yearInCentury = year - 100 * century;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0, 31,
    // 61 and so on. For 1 January 1901, month is 10 and year 1900, giving 693960 + 306 + 1 + 0 +
    // 1721119 = 2415386.
    return (kDaysPer400Years * century) / 4 + (153 * month + 2) / 5 + day +
           (kDaysPer4Years * yearInCentury) / 4 + kDayBeforeCalendar;
}

bool Date::IsLeapYear(std::uint32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool Date::IsInCalendar() const { return dayNumber_ > kDayBeforeCalendar; }

// Inverse of DayNumberOf. For 2415386, quarterDays is 2777068, century 19, withinCentury 1224,
// yearInCentury 0 and monthUnits 1535; month 10 and day 1 of March-based year 1900 then become 1
// January 1901.
Date::CalendarDay Date::Calendar() const {
    if (!IsInCalendar()) {
        return CalendarDay{0, 0, 0};
    }
    // Quarter days since the calendar's start, then whole centuries, years
    // within the century and months of a March-based year.
    const std::uint32_t quarterDays = 4 * (dayNumber_ - kDayBeforeCalendar);
    const std::uint32_t century = (quarterDays - 1) / kDaysPer400Years;
    // Clearing the low two bits drops the fraction of a day left by the century division, leaving
    // four times a whole number of days.
    const std::uint32_t withinCentury = (quarterDays - kDaysPer400Years * century - 1) & ~3u;
    const std::uint32_t yearInCentury = (withinCentury + 3) / kDaysPer4Years;
    const std::uint32_t monthUnits = 5 * ((withinCentury - kDaysPer4Years * yearInCentury + 7) / 4);
    std::uint32_t month = (monthUnits - 3) / 153;
    const std::uint32_t day = (monthUnits - 153 * month + 2) / 5;
    std::uint32_t year = 100 * century + yearInCentury;
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which belong to the
    // next calendar year.
    if (month < 10) {
        month += kMarch;
    } else {
        month -= 9;
        year += 1;
    }
    return CalendarDay{month, day, year};
}
