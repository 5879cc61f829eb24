// The program's date-and-time value: seconds since 1 January 1970 00:00 UTC as the C run time
// counts them, in 32 bits; 0 means no time.
#pragma once
#include "GString.h"

#include "wintypes.h"

#include <cstdint>

class GTime
{
  public:
    GTime() = default;
    explicit GTime(std::int32_t seconds) : m_time(seconds) {}
    // A local time; the daylight flag is positive for daylight saving time, 0 for standard time
    // and negative to let the run time decide. A time outside the 32-bit range gives 0.
    GTime(int year, int month, int day, int hour, int minute, int second, int daylight);

    // 0 for a record before the year 1900; the day of week and the milliseconds are ignored.
    static GTime FromSystemTime(const SYSTEMTIME& time, int daylight);
    // A file time (UTC) as local time; 0 when a conversion fails.
    static GTime FromFileTime(const FILETIME& time, int daylight);
    static GTime Now();

    std::int32_t GetValue() const { return m_time; }
    bool operator==(const GTime& other) const { return m_time == other.m_time; }
    bool operator!=(const GTime& other) const { return m_time != other.m_time; }
    bool operator<(const GTime& other) const { return m_time < other.m_time; }

    // The local time as a record; false when the run time cannot convert the value.
    bool ToSystemTime(SYSTEMTIME& time) const;
    // The user's short date, one blank, the time without seconds; empty when the value cannot be
    // converted.
    GString ToText() const;

  private:
    std::int32_t m_time = 0;
};
