// The class library's 8-bit string: a value type that owns its text. c_str() never gives null;
// comparison is byte-wise (as unsigned bytes).
#pragma once
#include <string>

// Wraps a std::string so that literals and std::string values convert to it implicitly and can be
// joined and ordered. The four ordering operators share Compare, while equality asks std::string
// directly; both take in the whole stored length, including embedded zeros.
class AnsiString
{
  public:
    AnsiString() = default;
    // Null becomes the empty string, because std::string must not be built from a null pointer.
    AnsiString(const char* text) : m_text(text ? text : "") {}
    AnsiString(const char* text, int length);
    AnsiString(const std::string& text) : m_text(text) {}

    const char* c_str() const { return m_text.c_str(); }
    int Length() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }

    AnsiString& operator+=(const AnsiString& other);
    AnsiString operator+(const AnsiString& other) const;

    bool operator==(const AnsiString& other) const { return m_text == other.m_text; }
    bool operator!=(const AnsiString& other) const { return m_text != other.m_text; }
    bool operator<(const AnsiString& other) const { return Compare(other) < 0; }
    bool operator>(const AnsiString& other) const { return Compare(other) > 0; }
    bool operator<=(const AnsiString& other) const { return Compare(other) <= 0; }
    bool operator>=(const AnsiString& other) const { return Compare(other) >= 0; }

  private:
    int Compare(const AnsiString& other) const { return m_text.compare(other.m_text); }

    std::string m_text;
};

// Serves a plain literal on the left, where the member operator+ cannot apply.
AnsiString operator+(const char* a, const AnsiString& b);
