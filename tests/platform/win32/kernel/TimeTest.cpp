// Calendar time, file times and the date and time texts of the user's locale.
#include "OracleTools.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "clock.h"
#include "error.h"
#include "wintime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{

using testenv::ScopedEnv;

// 11644473600 seconds lie between 1601 and 1970; times 10000000 ticks a second that gives this
// number.
constexpr ULONGLONG kEpochTicks = 116444736000000000ull; // 1970-01-01 in 100-ns steps since 1601

FILETIME Ft(ULONGLONG v)
{
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}
ULONGLONG U64(const FILETIME& f)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

SYSTEMTIME St(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
{
    // The third field, the day of the week, is left at 0 whatever the date. The picture format
    // test still expects "Thursday" for 7 March 2024, so the name must come from the date itself.
    return SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
}

std::string Date(const SYSTEMTIME& st, const char* format = nullptr, DWORD flags = 0)
{
    char buf[100];
    int n = GetDateFormatA(LOCALE_USER_DEFAULT, flags, &st, format, buf, sizeof buf);
    // A return of 0 means failure and leaves nothing to read in the buffer; the marker text makes
    // such a failure visible in a comparison.
    return n > 0 ? std::string(buf) : "<failed>";
}

std::string Time(const SYSTEMTIME& st, DWORD flags, const char* format = nullptr)
{
    char buf[100];
    int n = GetTimeFormatA(LOCALE_USER_DEFAULT, flags, &st, format, buf, sizeof buf);
    return n > 0 ? std::string(buf) : "<failed>";
}

// Builds a locale of the system's locale sources into the sandbox; false when that is not possible.
bool BuildLocale(const std::string& dir, const char* name)
{
    // Cuts the charset off: "de_DE.UTF-8" gives the source "de_DE". A name without a dot stays
    // whole, as find then returns npos.
    std::string source = std::string(name).substr(0, std::string(name).find('.'));
    int status = -1;
    // Directory and name are joined without a separator, so dir has to end in a slash.
    testenv::RunCommand("localedef -i " + source + " -f UTF-8 '" + dir + name + "' >/dev/null 2>&1", &status);
    return status == 0 || status == 1; // 1: built with warnings
}

} // namespace

TEST(FileTime, SystemTimeConversionsAgreeWithTheCLibrary)
{
    // Spread over 1601 to 2400, both ways, with gmtime_r as the reference.
    for (long long seconds = -11644473600LL; seconds < 13569465600LL; seconds += 86400LL * 3653 + 3727)
    {
        // 1234567 ticks are 123.4567 ms, so the conversion must show 123 ms and lose 4567 ticks on
        // the way back. The loop's step of 3653 days and 3727 seconds shifts the weekday and the
        // time of day from one sample to the next.
        ULONGLONG ticks = static_cast<ULONGLONG>(seconds + 11644473600LL) * 10000000ull + 1234567;
        FILETIME ft = Ft(ticks);
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        time_t t = static_cast<time_t>(seconds);
        struct tm ref;
        ASSERT_TRUE(gmtime_r(&t, &ref));
        // struct tm counts years from 1900 and months from 0; its weekday starts at Sunday as 0,
        // like wDayOfWeek, and needs no correction.
        EXPECT_EQ(st.wYear, ref.tm_year + 1900);
        EXPECT_EQ(st.wMonth, ref.tm_mon + 1);
        EXPECT_EQ(st.wDay, ref.tm_mday);
        EXPECT_EQ(st.wDayOfWeek, ref.tm_wday);
        EXPECT_EQ(st.wHour, ref.tm_hour);
        EXPECT_EQ(st.wMinute, ref.tm_min);
        EXPECT_EQ(st.wSecond, ref.tm_sec);
        EXPECT_EQ(st.wMilliseconds, 123);
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        EXPECT_EQ(U64(back), ticks - 4567); // below a millisecond is dropped
    }
}

TEST(FileTime, EdgesOfTheRange)
{
    FILETIME zero = Ft(0);
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&zero, &st));
    EXPECT_EQ(st.wYear, 1601);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 1); // a Monday

    FILETIME epoch = Ft(kEpochTicks);
    ASSERT_TRUE(FileTimeToSystemTime(&epoch, &st));
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wDayOfWeek, 4); // a Thursday

    // A value with the top bit set is refused; the one just below it is the last that converts.
    FILETIME tooBig = Ft(0x8000000000000000ull);
    EXPECT_FALSE(FileTimeToSystemTime(&tooBig, &st));
    FILETIME largest = Ft(0x7FFFFFFFFFFFFFFFull);
    ASSERT_TRUE(FileTimeToSystemTime(&largest, &st));
    EXPECT_EQ(st.wYear, 30828);
}

