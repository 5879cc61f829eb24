// The library's string: 8-bit text, UTF-8 where it is not ASCII, which passes through unchanged.
// Lengths and positions count bytes; case mapping and trimming know only ASCII. CStringA and
// CStringW are the same class: wide texts are carried as UTF-8 too.
#pragma once
#include "AfxDefs.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString
{
  public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz) : m_s(psz ? psz : "") {}
    CString(LPCSTR pch, int nLength)
        : m_s(pch && nLength > 0 ? std::string(pch, static_cast<size_t>(nLength)) : std::string())
    {
    }
    CString(char ch, int nRepeat = 1) : m_s(nRepeat > 0 ? static_cast<size_t>(nRepeat) : 0, ch) {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string_view s) : m_s(s) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);
    CString& operator+=(const CString& s);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    LPCSTR GetString() const { return m_s.c_str(); }
    operator LPCSTR() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    // Characters by index; an index outside the text throws CInvalidArgException.
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    char operator[](int nIndex) const { return GetAt(nIndex); }

    // A writable buffer of at least nMinBufLength characters (and the terminator); the text keeps
    // what the caller writes up to ReleaseBuffer, which takes the new length (-1: up to the first
    // zero byte).
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBuffer() { return GetBuffer(0); }
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void Preallocate(int nLength);
    void Truncate(int nNewLength);

    void Append(LPCSTR psz) { *this += psz; }
    void Append(LPCSTR psz, int nLength);
    void AppendChar(char ch) { m_s.push_back(ch); }

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;
    int Collate(LPCSTR psz) const { return Compare(psz); }
    int CollateNoCase(LPCSTR psz) const { return CompareNoCase(psz); }

    // Positions of the first match at or after iStart (the last for ReverseFind); -1 when none.
    int Find(char ch, int iStart = 0) const;
    int Find(LPCSTR pszSub, int iStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    // Parts; counts and positions outside the text are brought into it.
    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;
    // The next token after iStart, split at any character of the set; iStart becomes -1 at the end.
    CString Tokenize(LPCSTR pszTokens, int& iStart) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char chRemove);
    int Insert(int iIndex, char ch);
    int Insert(int iIndex, LPCSTR psz);
    int Delete(int iIndex, int nCount = 1);

    // Blanks are the ASCII space, tab, line feed, carriage return, vertical tab and form feed.
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);

    // printf rules, with the Windows size prefixes I64 (64-bit), I32 and I (pointer-sized) and
    // %S and %ls taken as 8-bit strings. Pass CString arguments as LPCSTR (GetString()).
    void Format(LPCSTR pszFormat, ...);
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormat(LPCSTR pszFormat, ...);
    void AppendFormatV(LPCSTR pszFormat, va_list args);

    // The string of that id from the calling module's string table; FALSE (and the text
    // emptied) when there is none.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

  private:
    std::string m_s;
};

typedef CString CStringA;
typedef CString CStringW;

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b)
{
    return a.str() == b.str();
}
inline bool operator==(const CString& a, LPCSTR b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(LPCSTR a, const CString& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
inline bool operator!=(const CString& a, LPCSTR b)
{
    return !(a == b);
}
inline bool operator!=(LPCSTR a, const CString& b)
{
    return !(a == b);
}
inline bool operator<(const CString& a, const CString& b)
{
    return a.Compare(b) < 0;
}
inline bool operator>(const CString& a, const CString& b)
{
    return a.Compare(b) > 0;
}
inline bool operator<=(const CString& a, const CString& b)
{
    return a.Compare(b) <= 0;
}
inline bool operator>=(const CString& a, const CString& b)
{
    return a.Compare(b) >= 0;
}
