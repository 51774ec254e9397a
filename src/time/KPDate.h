/*
 * Gives a calendar date to both sides of a binary boundary as a table of pure virtual calls, with
 * no data and no code of its own. Setters change the held date, readings and tests answer plain
 * numbers or flags, and other dates come in as KPDate pointers, so two implementations can work
 * together. By the numbering, slots 0 to 2 belong to KPUnknown and the calls here fill 3 to 45 in
 * declaration order. Reordering, removing or inserting one would send existing callers to the
 * wrong function.
 */
#pragma once

#include <cstdint>

#include "com/KPUnknown.h"

class KPString;
class TimeValue;

// An unnamed enum makes this a compile-time constant, so the header can be included in many
// sources without a separate definition.
enum : InterfaceId {
    kIdKPDate = 0x43378255,
};

// A calendar date that crosses between host and library, held as a Julian
// Day Number (0 for no date). "Other" dates are read through GetDayNumber;
// results handed to an "out" date go through its Assign. Slot order is a
// contract.
class KPDate : public KPUnknown {
public:
    virtual std::uint32_t SetFromMonthName(const char* monthName, std::uint32_t day,
                                           std::uint32_t year) = 0;                         // 3
    virtual std::uint32_t SetDayNumber(std::uint32_t dayNumber) = 0;                         // 4
    virtual std::uint32_t SetFromTimeValue(const TimeValue* time) = 0;                       // 5
    virtual std::uint32_t SetDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) = 0;  // 6
    // By Date's rule for the call of this name, day 60 is 1 March in 2023 but 29 February in 2024.
    virtual std::uint32_t SetFromDayOfYear(std::uint32_t dayOfYear, std::uint32_t year) = 0;  // 7
    virtual std::uint32_t Assign(KPDate* other) = 0;                                         // 8
    // The double pointer hands a date back to the caller, whereas slots 21, 22 and 24 fill a date
    // the caller already has.
    virtual std::uint32_t Clone(KPDate** out) = 0;                                           // 9
    virtual bool IsBetween(KPDate* first, KPDate* second) = 0;                               // 10
    virtual std::int32_t Compare(KPDate* other) = 0;                                         // 11
    // In Date's numbering 1 January 1901, a Tuesday, gives 2.
    virtual std::uint32_t DayOfWeek() = 0;                                                   // 12
    virtual std::uint32_t Year() = 0;                                                        // 13
    virtual std::uint32_t DayOfYear() = 0;                                                   // 14
    virtual std::uint32_t DayOfMonth() = 0;                                                  // 15
    // Only the month is passed, because the year is the date's own: in Date's reading March begins
    // on day 60 of a common year and day 61 of a leap year.
    virtual std::uint32_t MonthStartDayOfYear(std::uint32_t month) = 0;                      // 16
    virtual std::uint32_t ThisMonthStartDayOfYear() = 0;                                     // 17
    virtual std::uint32_t DayNumber() = 0;                                                   // 18
    virtual bool IsSet() = 0;                                                                // 19
    virtual bool IsInLeapYear() = 0;                                                         // 20
    virtual std::uint32_t Later(KPDate* other, KPDate* out) = 0;                             // 21
    virtual std::uint32_t Earlier(KPDate* other, KPDate* out) = 0;                           // 22
    virtual std::uint32_t Month() = 0;                                                       // 23
    // With weekday 7, Date's rule takes Wednesday 10 April 2024 back to Sunday 7 April; a date
    // already on that weekday stays.
    virtual std::uint32_t WeekdayOnOrBefore(std::uint32_t weekday, KPDate* out) = 0;         // 24
    virtual std::uint32_t YearOfCentury() = 0;                                               // 25
    // Date's constructor from a KPDate reads the number here, not through slot 18, so this slot
    // has to work in every implementation.
    virtual std::uint32_t GetDayNumber() = 0;                                                // 26
    virtual bool IsBefore(KPDate* other) = 0;                                                // 27
    virtual bool IsOnOrBefore(KPDate* other) = 0;                                            // 28
    virtual bool IsAfter(KPDate* other) = 0;                                                 // 29
    virtual bool IsOnOrAfter(KPDate* other) = 0;                                             // 30
    virtual bool IsSameDay(KPDate* other) = 0;                                               // 31
    virtual bool IsOtherDay(KPDate* other) = 0;                                              // 32
    virtual std::uint32_t DayNumberMinus(std::uint32_t days) = 0;                            // 33
    // The result is unsigned and cannot show a negative count, so test the order first when the
    // other date may be later.
    virtual std::uint32_t DaysAfter(KPDate* other) = 0;                                      // 34
    virtual std::uint32_t DayNumberPlus(std::uint32_t days) = 0;                             // 35
    virtual std::uint32_t DayNumberSum(KPDate* other) = 0;                                   // 36
    virtual KPDate* NextDay() = 0;                                                           // 37
    virtual KPDate* PreviousDay() = 0;                                                       // 38
    virtual KPDate* AddDays(std::uint32_t days) = 0;                                         // 39
    virtual KPDate* SubtractDays(std::uint32_t days) = 0;                                    // 40
    virtual void FormatTo(KPString* text, std::int32_t order) = 0;                           // 41
    // Date offers these last four as static functions; here they are virtual, since calls reach
    // the implementation through the table, and so they need an object.
    virtual bool IsValidDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) = 0;  // 42
    virtual std::uint32_t DaysInYear(std::uint32_t year) = 0;                                // 43
    virtual std::uint32_t DayNumberOf(std::uint32_t month, std::uint32_t day,
                                      std::uint32_t year) = 0;                               // 44
    virtual bool IsLeapYear(std::uint32_t year) = 0;                                         // 45

protected:
    // Protected, so that deleting through a KPDate pointer does not compile.
    ~KPDate() = default;
};
