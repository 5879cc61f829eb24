/*
 * Implements the string on one std::string, m_s, which each method reads or changes directly.
 * Single-character access, buffer sizes and Truncate throw on a bad number, whereas the part,
 * Insert and Delete methods bring positions into range, and the searches return -1. A null text
 * mostly counts as empty, but a null format throws. Format and AppendFormat pass through
 * AppendFormatV, which first has TranslateFormat rewrite the Windows size prefixes; the Trim
 * variants come down to TrimLeft and TrimRight with a character set.
 */
#include "CString.h"

#include "AfxGlobals.h"
#include "CInvalidArgException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

const char kBlanks[] = " \t\n\r\v\f";

// Tests the range by hand instead of calling toupper, so neither the locale nor the bytes of a
// multi-byte UTF-8 character affect the result.
char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The format in the C library's own terms: I64 becomes ll, I32 goes, I becomes z (size_t, as
// pointer-sized), %S and %ls become %s (wide texts are UTF-8 here).
std::string TranslateFormat(const char* f)
{
    std::string out;
    out.reserve(std::strlen(f) + 8);
    // Copies plain text and rewrites one conversion per round: "%-5I64d" becomes "%-5lld".
    while (*f)
    {
        if (*f != '%')
        {
            out.push_back(*f++);
            continue;
        }
        out.push_back(*f++);
        // Both percent signs are copied together, or the second would be taken for the start of a
        // conversion.
        if (*f == '%')
        {
            out.push_back(*f++);
            continue;
        }
        // Flags, width, precision.
        while (*f && std::strchr("-+ #0123456789.*", *f))
            out.push_back(*f++);
        // The longer prefixes must be tested before the bare I, which would otherwise match I64
        // and leave "64" behind.
        if (f[0] == 'I' && f[1] == '6' && f[2] == '4')
        {
            out += "ll";
            f += 3;
        }
        else if (f[0] == 'I' && f[1] == '3' && f[2] == '2')
            f += 3;
        else if (f[0] == 'I')
        {
            out.push_back('z');
            ++f;
        }
        else if (f[0] == 'l' && f[1] == 's')
        {
            ++f;
        }
        else if (f[0] == 'h' && f[1] == 's')
        {
            ++f;
        }
        else if (f[0] == 'S')
        {
            out.push_back('s');
            ++f;
            continue;
        }
        else if (f[0] == 'w' && (f[1] == 's' || f[1] == 'c'))
            ++f;
        // Length modifiers and the conversion itself go through as they are.
        while (*f && std::strchr("hlLqjzt", *f))
            out.push_back(*f++);
        // The format may end inside a conversion; the test keeps f from stepping over the
        // terminator.
        if (*f)
            out.push_back(*f++);
    }
    return out;
}

} // namespace

CString& CString::operator=(LPCSTR psz)
{
    // psz may point into this string.
    std::string copy(psz ? psz : "");
    m_s.swap(copy);
    return *this;
}

CString& CString::operator=(char ch)
{
    m_s.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& s)
{
    m_s += s.m_s;
    return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
    if (psz)
        m_s += std::string(psz);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_s.push_back(ch);
    return *this;
}

