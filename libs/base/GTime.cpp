/*
 * Converts between 32-bit seconds and calendar fields in local time. File times become system
 * records and these go to the constructor with separate fields, where mktime applies the time
 * zone. In the other direction ToSystemTime uses localtime_r, and ToText formats its record.
 */
#include "GTime.h"

#include "wintime.h"

#include <ctime>

GTime::GTime(int year, int month, int day, int hour, int minute, int second, int daylight)
{
    std::tm t{};
    t.tm_sec = second;
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    // The C record counts months from 0 and years from 1900: March 2004 is stored as 2 and 104.
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_isdst = daylight;
    const std::time_t value = std::mktime(&t);
    if (value >= INT32_MIN && value <= INT32_MAX)
        m_time = static_cast<std::int32_t>(value);
}

GTime GTime::FromSystemTime(const SYSTEMTIME& time, int daylight)
{
    if (time.wYear < 1900)
        return GTime();
    return GTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, daylight);
}

GTime GTime::FromFileTime(const FILETIME& time, int daylight)
{
    FILETIME local;
    SYSTEMTIME record;
    // The shift to local time comes first because the constructor expects local fields.
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &record))
        return GTime();
    return FromSystemTime(record, daylight);
}

GTime GTime::Now()
{
    const std::time_t now = std::time(nullptr);
    return GTime(static_cast<std::int32_t>(now));
}

bool GTime::ToSystemTime(SYSTEMTIME& time) const
{
    const std::time_t value = m_time;
    std::tm t;
    if (!localtime_r(&value, &t))
        return false;
    time.wYear = static_cast<WORD>(t.tm_year + 1900);
    time.wMonth = static_cast<WORD>(t.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    time.wDay = static_cast<WORD>(t.tm_mday);
    time.wHour = static_cast<WORD>(t.tm_hour);
    time.wMinute = static_cast<WORD>(t.tm_min);
    time.wSecond = static_cast<WORD>(t.tm_sec);
    time.wMilliseconds = 0;
    return true;
}

GString GTime::ToText() const
{
    SYSTEMTIME record;
    if (!ToSystemTime(record))
        return GString();
    char date[40];
    char clock[20];
    // If either format call fails, its part stays empty and the other is still shown beside the
    // blank.
    if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &record, nullptr, date, sizeof date))
        date[0] = '\0';
    if (!GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &record, nullptr, clock, sizeof clock))
        clock[0] = '\0';
    GString text(date);
    text += ' ';
    text += clock;
    return text;
}
