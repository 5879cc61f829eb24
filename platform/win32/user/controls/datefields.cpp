/*
 * Turns a Windows date or time picture such as M/d/yyyy into a list of fields, writes each field's
 * text from a SYSTEMTIME, and changes one field at a time. DefaultDatePicture chooses a picture
 * from the style bits, ParseDatePicture cuts it into DateField entries, and FieldText renders them
 * one by one. StepField and SetFieldValue edit the caller's SYSTEMTIME in place, then bring
 * wDayOfWeek back in line with the date. Nothing is kept between calls, so the picture and the
 * moment always come from the caller.
 */
#include "controls/datefields.h"

#include "wintime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

namespace win32::controls
{

namespace
{

// Gregorian rule: 2000 is a leap year through the 400 test, while 1900 fails on the 100 test.
bool Leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A null picture asks for the user locale's own default format, which PictureOf relies on. A
// failed call returns 0 and comes out as an empty string, so callers test for empty rather than
// for an error.
std::string Picture(const char* picture, const SYSTEMTIME& st, bool time)
{
    char buffer[128] = {};
    const int n = time ? GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, picture, buffer, sizeof buffer)
                       : GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, picture, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer) : std::string();
}

// The runs of digits and of other characters of a text.
std::vector<std::string> Runs(const std::string& s)
{
    // "11/22/2033" gives five runs: 11, /, 22, /, 2033. Digit and other runs strictly alternate,
    // and a run gets its first character as soon as it is added, so looking at its [0] is valid.
    std::vector<std::string> runs;
    for (char c : s)
    {
        // The cast matters because isdigit is undefined for negative values, which bytes above 127
        // have where char is signed.
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (runs.empty() || (std::isdigit(static_cast<unsigned char>(runs.back()[0])) != 0) != digit)
            runs.emplace_back();
        runs.back() += c;
    }
    return runs;
}

// Wraps text as a picture literal and doubles inner quotes, which ParseDatePicture undoes. Empty
// text gives two quotes, which parse to no field.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The picture that writes the known moment as the locale wrote it; empty when a run is not one
// of its numbers.
std::string PictureOf(bool time)
{
    // The locale's format is found by formatting two samples and reading the numbers back. In a,
    // the year, month and day (or hour, minute and second) all differ, so a number tells which
    // field it is. In b, the values that vary have one digit, so a leading zero there shows that
    // the field is padded.
    SYSTEMTIME a{};
    SYSTEMTIME b{};
    if (time)
    {
        a.wYear = b.wYear = 2033;
        a.wMonth = b.wMonth = 11;
        a.wDay = b.wDay = 22;
        a.wHour = 13;
        a.wMinute = 45;
        a.wSecond = 56;
        b.wHour = 3;
        b.wMinute = 4;
        b.wSecond = 5;
    }
    else
    {
        a.wYear = b.wYear = 2033;
        a.wMonth = 11;
        a.wDay = 22;
        b.wMonth = 1;
        b.wDay = 2;
    }
    const std::vector<std::string> ra = Runs(Picture(nullptr, a, time));
    const std::vector<std::string> rb = Runs(Picture(nullptr, b, time));
    // The runs are matched by index, so both samples must split into the same number of runs;
    // otherwise the caller falls back to a fixed picture.
    if (ra.empty() || ra.size() != rb.size())
        return {};
    std::string out;
    for (size_t i = 0; i < ra.size(); ++i)
    {
        const std::string& r = ra[i];
        if (!std::isdigit(static_cast<unsigned char>(r[0])))
        {
            std::string lower;
            for (char c : r)
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Sample a is at 13:45:56, so an English marker reads PM. The run " PM" becomes '
            // 'tt'', keeping the space as a literal around the marker field.
            if (time && (lower.find("pm") != std::string::npos))
            {
                const size_t at = lower.find("pm");
                out += Quote(r.substr(0, at)) + "tt" + Quote(r.substr(at + 2));
            }
            else
                out += Quote(r);
            continue;
        }
        // For the month, sample b reads 1 or 01: "1" yields M and "01" yields MM.
        const bool padded = rb[i].size() == 2 && rb[i][0] == '0';
        if (r == "2033")
            out += "yyyy";
        else if (r == "33")
            out += "yy";
        else if (!time && r == "22")
            out += padded ? "dd" : "d";
        else if (!time && r == "11")
            out += padded ? "MM" : "M";
        else if (time && r == "13")
            out += padded ? "HH" : "H";
        else if (time && (r == "1" || r == "01"))
            out += padded ? "hh" : "h";
        else if (time && r == "45")
            out += "mm";
        else if (time && r == "56")
            out += "ss";
        else
            return {};
    }
    return out;
}

} // namespace

