/*
 * Keeps text in one heap buffer from realloc, with its length stored separately. Reserve alone
 * sizes that buffer; Assign replaces the text and Append extends it, and most other changes go
 * through these two. Once construction is complete the buffer exists, m_length is below m_capacity
 * and a zero byte stands at m_length, so every method that writes text has to restore the
 * terminator. The const operations build new strings and leave this one alone. Searching and
 * comparing use the stored length, while the number conversions read up to the first zero byte.
 */
#include "GString.h"

#include "GEx.h"
#include "GStream.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{

// Formatting reserves room for this many characters.
constexpr int kFormatRoom = 1023;

// Doubles from 1 until n characters and the terminator fit: 31 gives 32, but 32 gives 64. The
// upper limit on n keeps the result at 2^30 or less, which an int can hold.
int NeededCapacity(int n)
{
    if (n < 0 || n >= INT_MAX / 2)
        throw GExNoMemory();
    int needed = 1;
    while (needed < n + 1)
        needed <<= 1;
    return needed;
}

std::string_view View(const GString& s)
{
    // The view borrows the buffer, so it must not outlive the string or a change to it.
    return {s.GetData(), static_cast<size_t>(s.GetLength())};
}

int CompareBytes(const char* a, int na, const char* b, int nb)
{
    int n = na < nb ? na : nb;
    int c = std::memcmp(a, b, static_cast<size_t>(n));
    // memcmp compares bytes as unsigned values and promises only the sign of its result, so that
    // is reduced to -1 or 1. When the common part is equal the shorter text comes first: "ab"
    // sorts before "abc".
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (na == nb)
        return 0;
    return na < nb ? -1 : 1;
}

} // namespace

GString::GString()
{
    // 31 characters and the terminator fill a 32-byte buffer exactly.
    Reserve(31);
}

GString::GString(const GString& other)
{
    Assign(other.m_data, other.m_length);
}

