#include "time/TimeValue.h"

#include <time.h>

#include "time/Date.h"
#include "time/LocalClock.h"

namespace {

constexpr std::uint32_t kSecondsPerMinute = 60;
constexpr std::uint32_t kSecondsPerHour = 3600;
constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr std::uint32_t kHoursPerDay = 24;
constexpr std::uint32_t kMinutesPerHour = 60;
constexpr std::uint32_t kDaylightShift = kSecondsPerHour;

// The zone's values stay where the run-time library's time-zone setup left
// them; the setup itself is run once, so that they are filled in even before
// the first local-time conversion.
void EnsureTimeZoneSetup() {
    static const bool done = (_tzset(), true);
    static_cast<void>(done);
}

// Seconds west of universal time; an eastern zone wraps around, which the
// unsigned arithmetic below undoes.
std::uint32_t Bias() {
    EnsureTimeZoneSetup();
    return static_cast<std::uint32_t>(_timezone);
}

bool DaylightObserved() {
    EnsureTimeZoneSetup();
    return _daylight != 0;
}

std::uint32_t EpochDay() { return g_timeValueFirstDay.DayNumber(); }

// The universal time of a whole hour of standard time on a day.
TimeValue AtHour(const Date& day, std::uint32_t hour) {
    return TimeValue(((day.DayNumber() - EpochDay()) * kHoursPerDay + hour) * kSecondsPerHour + Bias());
}

Date SundayOnOrBefore(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    return Date(month, day, year).WeekdayOnOrBefore(Date::kSunday);
}

}  // namespace

TimeValue TimeValue::Now() {
    std::tm now;
    if (!ReadLocalClock(now)) {
        return TimeValue();
    }
    return FromLocal(Date(now), static_cast<std::uint32_t>(now.tm_hour),
                     static_cast<std::uint32_t>(now.tm_min), static_cast<std::uint32_t>(now.tm_sec));
}

TimeValue TimeValue::FromLocal(const Date& date, std::uint32_t hour, std::uint32_t minute,
                               std::uint32_t second) {
    if (!date.IsSet()) {
        return TimeValue();
    }
    // The same local time read as daylight-saving time and as standard time.
    // The bias is applied to every value, including one that comes to 0
    // before it: that is 1:00 on the first day, not a missing time.
    const std::uint32_t localHourEarlier =
        (((date.DayNumber() - EpochDay()) * kHoursPerDay + hour - 1) * kMinutesPerHour + minute) *
            kSecondsPerMinute +
        second;
    const TimeValue asDaylight(localHourEarlier + Bias());
    const TimeValue asStandard(asDaylight.seconds_ + kDaylightShift);
    if (!asStandard.IsDaylightSaving()) {
        // Standard time, including the repeated hour at the end of
        // daylight-saving time.
        return asStandard;
    }
    // Otherwise the local time either lies in daylight-saving time or in
    // the hour skipped at its start.
    return asDaylight.IsDaylightSaving() ? asDaylight : TimeValue();
}

TimeValue TimeValue::DaylightStart(std::uint32_t year) {
    if (year == 1974) {
        return AtHour(Date(1, 6, 1974), 2);
    }
    if (year == 1975) {
        return AtHour(Date(2, 23, 1975), 2);
    }
    return AtHour(SundayOnOrBefore(4, 8, year), 2);
}

TimeValue TimeValue::DaylightEnd(std::uint32_t year) { return AtHour(SundayOnOrBefore(10, 31, year), 1); }

std::uint32_t TimeValue::ToLocalSeconds() const {
    // Daylight saving is tested at the universal value itself, as FromLocal
    // tests it, which makes the two inverse.
    return seconds_ - Bias() + (IsDaylightSaving() ? kDaylightShift : 0);
}

std::uint32_t TimeValue::Hour() const { return ToLocalSeconds() % kSecondsPerDay / kSecondsPerHour; }

std::uint32_t TimeValue::Minute() const { return ToLocalSeconds() % kSecondsPerHour / kSecondsPerMinute; }

std::uint32_t TimeValue::Second() const { return seconds_ % kSecondsPerMinute; }

bool TimeValue::IsDaylightSaving() const {
    if (!DaylightObserved()) {
        return false;
    }
    const std::uint32_t year = Date::FromDayNumber(EpochDay() + seconds_ / kSecondsPerDay).Year();
    return DaylightStart(year).seconds_ <= seconds_ && seconds_ < DaylightEnd(year).seconds_;
}