TEST(FileTime, SystemTimeFieldsAreChecked)
{
    // Years divisible by 100 are leap years only when 400 divides them too, so 29 February fails
    // in 1900 but passes in 2000 below. 31 December 1600 is the day before file times begin, and
    // the last four cases are one past the highest hour, minute, second and millisecond.
    const SYSTEMTIME bad[] = {St(2001, 2, 29),          St(1900, 2, 29),
                              St(2024, 13, 1),          St(2024, 0, 1),
                              St(2024, 4, 31),          St(1600, 12, 31),
                              St(2024, 1, 1, 24),       St(2024, 1, 1, 0, 60),
                              St(2024, 1, 1, 0, 0, 60), St(2024, 1, 1, 0, 0, 0, 1000)};
    for (const SYSTEMTIME& s : bad)
    {
        FILETIME ft;
        // Cleared in each round, so an error left by the previous case cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&s, &ft)) << s.wYear << "-" << s.wMonth << "-" << s.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    FILETIME ft;
    SYSTEMTIME leap = St(2000, 2, 29, 23, 59, 59, 999);
    ASSERT_TRUE(SystemTimeToFileTime(&leap, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wMilliseconds, 999);
}

TEST(FileTime, LocalFileTimesUseTheOffsetOfTheirMoment)
{
    // A POSIX rule: five hours behind UTC, with summer time from the second Sunday in March to the
    // first Sunday in November, changing at 02:00 local time.
    ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    struct Case
    {
        SYSTEMTIME utc;
        int offsetHours;
    } cases[] = {{St(2024, 1, 15, 12), -5},
                 {St(2024, 7, 15, 12), -4},
                 {St(2024, 3, 10, 6, 59), -5},
                 {St(2024, 3, 10, 7, 0), -4}};
    // The last two cases are a minute apart around the change of 10 March 2024: 02:00 at five
    // hours behind is 07:00 UTC. The offset must therefore come from the time being converted and
    // not from the present one.
    for (const Case& c : cases)
    {
        FILETIME utc, local, back;
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        // Local time is behind UTC, so the unsigned difference wraps; the cast turns it back into
        // a negative number, -180000000000 ticks for five hours.
        EXPECT_EQ(static_cast<long long>(U64(local) - U64(utc)), c.offsetHours * 3600LL * 10000000LL)
            << c.utc.wMonth << "/" << c.utc.wDay << " " << c.utc.wHour;
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(U64(back), U64(utc));
    }
    // 1000 ticks are 0.1 ms after the start of 1601, so taking five hours off would go below zero.
    FILETIME nearZero = Ft(1000), out;
    EXPECT_FALSE(FileTimeToLocalFileTime(&nearZero, &out));
}

TEST(FileTime, NowAgreesWithTheCLibrary)
{
    // POSIX zones count hours west of UTC as positive, so -3 lies three hours east.
    ScopedEnv tz("TZ", "XYZ-3");
    FILETIME ft;
    time_t before = time(nullptr);
    GetSystemTimeAsFileTime(&ft);
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    time_t after = time(nullptr);
    long long seconds = static_cast<long long>((U64(ft) - kEpochTicks) / 10000000ull);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    // Three hours east of UTC (unless the test ran across an hour boundary).
    int diff = (local.wHour - utc.wHour + 24) % 24;
    // Adding 24 before the remainder covers a local time past midnight: 22 UTC and 1 local give (1
    // - 22 + 24) % 24 = 3.
    if (local.wMinute == utc.wMinute)
    {
        EXPECT_EQ(diff, 3);
    }
}

TEST(DateFormat, CLocale)
{
    // LC_ALL outranks LC_TIME and LANG, so the texts do not depend on the machine's own settings.
    ScopedEnv all("LC_ALL", "C");
    const SYSTEMTIME st = St(2024, 3, 7, 14, 5, 33);
    EXPECT_EQ(Date(st), "03/07/24"); // the C locale's %m/%d/%y
    EXPECT_EQ(Date(st, nullptr, DATE_SHORTDATE), "03/07/24");
    EXPECT_EQ(Time(st, 0), "14:05:33");
    EXPECT_EQ(Time(st, TIME_NOSECONDS), "14:05");
    EXPECT_EQ(Time(st, TIME_NOMINUTESORSECONDS), "14");
    EXPECT_EQ(Time(St(2024, 3, 7, 0, 0, 1), TIME_NOSECONDS), "00:00");
}

TEST(DateFormat, PictureFormats)
{
    ScopedEnv all("LC_ALL", "C");
    const SYSTEMTIME st = St(2024, 3, 7, 14, 5, 9);
    EXPECT_EQ(Date(st, "dd.MM.yyyy"), "07.03.2024");
    EXPECT_EQ(Date(st, "d/M/yy"), "7/3/24");
    EXPECT_EQ(Date(st, "dddd, MMMM d"), "Thursday, March 7");
    EXPECT_EQ(Date(st, "ddd MMM"), "Thu Mar");
    // Quoted text is copied as it stands, and two quotes inside it give one. Only the d outside
    // the quotes is replaced, by 7.
    EXPECT_EQ(Date(st, "'day' d 'o''clock'"), "day 7 o'clock");
    EXPECT_EQ(Time(st, 0, "hh:mm:ss tt"), "02:05:09 PM");
    EXPECT_EQ(Time(st, 0, "h:m t"), "2:5 P");
    // Dropping the seconds also drops the colon in front of them.
    EXPECT_EQ(Time(st, TIME_NOSECONDS, "H:mm:ss"), "14:05");
    // The flag overrides the 12-hour h and takes the marker away together with the space before
    // it.
    EXPECT_EQ(Time(st, TIME_FORCE24HOURFORMAT, "h:mm tt"), "14:05");
    // Hour 0 is written as 12 on the 12-hour clock.
    EXPECT_EQ(Time(St(2024, 1, 1, 0, 30), 0, "h:mm tt"), "12:30 AM");
    // A format with the DATE_SHORTDATE flag is refused.
    char buf[32];
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, "d", buf, sizeof buf), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(DateFormat, BufferSizesAndBadDates)
{
    ScopedEnv all("LC_ALL", "C");
    const SYSTEMTIME st = St(2024, 3, 7, 14, 5, 33);
    // With no buffer and size 0 the call only reports the size needed.
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, nullptr, 0), 9); // "03/07/24" + terminator
    char buf[9];
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, 9), 9);
    EXPECT_STREQ(buf, "03/07/24");
    SetLastError(0);
    // Eight bytes hold the text but not its terminator, which is enough to fail.
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, nullptr, 0), 6);

    SYSTEMTIME bad = St(2023, 2, 29);
    EXPECT_EQ(Date(bad), "<failed>");
    EXPECT_EQ(Time(St(2024, 1, 1, 25), 0), "<failed>");
    // Without a time: now, in the same form.
    char now[32];
    // The date is not known here, but each field has two digits, so the size is 9 on any day.
    EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, now, sizeof now), 9);
}

