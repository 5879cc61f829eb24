/*
 * Builds strings from counted text and joins them, with every concatenation ending in operator+=.
 */
#include "AnsiString.h"

AnsiString::AnsiString(const char* text, int length)
{
    // Null text or a length below one leaves the string empty.
    if (text && length > 0)
        m_text.assign(text, static_cast<size_t>(length));
}

AnsiString& AnsiString::operator+=(const AnsiString& other)
{
    m_text += other.m_text;
    return *this;
}

AnsiString AnsiString::operator+(const AnsiString& other) const
{
    AnsiString result(*this);
    result += other;
    return result;
}

AnsiString operator+(const char* a, const AnsiString& b)
{
    return AnsiString(a) + b;
}
