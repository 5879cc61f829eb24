/*
 * Converts between file times, calendar times and DOS dates, and formats dates and times as text.
 * The conversions meet in a 64-bit count of 100-ns ticks since 1601, which is split into a day
 * number and a time of day. Formatting turns either a Windows picture or the C library's own
 * locale format into one list of tokens, so that fields can be dropped or changed before the list
 * is rendered and copied out. Failures are reported through the return value and SetLastError.
 */
#include "wintime.h"

#include "error.h"

#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <time.h>
#include <vector>

namespace
{

constexpr std::int64_t kTicksPerSecond = 10000000; // 100-ns steps
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// The distance between the file-time epoch and the Unix epoch, for moving between the two day
// counts.
constexpr std::int64_t kDays1601To1970 = 134774;
// Tick counts are handled as signed 64-bit numbers, so a file time with its top bit set is refused
// before it is cast.
constexpr std::int64_t kMaxFileTime = INT64_MAX;

// Joins the two 32-bit halves. The high half is widened before the shift, since shifting a 32-bit
// value by 32 is undefined.
std::uint64_t ToU64(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromU64(std::uint64_t v)
{
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so that the leap day is the last day of a year. January and
    // February belong to the year before: 1970-01-01 is handled as month 10 (March is 0) of 1969.
    y -= m <= 2;
    // A 400-year era has 146097 days. Subtracting 399 first makes the division round down for
    // negative years, which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day within the March-based year; (153 * month + 2) / 5 gives the days before a month
    // without a table. March 1 gives 0 and January 1 gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the count from 0000-03-01 to 1970-01-01. For that date era is 4 and doe is 135080,
    // so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Reverses DaysFromCivil by the same eras and March-based years. Day 0 gives era 4, year 369 of
// the era and day 306 of that year, which is 1970-01-01.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count first, so that the division by 365 cannot run into
    // the next year on the last days of a cycle.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(unsigned y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, because it indexes the table directly.
unsigned DaysInMonth(unsigned y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidDate(const SYSTEMTIME& st)
{
    // The month is tested before the day, as DaysInMonth would read outside its table for month 0
    // or 13.
    return st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 && st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

bool ValidTime(const SYSTEMTIME& st)
{
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// 0 Sunday to 6 Saturday; 1970-01-01 was a Thursday.
WORD DayOfWeek(std::int64_t daysSince1970)
{
    // The remainder of a negative day is negative, so 7 is added before the final modulo. Day -1
    // gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    return static_cast<WORD>(((daysSince1970 % 7) + 7 + 4) % 7);
}

// Seconds east of UTC in force at the moment t (seconds since 1970, UTC).
std::int64_t LocalOffsetAt(std::int64_t t)
{
    tzset(); // localtime_r alone does not notice a changed TZ
    time_t tt = static_cast<time_t>(t);
    struct tm tmv;
    // A moment the C library cannot convert is treated as UTC.
    if (!localtime_r(&tt, &tmv))
        return 0;
    return tmv.tm_gmtoff;
}

// Floor division of file-time ticks into seconds since 1970.
std::int64_t UnixSeconds(std::int64_t ticks)
{
    std::int64_t rel = ticks - kDays1601To1970 * kTicksPerDay;
    // Division truncates towards zero, so a negative remainder needs one more step down: one tick
    // before 1970 is second -1, not 0.
    std::int64_t s = rel / kTicksPerSecond;
    if (rel % kTicksPerSecond < 0)
        --s;
    return s;
}

std::uint64_t NowTicks()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::uint64_t>((static_cast<std::int64_t>(ts.tv_sec) + kDays1601To1970 * 86400) *
                                          kTicksPerSecond +
                                      ts.tv_nsec / 100);
}

// Adds or removes the local offset for both directions of the public conversion. On failure the
// last error is set and *out keeps its value.
bool Shift(const FILETIME* in, FILETIME* out, bool toLocal)
{
    if (!in || !out || ToU64(*in) > static_cast<std::uint64_t>(kMaxFileTime))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::int64_t v = static_cast<std::int64_t>(ToU64(*in));
    const std::int64_t s = UnixSeconds(v);
    // The offset depends on the UTC moment, which is known only when converting to local time. In
    // the other direction the local time is first read as if it were UTC, and the guess is refined
    // twice. For local noon two hours east, the offset at 12:00 UTC leads to 10:00 UTC, and the
    // offset in force there is the one used.
    std::int64_t offset;
    if (toLocal)
        offset = LocalOffsetAt(s);
    else
        offset = LocalOffsetAt(s - LocalOffsetAt(s - LocalOffsetAt(s)));
    const std::int64_t delta = offset * kTicksPerSecond * (toLocal ? 1 : -1);
    // Tests the range before adding, because signed overflow is undefined. A result before 1601 is
    // refused as well: file time 0 cannot be moved west.
    if ((delta > 0 && v > kMaxFileTime - delta) || (delta < 0 && v < -delta))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *out = FromU64(static_cast<std::uint64_t>(v + delta));
    return true;
}

// The C library's time locale of the user, or the C locale.
class TimeLocale
{
  public:
    // LOCALE_INVARIANT asks for the C locale directly; other identifiers give the locale from the
    // environment, whichever language they name. The C locale is also the fallback when the
    // environment names a locale that is not installed. Callers check Valid() before using the
    // object.
    explicit TimeLocale(LCID lcid)
    {
        if ((lcid & 0xFFFF) != LOCALE_INVARIANT)
            m_locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (!m_locale)
            m_locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }
    ~TimeLocale()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    // The object owns its locale handle, and a copy would free it a second time.
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    bool Valid() const { return m_locale != static_cast<locale_t>(0); }
    // Returns a copy, since a later nl_langinfo_l call may overwrite the library's string.
    std::string Info(nl_item item) const { return nl_langinfo_l(item, m_locale); }

    std::string Format(const std::string& format, const struct tm& tmv) const
    {
        if (format.empty())
            return {};
        std::vector<char> buf(128);
        // strftime_l returns 0 both for a buffer too small and for an empty result, such as %p in
        // a locale without day markers. The number of tries is therefore limited: the buffer grows
        // fourfold from 128 bytes to 2 MiB, and then the result is taken as empty.
        for (int tries = 0; tries < 8; ++tries, buf.resize(buf.size() * 4))
        {
            size_t n = strftime_l(buf.data(), buf.size(), format.c_str(), &tmv, m_locale);
            if (n > 0)
                return std::string(buf.data(), n);
        }
        return {};
    }

  private:
    locale_t m_locale = static_cast<locale_t>(0);
};

// Expects a valid date. The weekday is computed from the date, so the caller's wDayOfWeek has no
// influence on the text.
struct tm ToTm(const SYSTEMTIME& st)
{
    // The empty braces zero the fields that are not set below, such as tm_gmtoff.
    struct tm tmv
    {
    };
    tmv.tm_year = st.wYear - 1900;
    tmv.tm_mon = st.wMonth - 1;
    tmv.tm_mday = st.wDay;
    tmv.tm_hour = st.wHour;
    tmv.tm_min = st.wMinute;
    tmv.tm_sec = st.wSecond;
    std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    tmv.tm_wday = DayOfWeek(days);
    tmv.tm_yday = static_cast<int>(days - DaysFromCivil(st.wYear, 1, 1));
    tmv.tm_isdst = -1;
    tmv.tm_zone = "";
    return tmv;
}

// The kinds of token that GetTimeFormatA needs to tell apart to drop or change them. Hour covers
// both the 12-hour and the 24-hour forms; Other is rendered but never dropped.
enum class Field
{
    Literal,
    Hour,
    Minute,
    Second,
    Marker,
    Zone,
    Other,
};

struct Token
{
    Field field;
    std::string text; // literal text, strftime conversion, or picture letters
};

// Splits a strftime format into literal runs and conversions, with the composite time
// conversions spelled out so that their parts can be dropped one by one.
void SplitStrftime(const std::string& format, const TimeLocale& loc, std::vector<Token>& out, int depth = 0)
{
    size_t i = 0;
    while (i < format.size())
    {
        // A lone % at the very end is taken as text too. The search for the next % starts one
        // character on, so the loop moves forward in this case as well.
        if (format[i] != '%' || i + 1 >= format.size())
        {
            size_t next = format.find('%', i + 1);
            std::string lit = format.substr(i, next == std::string::npos ? std::string::npos : next - i);
            // Joins neighbouring text, so that DropField removes a separator as a whole.
            if (!out.empty() && out.back().field == Field::Literal)
                out.back().text += lit;
            else
                out.push_back({Field::Literal, lit});
            i += lit.size();
            continue;
        }
        size_t j = i + 1;
        // Steps over flags, width and the E and O modifiers to reach the conversion letter. conv
        // keeps them, so "%-I" still reaches strftime_l with its flag.
        while (j < format.size() && std::strchr("_-0^#", format[j]))
            ++j;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            ++j;
        while (j < format.size() && (format[j] == 'E' || format[j] == 'O'))
            ++j;
        if (j >= format.size())
        {
            out.push_back({Field::Literal, format.substr(i)});
            break;
        }
        const char c = format[j];
        std::string conv = format.substr(i, j - i + 1);
        i = j + 1;
        // The depth limit ends the recursion if a locale's time format refers to itself. Beyond it
        // the conversion stays whole, as Field::Other.
        if (depth < 3 && (c == 'T' || c == 'R' || c == 'r' || c == 'X'))
        {
            std::string expanded = c == 'T'   ? "%H:%M:%S"
                                   : c == 'R' ? "%H:%M"
                                   : c == 'X' ? loc.Info(T_FMT)
                                              : "";
            if (c == 'r')
            {
                expanded = loc.Info(T_FMT_AMPM);
                if (expanded.empty())
                    expanded = "%I:%M:%S %p";
            }
            // The parts are appended to the same list, so %T becomes hour, ":", minute, ":" and
            // second.
            SplitStrftime(expanded, loc, out, depth + 1);
            continue;
        }
        Field field = std::strchr("HIkl", c) ? Field::Hour
                      : c == 'M'             ? Field::Minute
                      : c == 'S'             ? Field::Second
                      : c == 'p' || c == 'P' ? Field::Marker
                      : c == 'Z' || c == 'z' ? Field::Zone
                      : c == '%'             ? Field::Literal
                                             : Field::Other;
        // Stored as the finished character, because literal tokens are not passed to strftime_l
        // again.
        if (field == Field::Literal)
            out.push_back({Field::Literal, "%"});
        else
            out.push_back({field, conv});
    }
}

// Splits a Windows picture format: runs of one picture letter, quoted text, and other characters.
void SplitPicture(const std::string& format, const char* letters, std::vector<Token>& out)
{
    auto addLiteral = [&out](const std::string& s)
    {
        if (!out.empty() && out.back().field == Field::Literal)
            out.back().text += s;
        else
            out.push_back({Field::Literal, s});
    };
    size_t i = 0;
    while (i < format.size())
    {
        char c = format[i];
        // Quoted text loses its quotes, a doubled quote inside it stands for one, and a missing
        // end quote takes the rest of the format. "h 'o''clock'" gives an hour token and the text
        // " o'clock".
        if (c == '\'')
        {
            std::string lit;
            ++i;
            while (i < format.size())
            {
                if (format[i] == '\'')
                {
                    if (i + 1 < format.size() && format[i + 1] == '\'')
                    {
                        lit += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += format[i++];
            }
            addLiteral(lit);
            continue;
        }
        if (!std::strchr(letters, c))
        {
            addLiteral(std::string(1, c));
            ++i;
            continue;
        }
        // A run of one letter forms a single token, whose length later selects the form: "d" is 5,
        // "dd" is 05.
        size_t j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        Field field = c == 'h' || c == 'H' ? Field::Hour
                      : c == 'm'           ? Field::Minute
                      : c == 's'           ? Field::Second
                      : c == 't'           ? Field::Marker
                                           : Field::Other;
        out.push_back({field, format.substr(i, j - i)});
        i = j;
    }
}

// Drops every token of the field together with the separator before it (after it when the field
// comes first), so "%H:%M:%S" without seconds is "%H:%M".
void DropField(std::vector<Token>& tokens, Field field)
{
    // The index does not advance after an erase, since the next token has moved into the freed
    // place.
    for (size_t i = 0; i < tokens.size();)
    {
        if (tokens[i].field != field)
        {
            ++i;
            continue;
        }
        // Index 2 or more means that something stands before the separator. A literal at index 0
        // is leading text rather than a separator, so it stays and the one after the field goes
        // instead.
        if (i >= 2 && tokens[i - 1].field == Field::Literal)
        {
            tokens.erase(tokens.begin() + static_cast<long>(i) - 1,
                         tokens.begin() + static_cast<long>(i) + 1);
            // Two tokens went, starting one place before i, so the next unread token is now at i -
            // 1.
            --i;
        }
        else if (i + 1 < tokens.size() && tokens[i + 1].field == Field::Literal)
            tokens.erase(tokens.begin() + static_cast<long>(i), tokens.begin() + static_cast<long>(i) + 2);
        else
            tokens.erase(tokens.begin() + static_cast<long>(i));
    }
}

// width is a minimum: 7 with width 2 gives "07", while 12 with width 1 stays "12".
std::string Number(int value, size_t width)
{
    std::string s = std::to_string(value);
    while (s.size() < width)
        s.insert(s.begin(), '0');
    return s;
}

std::string RenderPicture(const Token& t, const SYSTEMTIME& st, const struct tm& tmv, const TimeLocale& loc)
{
    const size_t n = t.text.size();
    // Midnight and noon are both 12 on a 12-hour clock, and 13 becomes 1.
    const int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    // SplitPicture makes field tokens from runs of at least one letter, so there is a first
    // character to read.
    switch (t.text[0])
    {
    case 'd':
        if (n <= 2)
            return Number(st.wDay, n);
        // The name constants are consecutive and start with Sunday, as tm_wday does. Three letters
        // give the short name, four or more the full one.
        return loc.Info(n == 3 ? ABDAY_1 + tmv.tm_wday : DAY_1 + tmv.tm_wday);
    case 'M':
        if (n <= 2)
            return Number(st.wMonth, n);
        return loc.Info(n == 3 ? ABMON_1 + tmv.tm_mon : MON_1 + tmv.tm_mon);
    case 'y':
        // For 2005, "y" gives 5, "yy" gives 05 and anything longer gives 2005.
        if (n <= 2)
            return Number(st.wYear % 100, n);
        return Number(st.wYear, 4);
    // The era letters are accepted but produce no text.
    case 'g':
        return {};
    case 'h':
        return Number(hour12, n >= 2 ? 2 : 1);
    case 'H':
        return Number(st.wHour, n >= 2 ? 2 : 1);
    case 'm':
        return Number(st.wMinute, n >= 2 ? 2 : 1);
    case 's':
        return Number(st.wSecond, n >= 2 ? 2 : 1);
    case 't':
    {
        std::string marker = loc.Info(st.wHour < 12 ? AM_STR : PM_STR);
        return n == 1 ? marker.substr(0, 1) : marker;
    }
    default:
        return t.text;
    }
}

std::string Render(const std::vector<Token>& tokens, bool picture, const SYSTEMTIME& st,
                   const TimeLocale& loc)
{
    const struct tm tmv = ToTm(st);
    std::string out;
    for (const Token& t : tokens)
    {
        if (t.field == Field::Literal)
            out += t.text;
        else if (picture)
            out += RenderPicture(t, st, tmv, loc);
        else
            out += loc.Format(t.text, tmv);
    }
    // Empty or space-padded fields can leave blanks at the ends, so these are trimmed: "yyyy g"
    // gives "2005" without the space. Blanks inside the text stay.
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

int Deliver(const std::string& text, LPSTR buffer, int size)
{
    // The returned count includes the terminator, so a text of 5 bytes reports 6, for a size query
    // as well as for a copy.
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0)
        return needed;
    // The buffer is left unwritten when the text does not fit. For a size above 0 the callers have
    // already refused a null buffer.
    if (size < needed)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return needed;
}

} // namespace

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    if (lpSystemTimeAsFileTime)
        *lpSystemTimeAsFileTime = FromU64(NowTicks());
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    FILETIME ft = FromU64(NowTicks());
    if (lpSystemTime)
        FileTimeToSystemTime(&ft, lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    // Shifts the current UTC time by the offset in force now, so daylight saving is already
    // included when the fields are split.
    FILETIME utc = FromU64(NowTicks()), local;
    if (lpSystemTime && FileTimeToLocalFileTime(&utc, &local))
        FileTimeToSystemTime(&local, lpSystemTime);
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    return Shift(lpFileTime, lpLocalFileTime, true);
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    return Shift(lpLocalFileTime, lpFileTime, false);
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !lpSystemTime || ToU64(*lpFileTime) > static_cast<std::uint64_t>(kMaxFileTime))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::int64_t v = static_cast<std::int64_t>(ToU64(*lpFileTime));
    // v is not negative here, so truncation is the same as rounding down. Tick 0 gives day
    // -134774, which is Monday, 1601-01-01.
    const std::int64_t days = v / kTicksPerDay - kDays1601To1970;
    std::int64_t rest = v % kTicksPerDay;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    lpSystemTime->wYear = static_cast<WORD>(y);
    lpSystemTime->wMonth = static_cast<WORD>(m);
    lpSystemTime->wDay = static_cast<WORD>(d);
    lpSystemTime->wDayOfWeek = DayOfWeek(days);
    lpSystemTime->wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    lpSystemTime->wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond));
    rest %= 60 * kTicksPerSecond;
    lpSystemTime->wSecond = static_cast<WORD>(rest / kTicksPerSecond);
    // The remainder is taken before the division: 10,000 ticks make a millisecond, and finer
    // digits are cut off, not rounded.
    lpSystemTime->wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / 10000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    // The null tests come first because the later ones read the structure. Year 1601 is where file
    // times begin, and the upper limit keeps the tick count within 64 signed bits. wDayOfWeek is
    // ignored.
    if (!lpSystemTime || !lpFileTime || lpSystemTime->wYear < 1601 || lpSystemTime->wYear > 30827 ||
        !ValidDate(*lpSystemTime) || !ValidTime(*lpSystemTime))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& st = *lpSystemTime;
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
    const std::int64_t seconds = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    *lpFileTime = FromU64(static_cast<std::uint64_t>(seconds * kTicksPerSecond + st.wMilliseconds * 10000));
    return TRUE;
}

int GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                   int cchDate)
{
    // A size of 0 is a length query and may come with a null buffer.
    if (cchDate < 0 || (cchDate > 0 && !lpDateStr))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The long date form is not offered, and DATE_SHORTDATE selects the locale's own format, so it
    // cannot be combined with a picture.
    if ((dwFlags & DATE_LONGDATE) || (lpFormat && (dwFlags & DATE_SHORTDATE)))
    {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME st;
    if (lpDate)
        st = *lpDate;
    else
        GetLocalTime(&st);
    if (st.wYear < 1601 || !ValidDate(st))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    TimeLocale loc(Locale);
    if (!loc.Valid())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Without a picture the locale's D_FMT is split instead. The same choice must be passed to
    // Render, because the two kinds of token text are rendered differently.
    std::vector<Token> tokens;
    if (lpFormat)
        SplitPicture(lpFormat, "dMyg", tokens);
    else
        SplitStrftime(loc.Info(D_FMT), loc, tokens);
    return Deliver(Render(tokens, lpFormat != nullptr, st, loc), lpDateStr, cchDate);
}

int GetTimeFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr,
                   int cchTime)
{
    if (cchTime < 0 || (cchTime > 0 && !lpTimeStr))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME st;
    if (lpTime)
        st = *lpTime;
    else
        GetLocalTime(&st);
    // Only the time is checked, so a caller may leave the date fields unset.
    if (!ValidTime(st))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only the time fields count; a fixed valid date keeps strftime well-defined.
    st.wYear = 2000;
    st.wMonth = 1;
    st.wDay = 1;
    TimeLocale loc(Locale);
    if (!loc.Valid())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<Token> tokens;
    if (lpFormat)
        SplitPicture(lpFormat, "hHmst", tokens);
    else
        SplitStrftime(loc.Info(T_FMT), loc, tokens);
    // Leaving out the minutes implies leaving out the seconds. A picture "h:mm:ss tt" with
    // TIME_NOMINUTESORSECONDS keeps the hour and the marker.
    if (dwFlags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))
        DropField(tokens, Field::Second);
    if (dwFlags & TIME_NOMINUTESORSECONDS)
        DropField(tokens, Field::Minute);
    // A 24-hour time loses its AM/PM marker even when TIME_NOTIMEMARKER is not given.
    if (dwFlags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT))
        DropField(tokens, Field::Marker);
    // Changes only the letter that selects the clock, so run length, flags and padding survive:
    // "hh" becomes "HH", "%-I" becomes "%-H", and the space-padded %l becomes %k. At 15:05 the
    // picture "hh:mm tt" thus gives "15:05".
    if (dwFlags & TIME_FORCE24HOURFORMAT)
        for (Token& t : tokens)
            if (t.field == Field::Hour)
            {
                if (lpFormat)
                    for (char& c : t.text)
                        c = 'H';
                else if (t.text.back() == 'I')
                    t.text.back() = 'H';
                else if (t.text.back() == 'l')
                    t.text.back() = 'k';
            }
    return Deliver(Render(tokens, lpFormat != nullptr, st, loc), lpTimeStr, cchTime);
}

BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime)
{
    if (!lpFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SYSTEMTIME st{};
    // The date word holds 7 bits of years since 1980, 4 bits of month and 5 of day: 0x2A21 is 21,
    // 1 and 1, so 2001-01-01.
    st.wYear = static_cast<WORD>(1980 + (wFatDate >> 9));
    st.wMonth = static_cast<WORD>((wFatDate >> 5) & 0x0F);
    st.wDay = static_cast<WORD>(wFatDate & 0x1F);
    st.wHour = static_cast<WORD>(wFatTime >> 11);
    st.wMinute = static_cast<WORD>((wFatTime >> 5) & 0x3F);
    // Seconds are stored in steps of two, so a stored 29 means 58.
    st.wSecond = static_cast<WORD>((wFatTime & 0x1F) * 2);
    // Leaves the range checks to the conversion. A date word of 0 has month 0 and fails there with
    // ERROR_INVALID_PARAMETER, as does a stored second of 30, which becomes 60. No time zone is
    // applied.
    return SystemTimeToFileTime(&st, lpFileTime);
}
