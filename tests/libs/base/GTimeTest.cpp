// GTime: calendar seconds, local-time conversions and the text form.
#include "GTime.h"

#include "OracleTools.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace
{

using testenv::ScopedEnv;

// The weekday is fixed at 3 and the milliseconds at 456 whatever the date, so these two fields are
// usually wrong or extra. 1 January 1970 was a Thursday, weekday 4, and must still convert to
// exactly 0, so a conversion may rely on neither field.
SYSTEMTIME St(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0)
{
    return SYSTEMTIME{y, mo, 3, d, h, mi, s, 456};
}

// Takes the record as UTC, since SystemTimeToFileTime applies no zone. A failed conversion is
// reported but does not end the test.
FILETIME FileTimeOf(const SYSTEMTIME& utc)
{
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&utc, &ft));
    return ft;
}

} // namespace

TEST(GTime, DefaultIsNoTime)
{
    EXPECT_EQ(GTime().GetValue(), 0);
}

TEST(GTime, FromSystemTimeInAUtcZone)
{
    ScopedEnv tz("TZ", "UTC0");
    EXPECT_EQ(GTime::FromSystemTime(St(1970, 1, 1), -1).GetValue(), 0);
    // The last second before 1900 gives 0, the same value as no time.
    EXPECT_EQ(GTime::FromSystemTime(St(1899, 12, 31, 23, 59, 59), -1).GetValue(), 0);
    EXPECT_EQ(GTime::FromSystemTime(St(1899, 6, 1), 0).GetValue(), 0);
    // 2000-01-01: 10957 days after 1970.
    EXPECT_EQ(GTime::FromSystemTime(St(2000, 1, 1, 0, 0, 1), 0).GetValue(), 10957 * 86400 + 1);
    // Before 1970 the value is negative; 1 January 1900 lies outside 32 bits and gives 0.
    EXPECT_EQ(GTime::FromSystemTime(St(1969, 12, 31, 23, 59, 0), 0).GetValue(), -60);
    // This day is 25567 days before 1970, or -2208988800 seconds, below the 32-bit minimum of
    // -2147483648.
    EXPECT_EQ(GTime::FromSystemTime(St(1900, 1, 1), 0).GetValue(), 0);
}

TEST(GTime, EpochInAnotherZoneIsTheLocalOffset)
{
    ScopedEnv tz("TZ", "XYZ-3"); // three hours east of UTC
    // In a POSIX zone string the offset is what must be added to local time to reach UTC, so -3
    // means local midnight is 21:00 UTC on the day before, 10800 seconds under zero.
    EXPECT_EQ(GTime::FromSystemTime(St(1970, 1, 1), -1).GetValue(), -3 * 3600);
    EXPECT_EQ(GTime(1970, 1, 1, 3, 0, 0, 0).GetValue(), 0);
}

TEST(GTime, DaylightFlagReachesTheConversion)
{
    ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    const int july12utc = GTime::FromSystemTime(St(2024, 7, 1, 12), -1).GetValue();
    {
        // The inner zone holds only for this block. The checks after it need the daylight rule in
        // force again.
        ScopedEnv utc("TZ", "UTC0");
        EXPECT_EQ(GTime(2024, 7, 1, 16, 0, 0, 0).GetValue(), july12utc); // 12:00 EDT is 16:00 UTC
    }
    EXPECT_EQ(GTime(2024, 7, 1, 12, 0, 0, 1).GetValue(), july12utc);
    // Claimed standard time: 12:00 EST, an hour later.
    EXPECT_EQ(GTime(2024, 7, 1, 12, 0, 0, 0).GetValue(), july12utc + 3600);
}