char CString::GetAt(int nIndex) const
{
    // The position just past the last character is refused too, so the terminator cannot be read
    // or overwritten.
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgException();
    return m_s[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgException();
    m_s[static_cast<size_t>(nIndex)] = ch;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength < 0)
        AfxThrowInvalidArgException();
    // Only grows, never shrinks. The length changes at once: "abc" with a minimum of 10 reports
    // length 10 until ReleaseBuffer cuts it back. The pointer is good only until the string is
    // next changed in size.
    if (static_cast<size_t>(nMinBufLength) > m_s.size())
        m_s.resize(static_cast<size_t>(nMinBufLength), '\0');
    return m_s.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        AfxThrowInvalidArgException();
    m_s.resize(static_cast<size_t>(nNewLength), '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first zero byte. A length beyond the buffer is cut to it,
    // so this call cannot make the text longer.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::strlen(m_s.c_str()));
    m_s.resize(std::min(static_cast<size_t>(nNewLength), m_s.size()));
}

void CString::Preallocate(int nLength)
{
    if (nLength > 0)
        m_s.reserve(static_cast<size_t>(nLength));
}

void CString::Truncate(int nNewLength)
{
    if (nNewLength < 0 || nNewLength > GetLength())
        AfxThrowInvalidArgException();
    m_s.resize(static_cast<size_t>(nNewLength));
}

void CString::Append(LPCSTR psz, int nLength)
{
    // Stops at a zero byte even when nLength is larger, whereas the constructor with a length
    // takes exactly that many bytes.
    if (psz && nLength > 0)
        m_s.append(psz, strnlen(psz, static_cast<size_t>(nLength)));
}

int CString::Compare(LPCSTR psz) const
{
    // Stops at the first zero byte and reduces the result to -1, 0 or 1. The == operator for two
    // CStrings looks at the whole content instead, so texts that differ only after a zero byte
    // compare as 0 here but are not equal there.
    const int r = std::strcmp(m_s.c_str(), psz ? psz : "");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(LPCSTR psz) const
{
    // Bytes are compared unsigned, which sorts non-ASCII text after ASCII. Folding goes to lower
    // case, so "_" (95) comes before a letter such as "B", compared as "b" (98).
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b)
    {
        const int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
        const int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

int CString::Find(char ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    const size_t p = m_s.find(ch, static_cast<size_t>(iStart));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(LPCSTR pszSub, int iStart) const
{
    // Unlike the search for a character, this one accepts iStart equal to the length, where an
    // empty pszSub still matches: in "abc" from 3 it returns 3.
    if (!pszSub || iStart < 0 || iStart > GetLength())
        return -1;
    const size_t p = m_s.find(pszSub, static_cast<size_t>(iStart));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const
{
    const size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(LPCSTR pszCharSet) const
{
    if (!pszCharSet)
        return -1;
    const size_t p = m_s.find_first_of(pszCharSet);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString CString::Mid(int iFirst) const
{
    return Mid(iFirst, GetLength());
}

CString CString::Mid(int iFirst, int nCount) const
{
    // iFirst must be settled first, because the limit for nCount depends on it and would be
    // negative for a start past the end. For "hello", Mid(3, 10) becomes start 3, count 2 and
    // gives "lo".
    iFirst = std::clamp(iFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - iFirst);
    return CString(m_s.substr(static_cast<size_t>(iFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    // When each character belongs to the set, p is npos and substr returns the whole text. A null
    // or empty set gives an empty result.
    const size_t p = m_s.find_first_not_of(pszCharSet ? pszCharSet : "");
    return CString(m_s.substr(0, p));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    // The reverse case: with a null or empty set nothing stops the span, and the whole text is
    // returned.
    const size_t p = m_s.find_first_of(pszCharSet ? pszCharSet : "");
    return CString(m_s.substr(0, p));
}

// Skips leading delimiters, so empty tokens are not returned. With "a,,b" and ",", the first call
// gives "a" and sets iStart to 2, the second gives "b" and sets it to 4, and the third returns an
// empty string with -1. A loop should therefore test iStart after each call, before using the
// token.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const
{
    if (iStart < 0 || iStart > GetLength())
    {
        iStart = -1;
        return CString();
    }
    const char* set = pszTokens ? pszTokens : "";
    const size_t begin = m_s.find_first_not_of(set, static_cast<size_t>(iStart));
    if (begin == std::string::npos)
    {
        iStart = -1;
        return CString();
    }
    size_t end = m_s.find_first_of(set, begin);
    if (end == std::string::npos)
        end = m_s.size();
    iStart = static_cast<int>(end == m_s.size() ? end : end + 1);
    return CString(m_s.substr(begin, end - begin));
}

CString& CString::MakeUpper()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), AsciiLower);
    return *this;
}

CString& CString::MakeReverse()
{
    // Turns bytes around, not characters, so only single-byte characters stay readable.
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_s)
        if (c == chOld)
        {
            c = chNew;
            ++n;
        }
    return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    if (!pszOld || !*pszOld)
        return 0;
    const std::string from(pszOld);
    const std::string to(pszNew ? pszNew : "");
    int n = 0;
    // The result is built apart and the search goes on behind each hit in the old text, so
    // inserted text is not searched again: replacing "a" by "aa" in "aba" gives "aabaa" and
    // returns 2. Without a hit m_s stays untouched.
    std::string out;
    size_t pos = 0;
    for (;;)
    {
        const size_t hit = m_s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        ++n;
    }
    if (n)
    {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char chRemove)
{
    const size_t before = m_s.size();
    // std::remove moves the kept characters to the front, and erase then cuts off the leftover
    // tail.
    m_s.erase(std::remove(m_s.begin(), m_s.end(), chRemove), m_s.end());
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int iIndex, char ch)
{
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_s.insert(static_cast<size_t>(iIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int iIndex, LPCSTR psz)
{
    // A negative index inserts at the front and one past the end appends. The new length is
    // returned, even when a null psz adds nothing.
    iIndex = std::clamp(iIndex, 0, GetLength());
    if (psz)
        m_s.insert(static_cast<size_t>(iIndex), std::string(psz));
    return GetLength();
}

int CString::Delete(int iIndex, int nCount)
{
    // A negative index becomes 0 without reducing nCount, so Delete(-2, 3) removes the first three
    // characters. Delete(3, 10) on "abcde" leaves "abc" and returns 3.
    iIndex = std::max(iIndex, 0);
    if (nCount > 0 && iIndex < GetLength())
        m_s.erase(static_cast<size_t>(iIndex), static_cast<size_t>(std::min(nCount, GetLength() - iIndex)));
    return GetLength();
}

CString& CString::Trim()
{
    // Cutting the right end first leaves fewer bytes for the left cut to move.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(LPCSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

CString& CString::TrimLeft()
{
    return TrimLeft(kBlanks);
}

CString& CString::TrimLeft(char chTarget)
{
    const char set[2] = {chTarget, '\0'};
    // A zero character would make an empty set, so there is nothing to trim.
    if (!chTarget)
        return *this;
    return TrimLeft(set);
}

CString& CString::TrimLeft(LPCSTR pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return *this;
    const size_t p = m_s.find_first_not_of(pszTargets);
    // No character outside the set means the text consists of targets only, and all of it goes.
    m_s.erase(0, p == std::string::npos ? m_s.size() : p);
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(kBlanks);
}

CString& CString::TrimRight(char chTarget)
{
    const char set[2] = {chTarget, '\0'};
    if (!chTarget)
        return *this;
    return TrimRight(set);
}

CString& CString::TrimRight(LPCSTR pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return *this;
    const size_t p = m_s.find_last_not_of(pszTargets);
    // p is the last character to keep: for "ab" followed by two blanks it is 1, and erasing starts
    // at 2.
    m_s.erase(p == std::string::npos ? 0 : p + 1);
    return *this;
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    // The old text goes before the arguments are read, so neither the format nor a string argument
    // may point into this string. A null format throws with the text already emptied.
    m_s.clear();
    AppendFormatV(pszFormat, args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args)
{
    if (!pszFormat)
        AfxThrowInvalidArgException();
    const std::string format = TranslateFormat(pszFormat);
    va_list copy;
    va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The first pass only measures. Using a va_list consumes it, so this pass works on a copy and
    // leaves args for the second one.
    const int n = std::vsnprintf(nullptr, 0, format.c_str(), copy);
    va_end(copy);
    if (n < 0)
        AfxThrowInvalidArgException();
    // The extra byte holds the terminator vsnprintf writes; the append below leaves it out. Since
    // the result is finished before m_s changes, AppendFormat may take this string's own text as
    // an argument.
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format.c_str(), args);
#pragma GCC diagnostic pop
    m_s.append(buffer.data(), static_cast<size_t>(n));
}

BOOL CString::LoadString(UINT nID)
{
    return LoadString(AfxGetResourceHandle(), nID);
}

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID)
{
    // A string-table entry holds at most 65535 characters.
    std::vector<char> buffer(65536);
    const int n = ::LoadStringA(hInstance, nID, buffer.data(), static_cast<int>(buffer.size()));
    // A result of 0 or less leaves the text empty, so an earlier value does not survive a failed
    // load.
    m_s.assign(buffer.data(), static_cast<size_t>(std::max(n, 0)));
    return n > 0;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

// Works on a copy, so a stays as it was; a null b adds nothing.
CString operator+(const CString& a, LPCSTR b)
{
    CString r(a);
    r += b;
    return r;
}

// The constructor turns a null a into an empty string, so the result is then just b.
CString operator+(LPCSTR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
