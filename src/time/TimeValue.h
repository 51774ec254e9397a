#pragma once

#include <cstdint>

class Date;

// A point in time: seconds since 1 January 1901, 00:00 universal time; 0
// means no time. Local readings use the run-time library's time-zone bias
// and the library's own daylight-saving rule: when the zone observes
// daylight-saving time at all, it is in force from 2:00 standard time on the
// Sunday on or before 8 April (6 January in 1974, 23 February in 1975) up to
// 1:00 standard time on the Sunday on or before 31 October.
class TimeValue {
public:
    TimeValue() = default;
    explicit TimeValue(std::uint32_t seconds) : seconds_(seconds) {}

    // The current time, read from the local clock.
    static TimeValue Now();
    // The universal time of a local time on a date. The repeated hour at the
    // end of daylight-saving time is read as standard time; a local time in
    // the hour skipped at its start, and a date that is not set, give 0.
    static TimeValue FromLocal(const Date& date, std::uint32_t hour, std::uint32_t minute,
                               std::uint32_t second);
    static TimeValue DaylightStart(std::uint32_t year);
    static TimeValue DaylightEnd(std::uint32_t year);

    std::uint32_t Seconds() const { return seconds_; }
    bool IsSet() const { return seconds_ != 0; }

    // Seconds since 1 January 1901 on the local clock: the inverse of
    // FromLocal for every local time that exists.
    std::uint32_t ToLocalSeconds() const;
    std::uint32_t Hour() const;
    std::uint32_t Minute() const;
    std::uint32_t Second() const;
    bool IsDaylightSaving() const;

private:
    std::uint32_t seconds_ = 0;
};
