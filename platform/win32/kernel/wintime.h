// Calendar time: system (UTC) and local time, file times, and date and time texts in the user's
// locale. Local time follows the TZ rules of the C library; texts follow the user's LC_TIME
// locale (LC_ALL, LC_TIME, LANG), read for each call without changing the program's own locale.
#pragma once
#include "wintypes.h"

typedef DWORD LCID;

#define LOCALE_INVARIANT 0x007Fu
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_NOUSEROVERRIDE 0x80000000u

#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u

#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// Between UTC and local file times. The offset is the one in force at the time converted (Windows
// applies the offset of the present moment, which puts winter times an hour off in summer).
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);

// An MS-DOS date and time (as zip archives and FAT keep them: local time, two-second steps, years
// 1980 to 2107) as a file time of the same clock. FALSE (ERROR_INVALID_PARAMETER) for a day,
// month, hour, minute or second out of range.
BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime);

// Fails for file times of 2^63 and above. The day of week is computed.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// Fails (ERROR_INVALID_PARAMETER) for a field out of range: years 1601 to 30827, real dates,
// hours below 24, minutes and seconds below 60, milliseconds below 1000. The day of week is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);

// The date (NULL: today, local) as text: with a format, the Windows pictures d dd ddd dddd, M MM
// MMM MMMM, y yy yyyy, g gg and 'quoted text'; without one, the locale's short date (the format
// DATE_SHORTDATE also names). DATE_LONGDATE is not offered (ERROR_INVALID_FLAGS). Returns the
// characters written, terminator included, or with cchDate 0 the size needed; 0 on failure.
int GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat, LPSTR lpDateStr,
                   int cchDate);
// The time (NULL: now, local) as text: with a format, the pictures h hh H HH m mm s ss t tt and
// 'quoted text'; without one, the locale's time format. The TIME_ flags drop the seconds, minutes
// and seconds, or the AM/PM marker (each with the separator before it) or force 24 hours.
int GetTimeFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat, LPSTR lpTimeStr,
                   int cchTime);

inline int GetDateFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat,
                         LPSTR lpDateStr, int cchDate)
{
    return GetDateFormatA(Locale, dwFlags, lpDate, lpFormat, lpDateStr, cchDate);
}
inline int GetTimeFormat(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat,
                         LPSTR lpTimeStr, int cchTime)
{
    return GetTimeFormatA(Locale, dwFlags, lpTime, lpFormat, lpTimeStr, cchTime);
}
