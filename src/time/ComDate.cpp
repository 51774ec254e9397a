/*
 * Presents a Date as a reference-counted KPDate object. Most methods forward to Date under its
 * qualified name, because the unqualified name would find ComDate's own method and call it again.
 * Dates passed in go through DateOf, which turns a null pointer into day number 0, and dates
 * handed back through an out parameter go through GiveOut. Clone instead creates a new object,
 * which its holder gives up through Release.
 */
#include "time/ComDate.h"

#include <algorithm>
#include <new>

#include "com/DestructorSlot.h"
#include "com/HostSlot.h"
#include "string/ComString.h"

ComDate::ComDate(const Date& value) : Date(value) {}

ComDate::ComDate(KPDate& other) : Date(other) {}

ComDate::ComDate(const ComDate& other) : Date(other), KPDate() {}

ComDate::~ComDate() = default;

// Copies the date alone. count_ stays as it is, since the references held on this object do not
// change with its value.
ComDate& ComDate::operator=(const ComDate& other) {
    Date::operator=(other);
    return *this;
}

void* ComDate::DestructorSlot(unsigned flags) { return RunDestructorSlot(this, flags); }

// The caller supplies storage, raw memory with room for a ComDate. The old date must be built
// there before the day moves on; no reference is added for the caller.
ComDate* ComDate::PostIncrement(void* storage) {
    ComDate* old = new (storage) ComDate(*this);
    Date::AddDays(1);
    return old;
}

ComDate* ComDate::PostDecrement(void* storage) {
    ComDate* old = new (storage) ComDate(*this);
    Date::SubtractDays(1);
    return old;
}

bool ComDate::QueryInterface(InterfaceId id, void** out) {
    if (out == nullptr || (id != kIdKPUnknown && id != kIdKPDate)) {
        return false;
    }
    *out = static_cast<KPDate*>(this);
    // Both ids yield the same pointer, and the caller owes one Release for it. A refused call
    // leaves *out untouched.
    AddRef();
    return true;
}

std::uint32_t ComDate::AddRef() { return ++count_; }

std::uint32_t ComDate::Release() {
    // A count of 0 destroys the object just as 1 does, so it is never decremented below zero. The
    // memory is freed here, so no member may be read afterwards, and an object that is not on the
    // heap must not get this far.
    if (count_ <= 1) {
        DestructorSlot(kDestructorFreesMemory);
        return 0;
    }
    return --count_;
}

std::uint32_t ComDate::SetFromMonthName(const char* monthName, std::uint32_t day, std::uint32_t year) {
    return Date::SetFromMonthName(monthName, day, year);
}

std::uint32_t ComDate::SetDayNumber(std::uint32_t dayNumber) { return Date::SetDayNumber(dayNumber); }

std::uint32_t ComDate::SetFromTimeValue(const TimeValue* time) {
    return time == nullptr ? Date::SetDayNumber(0) : Date::SetFromTimeValue(*time);
}

std::uint32_t ComDate::SetDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    return Date::SetDate(month, day, year);
}

std::uint32_t ComDate::SetFromDayOfYear(std::uint32_t dayOfYear, std::uint32_t year) {
    return Date::SetFromDayOfYear(dayOfYear, year);
}

std::uint32_t ComDate::Assign(KPDate* other) {
    return SetDayNumber(DateOf(other).DayNumber());
}

std::uint32_t ComDate::Clone(KPDate** out) {
    if (out == nullptr) {
        return 0;
    }
    // *out is written only once the copy exists. The reference added belongs to the caller, and
    // the new count is the answer.
    return RunHostSlot([&] {
        ComDate* copy = new ComDate(static_cast<const Date&>(*this));
        *out = copy;
        return copy->AddRef();
    });
}

// The bounds count as inside and may come in either order: with first 20 and second 10, days 10 to
// 20 are between. A null bound is day 0.
bool ComDate::IsBetween(KPDate* first, KPDate* second) {
    const std::uint32_t firstDay = DateOf(first).DayNumber();
    const std::uint32_t secondDay = DateOf(second).DayNumber();
    const std::uint32_t day = Date::DayNumber();
    return std::min(firstDay, secondDay) <= day && day <= std::max(firstDay, secondDay);
}

std::int32_t ComDate::Compare(KPDate* other) { return Date::Compare(DateOf(other)); }

std::uint32_t ComDate::DayOfWeek() { return Date::DayOfWeek(); }

std::uint32_t ComDate::Year() { return Date::Year(); }