GString::GString(const char* text)
{
    Assign(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
}

GString::GString(char c)
{
    // A zero character gives a string of length 1, not an empty one.
    Assign(&c, 1);
}

GString::GString(int value)
{
    // Leaves this string with the 1024-byte buffer that Format reserves; a copy of it takes only
    // what its text needs.
    Format("%d", value);
}

GString::GString(unsigned int value)
{
    Format("%u", value);
}

GString::GString(float value, int decimals)
{
    FormatDouble(static_cast<double>(value), decimals);
}

GString::GString(double value, int decimals)
{
    FormatDouble(value, decimals);
}

GString::~GString()
{
    std::free(m_data);
}

GString& GString::operator=(const GString& other)
{
    // Assign could cope with its own text, but would make a temporary copy for it.
    if (this != &other)
        Assign(other.m_data, other.m_length);
    return *this;
}

GString& GString::operator=(const char* text)
{
    if (!text)
        Assign("", 0);
    else
        Assign(text, static_cast<int>(std::strlen(text)));
    return *this;
}

void GString::Clear()
{
    // Reserve(0) needs one byte, so a buffer of up to 128 bytes is kept and a larger one shrinks
    // to that single byte.
    Assign("", 0);
}

// The buffer is the smallest power of two that holds n characters and the terminator. It is
// reallocated when too small, and also when it is above 128 bytes and more than twice what is
// needed, so a string that was once long does not keep a large buffer.
void GString::Reserve(int n)
{
    const int needed = NeededCapacity(n);
    // For example, a 256-byte buffer stays for n = 100, which needs 128, but is cut to 32 bytes
    // for n = 31.
    if (m_data && m_capacity >= needed && !(m_capacity > 128 && m_capacity > 2 * needed))
        return;
    // realloc carries the old text along. Its result goes to a local first: on failure the old
    // buffer is still valid and the members still describe it.
    char* data = static_cast<char*>(std::realloc(m_data, static_cast<size_t>(needed)));
    if (!data)
        throw GExNoMemory();
    m_data = data;
    m_capacity = needed;
    // A shrinking buffer can be too short for the present text, which is then cut to fit.
    if (m_length > needed - 1)
        m_length = needed - 1;
    m_data[m_length] = '\0';
}

void GString::Assign(const char* text, int n)
{
    // The source may lie inside our own buffer: keep a copy when it does.
    if (m_data && text >= m_data && text < m_data + m_capacity)
    {
        // Reserve may move or shrink the buffer before the text is copied out of it. The temporary
        // has a buffer of its own, so the second Assign takes the direct path below.
        GString copy;
        copy.Assign(text, n);
        Assign(copy.m_data, copy.m_length);
        return;
    }
    Reserve(n);
    if (n > 0)
        std::memcpy(m_data, text, static_cast<size_t>(n));
    m_length = n;
    m_data[n] = '\0';
}

void GString::Append(const char* text, int n)
{
    if (n <= 0)
        return;
    // Comparing against the remaining room avoids computing m_length + n, which could overflow.
    if (n > INT_MAX / 2 - m_length)
        throw GExNoMemory();
    // For s += s the source is our own buffer, which Reserve may move. The offset survives the
    // move, and the pointer is rebuilt from it afterwards.
    std::ptrdiff_t inside = -1;
    if (m_data && text >= m_data && text < m_data + m_capacity)
        inside = text - m_data;
    Reserve(m_length + n);
    if (inside >= 0)
        text = m_data + inside;
    std::memmove(m_data + m_length, text, static_cast<size_t>(n));
    m_length += n;
    m_data[m_length] = '\0';
}

GString& GString::operator+=(const GString& other)
{
    Append(other.m_data, other.m_length);
    return *this;
}

GString& GString::operator+=(const char* text)
{
    if (text)
        Append(text, static_cast<int>(std::strlen(text)));
    return *this;
}

GString& GString::operator+=(char c)
{
    Append(&c, 1);
    return *this;
}

void GString::Insert(int pos, char c)
{
    if (pos < 0 || pos > m_length)
        return;
    Reserve(m_length + 1);
    // The tail moves up by one, overlapping itself, hence memmove. Inserting 'c' at 2 in "abd"
    // moves 'd' to index 3 and gives "abcd". The old terminator is overwritten, so a new one is
    // set below.
    std::memmove(m_data + pos + 1, m_data + pos, static_cast<size_t>(m_length - pos));
    m_data[pos] = c;
    ++m_length;
    m_data[m_length] = '\0';
}

GString GString::Mid(int pos, int count) const
{
    // Callers keep pos within 0..length and count >= -1; anything else is clamped.
    if (pos < 0)
        pos = 0;
    if (pos > m_length)
        pos = m_length;
    int avail = m_length - pos;
    // A negative count means the rest of the text. Mid(4, 10) of "abcdef" has 2 characters
    // available and gives "ef".
    if (count < 0 || count > avail)
        count = avail;
    GString r;
    r.Assign(m_data + pos, count);
    return r;
}

GString GString::Left(int n) const
{
    // A negative n reaches Mid as a negative count and so gives the whole string.
    return Mid(0, n);
}

GString GString::Right(int n) const
{
    // A negative n gives the whole string, as in Left. Right(2) of "abcdef" becomes Mid(4, 2),
    // "ef".
    if (n < 0 || n >= m_length)
        return *this;
    return Mid(m_length - n, n);
}

int GString::Find(const GString& pattern, int start) const
{
    // An empty pattern is never found here; Split relies on that to stop when its separator is
    // empty. A start too close to the end for the pattern to fit is turned away as well.
    if (start < 0 || pattern.m_length == 0 || start > m_length - pattern.m_length)
        return -1;
    size_t p = View(*this).find(View(pattern), static_cast<size_t>(start));
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

int GString::FindLast(const GString& pattern) const
{
    if (pattern.m_length > m_length)
        return -1;
    // Unlike Find, an empty pattern matches here, at the end of the text, and gives the length.
    size_t p = View(*this).rfind(View(pattern));
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

GStringVector GString::Split(const GString& separator) const
{
    GStringVector pieces;
    int a = 0;
    while (a < m_length)
    {
        // "a,,b," split at "," gives "a", "" and "b": neighbouring separators enclose an empty
        // piece, but nothing is added after a final separator. An empty string gives no pieces,
        // and an empty separator gives the whole text as one.
        int at = Find(separator, a);
        if (at < 0)
            break;
        pieces.push_back(Mid(a, at - a));
        a = at + separator.m_length;
    }
    if (a < m_length)
        pieces.push_back(Mid(a, -1));
    return pieces;
}

GString GString::Replace(const GString& from, const GString& to) const
{
    if (from.m_length == 0)
        return *this;
    GString r;
    int a = 0;
    for (;;)
    {
        // The search goes on behind each match in the source text, so inserted text is never
        // searched again. Replacing "aa" by "b" in "aaa" gives "ba".
        int at = Find(from, a);
        if (at < 0)
            break;
        r.Append(m_data + a, at - a);
        r += to;
        a = at + from.m_length;
    }
    r.Append(m_data + a, m_length - a);
    return r;
}

void GString::UnescapeNewlines()
{
    // Works in place: the write index w never passes the read index r, because two characters
    // become one. A backslash not followed by 'n' is kept, and a doubled backslash has no special
    // meaning.
    int w = 0;
    for (int r = 0; r < m_length; ++r)
    {
        if (m_data[r] == '\\' && r + 1 < m_length && m_data[r + 1] == 'n')
        {
            m_data[w++] = '\n';
            ++r;
        }
        else
            m_data[w++] = m_data[r];
    }
    m_length = w;
    m_data[w] = '\0';
}

int GString::Compare(const GString& other) const
{
    return CompareBytes(m_data, m_length, other.m_data, other.m_length);
}

int GString::Compare(const char* text) const
{
    // Null counts as empty here, whereas the equality operators below treat it as different from
    // an empty string.
    if (!text)
        text = "";
    return CompareBytes(m_data, m_length, text, static_cast<int>(std::strlen(text)));
}

int GString::CompareNoCase(const GString& other) const
{
    // Since ToLower stops at a zero character, anything behind one does not affect the result.
    return ToLower().Compare(other.ToLower());
}

GString GString::ToLower() const
{
    // Taken from the zero-terminated data: the copy ends at the first zero character.
    GString r(m_data);
    // Only the ASCII letters A to Z change; accented letters keep their bytes whatever the locale.
    for (int i = 0; i < r.m_length; ++i)
        if (r.m_data[i] >= 'A' && r.m_data[i] <= 'Z')
            r.m_data[i] = static_cast<char>(r.m_data[i] - 'A' + 'a');
    return r;
}

void GString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void GString::FormatV(const char* format, va_list args)
{
    // The buffer Reserve(1023) will leave us: kept when it is large enough and not oversized.
    const int needed = NeededCapacity(kFormatRoom);
    // This must make the same choice as Reserve, because up to room bytes are copied into the
    // buffer it leaves. A 2048-byte buffer is kept and allows 2047 characters; a 4096-byte one is
    // cut to 1024 and allows 1023.
    const bool keep = m_data && m_capacity >= needed && !(m_capacity > 128 && m_capacity > 2 * needed);
    const int room = keep ? m_capacity : needed;
    // Format into a buffer of our own first: an argument may point into this string.
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(room)));
    if (!out)
        throw GExNoMemory();
    // vsnprintf returns the length the full output would have, or a negative value on error. An
    // error therefore gives an empty string, and output that is too long is cut at room - 1.
    int n = std::vsnprintf(out, static_cast<size_t>(room), format ? format : "", args);
    if (n < 0)
        n = 0;
    if (n > room - 1)
        n = room - 1;
    try
    {
        // From here on pointers into the old text may be stale, which is why the formatting is
        // already done.
        Reserve(kFormatRoom);
    }
    catch (...)
    {
        std::free(out);
        throw;
    }
    std::memcpy(m_data, out, static_cast<size_t>(n));
    std::free(out);
    m_length = n;
    m_data[n] = '\0';
}

void GString::FormatDouble(double value, int decimals)
{
    // Without a precision printf writes six decimals: 1.5 becomes "1.500000", and with decimals =
    // 2 "1.50".
    if (decimals < 0)
        Format("%f", value);
    else
        Format("%.*f", decimals, value);
}

bool GString::ToInt(int& value) const
{
    // The hexadecimal form needs a lower-case x and nothing before the 0. "0xFFFFFFFF" gives -1
    // through the cast.
    if (m_length > 1 && m_data[0] == '0' && m_data[1] == 'x')
    {
        unsigned int u = 0;
        if (std::sscanf(m_data, "%x", &u) != 1)
            u = 0;
        value = static_cast<int>(u);
        return true;
    }
    // Decimal with optional white space and sign; reading stops at the first non-digit.
    // Numbers beyond 32 bits keep their low 32 bits.
    const char* p = m_data;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');
    // Unsigned arithmetic wraps without undefined behaviour: "4294967297" gives 1. Text without
    // digits gives 0, and the result is still true.
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9')
        v = v * 10u + static_cast<uint32_t>(*p++ - '0');
    if (negative)
        v = 0u - v;
    value = static_cast<int>(v);
    return true;
}

bool GString::ToUInt(unsigned int& value) const
{
    int v = 0;
    ToInt(v);
    // The low 32 bits pass through unchanged, so "4294967295" arrives intact by way of -1.
    value = static_cast<unsigned int>(v);
    return true;
}

bool GString::ToUChar(unsigned char& value) const
{
    int v = 0;
    ToInt(v);
    // "300" and "-1" are refused, and value keeps what it held before.
    if (v < 0 || v > 255)
        return false;
    value = static_cast<unsigned char>(v);
    return true;
}

bool GString::ToFloat(float& value) const
{
    double d = 0;
    ToDouble(d);
    value = static_cast<float>(d);
    return true;
}

bool GString::ToDouble(double& value) const
{
    // Decimal text only: strtod would also read "0x10" as hexadecimal, where the number is 0.
    const char* p = m_data;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    {
        value = (*p == '-') ? -0.0 : 0.0;
        return true;
    }
    // strtod skips the white space and reads the sign itself, so it starts from the beginning.
    // Text without a number gives 0.
    value = std::strtod(m_data, nullptr);
    return true;
}

bool GString::Write(GStream& stream) const
{
    const uint32_t n = static_cast<uint32_t>(m_length);
    // Shifting fixes the byte order whatever the machine uses: length 258 is written as 2, 1, 0,
    // 0.
    const unsigned char head[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    if (stream.Write(head, 4) != 4)
        return false;
    return m_length == 0 || stream.Write(m_data, m_length) == m_length;
}

bool GString::Read(GStream& stream)
{
    unsigned char head[4];
    // Clearing first means that a failed read leaves an empty string, not the old text.
    Clear();
    if (stream.Read(head, 4) != 4)
        return false;
    const int32_t n =
        static_cast<int32_t>(static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                             static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24);
    // The same limit as in NeededCapacity, applied before any text is read.
    if (n < 0 || n >= INT_MAX / 2)
        return false;
    // Read in pieces, so a damaged length cannot make us allocate what the stream does not hold.
    constexpr int kChunk = 1 << 16;
    char buf[4096];
    int left = n;
    try
    {
        while (left > 0)
        {
            int want = left < kChunk ? left : kChunk;
            while (want > 0)
            {
                int piece = want < static_cast<int>(sizeof buf) ? want : static_cast<int>(sizeof buf);
                int got = stream.Read(buf, piece);
                // A short read means the stream ended before the promised length; the part already
                // appended is dropped.
                if (got != piece)
                {
                    Clear();
                    return false;
                }
                Append(buf, got);
                want -= got;
                left -= got;
            }
        }
    }
    catch (const GExNoMemory&)
    {
        Clear();
        return false;
    }
    return true;
}

GString operator+(const GString& a, const GString& b)
{
    GString r(a);
    r += b;
    return r;
}

GString operator+(const char* a, const GString& b)
{
    // A null left side counts as empty.
    GString r(a);
    r += b;
    return r;
}

bool operator==(const GString& a, const GString& b)
{
    return a.Compare(b) == 0;
}
bool operator!=(const GString& a, const GString& b)
{
    return a.Compare(b) != 0;
}
// A null text is unequal to every string.
bool operator==(const GString& a, const char* b)
{
    return b && a.Compare(b) == 0;
}
bool operator==(const char* a, const GString& b)
{
    return a && b.Compare(a) == 0;
}
bool operator!=(const GString& a, const char* b)
{
    return !(a == b);
}
bool operator!=(const char* a, const GString& b)
{
    return !(a == b);
}
bool operator<(const GString& a, const GString& b)
{
    return a.Compare(b) < 0;
}

GString GStringVector::Join(const GString& separator) const
{
    GString r;
    for (size_t i = 0; i < size(); ++i)
    {
        // The separator goes only between pieces: "a" and "b" with "," give "a,b". An empty vector
        // gives an empty string.
        if (i > 0)
            r += separator;
        r += (*this)[i];
    }
    return r;
}

bool GStringVector::Contains(const GString& text) const
{
    // A linear search by exact bytes, so case matters.
    for (const GString& s : *this)
        if (s == text)
            return true;
    return false;
}
