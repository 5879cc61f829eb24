// The program's string: a growable sequence of 8-bit characters with an explicit length, always
// followed by a zero byte. Copies never share their text.
#pragma once
#include "GVector.h"

#include <cstdarg>

class GStream;
class GStringVector;

class GString
{
  public:
    GString();
    GString(const GString& other);
    GString(const char* text);
    explicit GString(char c);
    explicit GString(int value);
    explicit GString(unsigned int value);
    GString(float value, int decimals);
    GString(double value, int decimals);
    virtual ~GString();

    GString& operator=(const GString& other);
    GString& operator=(const char* text);

    // Read-only access to the length and the zero-terminated character data.
    int GetLength() const { return m_length; }
    const char* GetData() const { return m_data; }
    int GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_length == 0; }

    void Clear();
    // Makes room for n characters (see the capacity policy in the source).
    void Reserve(int n);

    GString& operator+=(const GString& other);
    GString& operator+=(const char* text);
    GString& operator+=(char c);
    // Inserts c before pos for 0 <= pos <= length; any other position changes nothing.
    void Insert(int pos, char c);

    // Index 0 to length - 1 gives the text, index length the terminator.
    char operator[](int index) const { return m_data[index]; }

    GString Mid(int pos, int count = -1) const;
    GString Left(int n) const;
    GString Right(int n) const;

    int Find(const GString& pattern, int start = 0) const;
    int FindLast(const GString& pattern) const;

    GStringVector Split(const GString& separator) const;
    GString Replace(const GString& from, const GString& to) const;
    void UnescapeNewlines();

    int Compare(const GString& other) const;
    int Compare(const char* text) const;
    int CompareNoCase(const GString& other) const;
    GString ToLower() const;

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    void FormatDouble(double value, int decimals);

    bool ToInt(int& value) const;
    bool ToUInt(unsigned int& value) const;
    bool ToUChar(unsigned char& value) const;
    bool ToFloat(float& value) const;
    bool ToDouble(double& value) const;

    // Stream form: the length as a 4-byte little-endian signed integer, then the characters.
    bool Write(GStream& stream) const;
    bool Read(GStream& stream);

  private:
    void Assign(const char* text, int n);
    void Append(const char* text, int n);

    char* m_data = nullptr;
    int m_capacity = 0;
    int m_length = 0;
};

GString operator+(const GString& a, const GString& b);
GString operator+(const char* a, const GString& b);

bool operator==(const GString& a, const GString& b);
bool operator!=(const GString& a, const GString& b);
bool operator==(const GString& a, const char* b);
bool operator==(const char* a, const GString& b);
bool operator!=(const GString& a, const char* b);
bool operator!=(const char* a, const GString& b);
bool operator<(const GString& a, const GString& b);

class GStringVector : public GVector<GString>
{
  public:
    using GVector<GString>::GVector;
    GString Join(const GString& separator) const;
    bool Contains(const GString& text) const;
};
