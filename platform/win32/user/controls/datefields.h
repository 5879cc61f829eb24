// The fields of a date or time as the date-time picker shows and edits them: a picture ("dd.MM.yyyy",
// "h:mm:ss tt") cut into fields and literal text, each field's text, and stepping or typing a field.
#pragma once
#include "wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace win32::controls
{

enum class DateFieldKind
{
    Literal,
    Day,
    DayName,
    Month,
    MonthName,
    Year,
    Hour12,
    Hour24,
    Minute,
    Second,
    AmPm,
};

struct DateField
{
    DateFieldKind kind = DateFieldKind::Literal;
    int width = 1; // the letters of the picture: 2 for "dd", 4 for "yyyy"
    std::string literal;
};

std::vector<DateField> ParseDatePicture(std::string_view picture);
// The picture for the picker's style: the user's short date (or with the century), a long date,
// or the user's time, found from how the locale writes a known date and time.
std::string DefaultDatePicture(DWORD style);

bool IsEditable(DateFieldKind kind);
std::string FieldText(const DateField& field, const SYSTEMTIME& st);
// Moves the field by delta, wrapping within its range without touching the other fields (a day
// past the month's last comes back to the first); the day is kept inside its month.
void StepField(DateFieldKind kind, SYSTEMTIME& st, int delta);
// How many digits the field takes when typed; 0 for fields not typed as digits.
int FieldDigits(DateFieldKind kind);
// Puts a typed value into the field; false when it cannot be one (a month 13).
bool SetFieldValue(DateFieldKind kind, SYSTEMTIME& st, int value);

int DaysInMonth(int year, int month);
int DayOfWeek(int year, int month, int day); // 0 Sunday
bool IsValidDate(const SYSTEMTIME& st);
// -1, 0 or 1 as a is before, at or after b (to the millisecond).
int CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b);

} // namespace win32::controls
