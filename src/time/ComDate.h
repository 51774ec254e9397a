#pragma once

#include <cstdint>

#include "time/Date.h"
#include "time/KPDate.h"

// A reference-counted Date that crosses to the host as KPDate. The table of
// the Date side carries the destructor slot and the post-increment and
// post-decrement after Date's own three slots.
//
// A null other date reads as no date; a null out date or out pointer
// receives nothing and the operation answers 0.
class ComDate : public Date, public KPDate {
public:
    // Both start with count 0.
    explicit ComDate(const Date& value);
    explicit ComDate(KPDate& other);
    ComDate(const ComDate& other);
    // Takes the other's day number and keeps this date's count.
    ComDate& operator=(const ComDate& other);

    // Date-side slot 3: the destructor; frees the object when bit 0 of flags
    // is set.
    virtual void* DestructorSlot(unsigned flags);
    // Date-side slots 4 and 5: build a new date holding the old value in the
    // caller's storage and return it; this date then moves one day forward
    // or back. The storage is passed the way the host's compiler returns an
    // object from a member function (this in ECX, the storage as the first
    // stack argument, returned in EAX). g++ swaps the two for a by-value
    // return, so the slot takes the storage explicitly. The caller owns the
    // new date and ends it with DestructorSlot(0).
    virtual ComDate* PostIncrement(void* storage);
    virtual ComDate* PostDecrement(void* storage);
    // After the Date side's slots, so that its two entries stand behind
    // slot 5 and the destructor slot reaches a derived date's destructor.
    virtual ~ComDate();

    // KPUnknown
    bool QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // KPDate
    std::uint32_t SetFromMonthName(const char* monthName, std::uint32_t day,
                                   std::uint32_t year) override;
    std::uint32_t SetDayNumber(std::uint32_t dayNumber) override;
    std::uint32_t SetFromTimeValue(const TimeValue* time) override;
    std::uint32_t SetDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) override;
    std::uint32_t SetFromDayOfYear(std::uint32_t dayOfYear, std::uint32_t year) override;
    std::uint32_t Assign(KPDate* other) override;
    std::uint32_t Clone(KPDate** out) override;
    bool IsBetween(KPDate* first, KPDate* second) override;
    std::int32_t Compare(KPDate* other) override;
    std::uint32_t DayOfWeek() override;
    std::uint32_t Year() override;
    std::uint32_t DayOfYear() override;
    std::uint32_t DayOfMonth() override;
    std::uint32_t MonthStartDayOfYear(std::uint32_t month) override;
    std::uint32_t ThisMonthStartDayOfYear() override;
    std::uint32_t DayNumber() override;
    bool IsSet() override;
    bool IsInLeapYear() override;
    std::uint32_t Later(KPDate* other, KPDate* out) override;
    std::uint32_t Earlier(KPDate* other, KPDate* out) override;
    std::uint32_t Month() override;
    std::uint32_t WeekdayOnOrBefore(std::uint32_t weekday, KPDate* out) override;
    std::uint32_t YearOfCentury() override;
    std::uint32_t GetDayNumber() override;
    bool IsBefore(KPDate* other) override;
    bool IsOnOrBefore(KPDate* other) override;
    bool IsAfter(KPDate* other) override;
    bool IsOnOrAfter(KPDate* other) override;
    bool IsSameDay(KPDate* other) override;
    bool IsOtherDay(KPDate* other) override;
    std::uint32_t DayNumberMinus(std::uint32_t days) override;
    std::uint32_t DaysAfter(KPDate* other) override;
    std::uint32_t DayNumberPlus(std::uint32_t days) override;
    std::uint32_t DayNumberSum(KPDate* other) override;
    KPDate* NextDay() override;
    KPDate* PreviousDay() override;
    KPDate* AddDays(std::uint32_t days) override;
    KPDate* SubtractDays(std::uint32_t days) override;
    void FormatTo(KPString* text, std::int32_t order) override;
    bool IsValidDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) override;
    std::uint32_t DaysInYear(std::uint32_t year) override;
    std::uint32_t DayNumberOf(std::uint32_t month, std::uint32_t day, std::uint32_t year) override;
    bool IsLeapYear(std::uint32_t year) override;

private:
    static Date DateOf(KPDate* other);
    // Hands a result to an out date through its Assign and answers what
    // Assign answered.
    static std::uint32_t GiveOut(const Date& result, KPDate* out);

    std::uint32_t count_ = 0;
};