// Cuts a picture into fields, one for each run of the same letter. M/d/yyyy gives Month width 1,
// literal /, Day width 1, literal /, Year width 4.
std::vector<DateField> ParseDatePicture(std::string_view p)
{
    std::vector<DateField> fields;
    // Adjacent literal pieces are joined into one field, and empty text adds none, so two literal
    // fields never stand side by side.
    auto literal = [&](const std::string& text)
    {
        if (text.empty())
            return;
        if (!fields.empty() && fields.back().kind == DateFieldKind::Literal)
            fields.back().literal += text;
        else
            fields.push_back({DateFieldKind::Literal, 0, text});
    };
    for (size_t i = 0; i < p.size();)
    {
        const char c = p[i];
        if (c == '\'')
        {
            std::string text;
            size_t j = i + 1;
            for (; j < p.size(); ++j)
            {
                if (p[j] == '\'')
                {
                    // A doubled quote inside a quoted part stands for one quote character and does
                    // not end the part.
                    if (j + 1 < p.size() && p[j + 1] == '\'')
                    {
                        text += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += p[j];
            }
            literal(text);
            // Steps past the closing quote. With no closing quote, j is already p.size(), the rest
            // of the picture has become literal text, and the loop ends.
            i = j + 1;
            continue;
        }
        size_t n = 1;
        while (i + n < p.size() && p[i + n] == c)
            ++n;
        const int w = static_cast<int>(std::min<size_t>(n, 4));
        DateField f;
        f.width = w;
        switch (c)
        {
        case 'd':
            f.kind = w >= 3 ? DateFieldKind::DayName : DateFieldKind::Day;
            break;
        case 'M':
            f.kind = w >= 3 ? DateFieldKind::MonthName : DateFieldKind::Month;
            break;
        case 'y':
            f.kind = DateFieldKind::Year;
            // A year is either two or four digits wide: y and yy give 2, yyy and longer give 4.
            f.width = w >= 3 ? 4 : 2;
            break;
        case 'h':
            f.kind = DateFieldKind::Hour12;
            break;
        case 'H':
            f.kind = DateFieldKind::Hour24;
            break;
        case 'm':
            f.kind = DateFieldKind::Minute;
            break;
        case 's':
            f.kind = DateFieldKind::Second;
            break;
        case 't':
            f.kind = DateFieldKind::AmPm;
            break;
        default:
            literal(std::string(p.substr(i, n)));
            i += n;
            continue;
        }
        // Numbers and the AM/PM marker are capped at width 2, so hhhh counts as hh, while names
        // keep 3 or 4 to tell the short form from the full one.
        f.width =
            std::min(f.width, f.kind == DateFieldKind::Year                                              ? 4
                              : (f.kind == DateFieldKind::DayName || f.kind == DateFieldKind::MonthName) ? 4
                                                                                                         : 2);
        fields.push_back(f);
        i += n;
    }
    return fields;
}

std::string DefaultDatePicture(DWORD style)
{
    // The time style is tested first, and on both of its bits, since one of them (0x0008) is also
    // part of the century style.
    if ((style & 0x0009) == 0x0009) // DTS_TIMEFORMAT
    {
        const std::string p = PictureOf(true);
        return p.empty() ? "HH:mm:ss" : p;
    }
    // Both bits are masked so that the century style, which has this bit set too, is not taken for
    // the long format.
    if ((style & 0x000C) == 0x0004) // DTS_LONGDATEFORMAT
        return "dddd, MMMM dd, yyyy";
    std::string p = PictureOf(false);
    if (p.empty())
        p = "M/d/yyyy";
    if ((style & 0x000C) == 0x000C) // DTS_SHORTDATECENTURYFORMAT
    {
        // Widens a two-digit year, so M/d/yy becomes M/d/yyyy; a picture that already has yyyy
        // stays as it is.
        const size_t yy = p.find("yy");
        if (yy != std::string::npos && p.compare(yy, 4, "yyyy") != 0)
            p.replace(yy, 2, "yyyy");
    }
    return p;
}

// The weekday follows from the date, so it is shown but cannot be edited. MonthName and AmPm are
// editable although FieldDigits gives them 0, as they take no typed number.
bool IsEditable(DateFieldKind kind)
{
    return kind != DateFieldKind::Literal && kind != DateFieldKind::DayName;
}

std::string FieldText(const DateField& f, const SYSTEMTIME& st)
{
    char buffer[16] = {};
    auto number = [&](int value, int width)
    {
        if (width >= 2)
            std::snprintf(buffer, sizeof buffer, "%0*d", std::min(width, 9), value);
        else
            std::snprintf(buffer, sizeof buffer, "%d", value);
        return std::string(buffer);
    };
    switch (f.kind)
    {
    case DateFieldKind::Literal:
        return f.literal;
    case DateFieldKind::Day:
        return number(st.wDay, f.width);
    case DateFieldKind::Month:
        return number(st.wMonth, f.width);
    case DateFieldKind::Year:
        return f.width == 4 ? number(st.wYear, 4) : number(st.wYear % 100, 2);
    case DateFieldKind::DayName:
        return Picture(f.width >= 4 ? "dddd" : "ddd", st, false);
    case DateFieldKind::MonthName:
        return Picture(f.width >= 4 ? "MMMM" : "MMM", st, false);
    case DateFieldKind::Hour12:
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        return number(st.wHour % 12 == 0 ? 12 : st.wHour % 12, f.width);
    case DateFieldKind::Hour24:
        return number(st.wHour, f.width);
    case DateFieldKind::Minute:
        return number(st.wMinute, f.width);
    case DateFieldKind::Second:
        return number(st.wSecond, f.width);
    case DateFieldKind::AmPm:
    {
        // Locales without an AM/PM marker return empty text here, so the English letters stand in
        // and the field stays visible.
        std::string t = Picture(f.width >= 2 ? "tt" : "t", st, true);
        if (t.empty())
            t = st.wHour < 12 ? (f.width >= 2 ? "AM" : "A") : (f.width >= 2 ? "PM" : "P");
        return t;
    }
    }
    return {};
}

// Moves one field by delta without carrying into its neighbours: minute 59 plus 1 becomes 0 and
// the hour stays. The year is the exception to wrapping and stops at 1601 and 9999.
void StepField(DateFieldKind kind, SYSTEMTIME& st, int delta)
{
    auto wrap = [](int value, int low, int high)
    {
        const int span = high - low + 1;
        // The second addition of span handles the negative remainder C++ gives: month 1 minus 1 is
        // 0, (0 - 1) % 12 is -1, plus 12 is 11, and so month 12.
        return low + (((value - low) % span) + span) % span;
    };
    switch (kind)
    {
    case DateFieldKind::Day:
        st.wDay = static_cast<WORD>(wrap(st.wDay + delta, 1, DaysInMonth(st.wYear, st.wMonth)));
        break;
    case DateFieldKind::Month:
    case DateFieldKind::MonthName:
        st.wMonth = static_cast<WORD>(wrap(st.wMonth + delta, 1, 12));
        break;
    case DateFieldKind::Year:
        st.wYear = static_cast<WORD>(std::clamp(st.wYear + delta, 1601, 9999));
        break;
    case DateFieldKind::Hour12:
    case DateFieldKind::Hour24:
        st.wHour = static_cast<WORD>(wrap(st.wHour + delta, 0, 23));
        break;
    case DateFieldKind::Minute:
        st.wMinute = static_cast<WORD>(wrap(st.wMinute + delta, 0, 59));
        break;
    case DateFieldKind::Second:
        st.wSecond = static_cast<WORD>(wrap(st.wSecond + delta, 0, 59));
        break;
    case DateFieldKind::AmPm:
        // Two half-day flips cancel out, so only an odd delta changes the hour.
        if (delta % 2 != 0)
            st.wHour = static_cast<WORD>((st.wHour + 12) % 24);
        break;
    default:
        return;
    }
    // A new month or year can be shorter, so January 31 stepped to February becomes the 28th or
    // 29th. The weekday comes after this, as it depends on the final day.
    st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysInMonth(st.wYear, st.wMonth)));
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
}