TEST(DateFormat, OtherLocales)
{
    const std::string dir = testenv::MakeScratchDir("locales");
    if (!BuildLocale(dir, "de_DE.UTF-8") || !BuildLocale(dir, "en_US.UTF-8"))
        ORACLE_UNAVAILABLE("localedef cannot build the test locales here");
    ScopedEnv path("LOCPATH", dir.c_str());
    // LC_ALL would override LC_TIME, by which the cases below choose their locale.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", "C");
    const SYSTEMTIME st = St(2024, 3, 7, 14, 5, 33);
    {
        ScopedEnv time("LC_TIME", "de_DE.UTF-8");
        EXPECT_EQ(Date(st), "07.03.2024");
        EXPECT_EQ(Time(st, TIME_NOSECONDS), "14:05");
        // C3 A4 is the UTF-8 form of the umlaut. The escape ends at the r, which is no hex digit.
        EXPECT_EQ(Date(st, "MMMM"), "M\xC3\xA4rz");
    }
    {
        ScopedEnv time("LC_TIME", "en_US.UTF-8");
        EXPECT_EQ(Date(st), "03/07/2024");
        EXPECT_EQ(Time(st, TIME_NOSECONDS), "02:05 PM");
        // Without its marker the time stays on the 12-hour clock; only the force flag in the next
        // check brings back 14.
        EXPECT_EQ(Time(st, TIME_NOTIMEMARKER | TIME_NOSECONDS), "02:05");
        EXPECT_EQ(Time(st, TIME_FORCE24HOURFORMAT), "14:05:33");
    }
    // An uninstalled locale falls back to the C locale.
    ScopedEnv time("LC_TIME", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(Date(st), "03/07/24");
    // The invariant locale ignores the user's.
    ScopedEnv de("LC_TIME", "de_DE.UTF-8");
    char buf[32];
    ASSERT_GT(GetDateFormatA(LOCALE_INVARIANT, 0, &st, nullptr, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "03/07/24");
}