TEST(GTime, FromFileTimeGivesTheSameMomentAllYear)
{
    ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    // One date falls in standard time and one in daylight time, so a conversion with a single
    // offset for the whole year would be an hour off for one of them.
    for (const SYSTEMTIME& utc : {St(2024, 1, 15, 12, 30, 5), St(2024, 7, 15, 12, 30, 5)})
    {
        ScopedEnv zone("TZ", "UTC0");
        const int expected = GTime::FromSystemTime(utc, 0).GetValue();
        // Stacked on top of the UTC setting, because the expected value needs UTC and the call
        // under test needs the zone with daylight time.
        ScopedEnv back("TZ", "EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(GTime::FromFileTime(FileTimeOf(utc), -1).GetValue(), expected) << utc.wMonth;
    }
    // The top bit of the high half makes the 64-bit count negative when read as signed, which
    // FileTimeToSystemTime rejects.
    FILETIME bad{0, 0x80000000u};
    EXPECT_EQ(GTime::FromFileTime(bad, -1).GetValue(), 0);
    FILETIME before1900 = FileTimeOf(St(1850, 1, 1));
    EXPECT_EQ(GTime::FromFileTime(before1900, -1).GetValue(), 0);
}

TEST(GTime, ToSystemTimeIsTheLocalRecord)
{
    ScopedEnv tz("TZ", "XYZ-3");
    for (std::int32_t value : {0, 86400 * 365, -86400 * 400, 2000000000})
    {
        SYSTEMTIME st{};
        ASSERT_TRUE(GTime(value).ToSystemTime(st));
        time_t t = value;
        struct tm ref;
        ASSERT_TRUE(localtime_r(&t, &ref));
        EXPECT_EQ(st.wYear, ref.tm_year + 1900);
        EXPECT_EQ(st.wMonth, ref.tm_mon + 1);
        EXPECT_EQ(st.wDay, ref.tm_mday);
        EXPECT_EQ(st.wDayOfWeek, ref.tm_wday);
        EXPECT_EQ(st.wHour, ref.tm_hour);
        EXPECT_EQ(st.wMinute, ref.tm_min);
        EXPECT_EQ(st.wSecond, ref.tm_sec);
        EXPECT_EQ(st.wMilliseconds, 0);
        // The zone has no daylight rule, so a local record names exactly one moment and the way
        // back is unambiguous.
        EXPECT_EQ(GTime::FromSystemTime(st, -1).GetValue(), value);
    }
}

TEST(GTime, NowFollowsTheCalendarSeconds)
{
    // Start just after a second boundary, so one second later is the next second.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto intoSecond = now - std::chrono::duration_cast<std::chrono::seconds>(now);
    // At 300 ms into a second this sleeps 1000 - 300 + 20 = 720 ms and wakes 20 ms into the next
    // one. The later one-second sleep then has about 980 ms to spare before it would cross a
    // second boundary too many.
    std::this_thread::sleep_for(std::chrono::seconds(1) - intoSecond + std::chrono::milliseconds(20));
    const GTime first = GTime::Now();
    EXPECT_NEAR(first.GetValue(), static_cast<double>(std::time(nullptr)), 1.0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(GTime::Now().GetValue() - first.GetValue(), 1);
}

TEST(GTime, ToTextIsShortDateBlankAndTimeWithoutSeconds)
{
    ScopedEnv tz("TZ", "UTC0");
    ScopedEnv all("LC_ALL", "C");
    const GTime t(2024, 3, 7, 14, 5, 33, 0);
    EXPECT_EQ(t.ToText(), "03/07/24 14:05");
    // Seconds are cut off, not rounded: 59 seconds past midnight still reads 00:00.
    EXPECT_EQ(GTime(2001, 12, 31, 0, 0, 59, 0).ToText(), "12/31/01 00:00");
}

TEST(GTime, ToTextInAnotherLocale)
{
    const std::string dir = testenv::MakeScratchDir("locales");
    int status = -1;
    testenv::RunCommand("localedef -i de_DE -f UTF-8 '" + dir + "de_DE.UTF-8' >/dev/null 2>&1", &status);
    // localedef exits with 1 when it gave warnings but still wrote the locale, so that counts as
    // success. The initial -1 counts as failure.
    if (status != 0 && status != 1)
        ORACLE_UNAVAILABLE("localedef cannot build de_DE here");
    ScopedEnv tz("TZ", "UTC0");
    ScopedEnv path("LOCPATH", dir.c_str());
    // LC_ALL outranks LC_TIME, so it must be out of the way for the German setting to take effect.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv time("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(GTime(2024, 3, 7, 14, 5, 33, 0).ToText(), "07.03.2024 14:05");
}