int FieldDigits(DateFieldKind kind)
{
    switch (kind)
    {
    case DateFieldKind::Year:
        return 4;
    case DateFieldKind::Day:
    case DateFieldKind::Month:
    case DateFieldKind::Hour12:
    case DateFieldKind::Hour24:
    case DateFieldKind::Minute:
    case DateFieldKind::Second:
        return 2;
    default:
        return 0;
    }
}

// Stores a typed number, or returns false with st untouched when it is out of range or the kind
// takes no number. A day is checked against the current month, whereas a new month or year pulls
// the day back to fit.
bool SetFieldValue(DateFieldKind kind, SYSTEMTIME& st, int value)
{
    switch (kind)
    {
    case DateFieldKind::Day:
        if (value < 1 || value > DaysInMonth(st.wYear, st.wMonth))
            return false;
        st.wDay = static_cast<WORD>(value);
        break;
    case DateFieldKind::Month:
        if (value < 1 || value > 12)
            return false;
        st.wMonth = static_cast<WORD>(value);
        st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysInMonth(st.wYear, st.wMonth)));
        break;
    case DateFieldKind::Year:
        // Short years land in the 2000s, so 33 becomes 2033; 150 is not expanded and is refused
        // below.
        if (value < 100)
            value += 2000;
        if (value < 1601 || value > 9999)
            return false;
        st.wYear = static_cast<WORD>(value);
        st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysInMonth(st.wYear, st.wMonth)));
        break;
    case DateFieldKind::Hour12:
        if (value < 1 || value > 12)
            return false;
        // Keeps the current half of the day: typing 3 at 15:00 or later in the afternoon gives 15,
        // and typing 12 gives 0 in the morning and 12 in the afternoon.
        st.wHour = static_cast<WORD>((value % 12) + (st.wHour >= 12 ? 12 : 0));
        break;
    case DateFieldKind::Hour24:
        if (value > 23)
            return false;
        st.wHour = static_cast<WORD>(value);
        break;
    case DateFieldKind::Minute:
        if (value > 59)
            return false;
        st.wMinute = static_cast<WORD>(value);
        break;
    case DateFieldKind::Second:
        if (value > 59)
            return false;
        st.wSecond = static_cast<WORD>(value);
        break;
    default:
        return false;
    }
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
    return true;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month gets 31, which keeps the table index valid and gives StepField a
    // usable span.
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && Leap(year) ? 29 : days[month - 1];
}

// Returns 0 for Sunday to 6 for Saturday, as wDayOfWeek expects. January and February count with
// the previous year, so that a leap day affects only the months after it. For 2033-11-22: 2033 +
// 508 - 20 + 5 + 2 + 22 = 2550, and 2550 % 7 = 2, a Tuesday.
int DayOfWeek(int y, int m, int d)
{
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[(m - 1) % 12] + d) % 7;
}

bool IsValidDate(const SYSTEMTIME& st)
{
    // The month is tested before the day so that DaysInMonth gets a real month. wDayOfWeek is not
    // checked.
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 &&
           st.wSecond < 60 && st.wMilliseconds < 1000;
}

int CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // Tuples compare from the year down to the milliseconds, with the first difference deciding.
    // wDayOfWeek is left out, so a stale weekday cannot make equal moments differ.
    const auto ka =
        std::make_tuple(a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond, a.wMilliseconds);
    const auto kb =
        std::make_tuple(b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond, b.wMilliseconds);
    return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

} // namespace win32::controls