std::uint32_t ComDate::DayOfYear() { return Date::DayOfYear(); }

std::uint32_t ComDate::DayOfMonth() { return Date::DayOfMonth(); }

std::uint32_t ComDate::MonthStartDayOfYear(std::uint32_t month) {
    return Date::MonthStartDayOfYear(month);
}

std::uint32_t ComDate::ThisMonthStartDayOfYear() { return Date::MonthStartDayOfYear(Date::Month()); }

std::uint32_t ComDate::DayNumber() { return Date::DayNumber(); }

bool ComDate::IsSet() { return Date::IsSet(); }

bool ComDate::IsInLeapYear() { return Date::IsInLeapYear(); }

std::uint32_t ComDate::Later(KPDate* other, KPDate* out) {
    return GiveOut(Date::Later(DateOf(other)), out);
}

std::uint32_t ComDate::Earlier(KPDate* other, KPDate* out) {
    return GiveOut(Date::Earlier(DateOf(other)), out);
}

std::uint32_t ComDate::Month() { return Date::Month(); }

std::uint32_t ComDate::WeekdayOnOrBefore(std::uint32_t weekday, KPDate* out) {
    return GiveOut(Date::WeekdayOnOrBefore(weekday), out);
}

std::uint32_t ComDate::YearOfCentury() { return Date::YearOfCentury(); }

std::uint32_t ComDate::GetDayNumber() { return Date::DayNumber(); }

bool ComDate::IsBefore(KPDate* other) { return Compare(other) < 0; }

bool ComDate::IsOnOrBefore(KPDate* other) { return Compare(other) <= 0; }

bool ComDate::IsAfter(KPDate* other) { return Compare(other) > 0; }

bool ComDate::IsOnOrAfter(KPDate* other) { return Compare(other) >= 0; }

bool ComDate::IsSameDay(KPDate* other) { return Compare(other) == 0; }

bool ComDate::IsOtherDay(KPDate* other) { return Compare(other) != 0; }

std::uint32_t ComDate::DayNumberMinus(std::uint32_t days) { return Date::DayNumber() - days; }

// Unsigned, so an other that lies later wraps around: day 100 against 103 gives 4294967293, which
// is -3 modulo 2^32.
std::uint32_t ComDate::DaysAfter(KPDate* other) { return Date::DayNumber() - DateOf(other).DayNumber(); }

std::uint32_t ComDate::DayNumberPlus(std::uint32_t days) { return Date::DayNumber() + days; }

std::uint32_t ComDate::DayNumberSum(KPDate* other) { return Date::DayNumber() + DateOf(other).DayNumber(); }

KPDate* ComDate::NextDay() { return AddDays(1); }

KPDate* ComDate::PreviousDay() { return SubtractDays(1); }

// Moves this very object and returns it without adding a reference, unlike DayNumberPlus, which
// leaves the date alone.
KPDate* ComDate::AddDays(std::uint32_t days) {
    Date::AddDays(days);
    return this;
}

KPDate* ComDate::SubtractDays(std::uint32_t days) {
    Date::SubtractDays(days);
    return this;
}

// The date is formatted in a string of the kit's own, whose failures are
// standard exceptions that unwind it before the slot raises the structured
// one; the caller's string, which may be the host's, then takes the result
// through its table.
void ComDate::FormatTo(KPString* text, std::int32_t order) {
    if (text == nullptr) {
        return;
    }
    ComString formatted = RunHostSlot([&] {
        ComString result;
        FormatInto(result, order);
        return result;
    });
    text->AssignString(&formatted);
}

bool ComDate::IsValidDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    return Date::IsValidDate(month, day, year);
}

std::uint32_t ComDate::DaysInYear(std::uint32_t year) { return Date::DaysInYear(year); }

std::uint32_t ComDate::DayNumberOf(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    return Date::DayNumberOf(month, day, year);
}

bool ComDate::IsLeapYear(std::uint32_t year) { return Date::IsLeapYear(year); }

Date ComDate::DateOf(KPDate* other) {
    return other == nullptr ? Date::FromDayNumber(0) : Date(*other);
}

// A null out drops the result and answers 0. The result is copied before out changes, so out may
// be the very object the method was called on.
std::uint32_t ComDate::GiveOut(const Date& result, KPDate* out) {
    if (out == nullptr) {
        return 0;
    }
    // Held by value for the call: out only reads its day number.
    ComDate handedOver(result);
    // handedOver ends with this function, so out must not keep the pointer.
    return out->Assign(&handedOver);
}
