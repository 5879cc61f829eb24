#pragma once

// UTF-8 encoding shared by the text, clipboard and dialog code; internal to the platform layer.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace win32::utf8
{

// Appends the UTF-8 form of a code point the caller has already checked.
inline void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Surrogate pairs join; a lone surrogate becomes U+FFFD.
inline std::string Utf16ToUtf8(const std::u16string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i)
    {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

// The length of the sequence a byte begins: 1 for ASCII, 2 to 4 for a lead byte, 0 for a byte
// that begins none (a continuation byte, C0, C1, F5 and above).
inline size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

inline bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The character whose sequence starts at in[i]: its length (1 to 4) with the code point in cp, or
// 0 when no valid sequence starts there (a stray or cut-short one, an overlong form, a surrogate,
// a value beyond U+10FFFF); cp is then untouched.
inline size_t DecodeChar(std::string_view in, size_t i, char32_t& cp)
{
    if (i >= in.size())
        return 0;
    const unsigned char c = in[i];
    const size_t len = SequenceLength(c);
    if (len == 0 || i + len > in.size())
        return 0;
    if (len == 1)
    {
        cp = c;
        return 1;
    }
    char32_t v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k)
    {
        const unsigned char d = in[i + k];
        if (!IsContinuation(d))
            return 0;
        v = (v << 6) | (d & 0x3F);
    }
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    cp = v;
    return len;
}

// The length of the longest beginning of the text that fits in maxBytes without cutting a
// character in two (the bytes of a broken sequence count as characters of one byte each).
inline size_t WholeCharsPrefix(std::string_view in, size_t maxBytes)
{
    size_t end = 0;
    while (end < in.size())
    {
        char32_t cp = 0;
        const size_t len = std::max<size_t>(DecodeChar(in, end, cp), 1);
        if (end + len > maxBytes)
            break;
        end += len;
    }
    return end;
}

// A byte that starts no valid sequence (or a sequence cut short) becomes U+FFFD.
inline std::u16string Utf8ToUtf16(std::string_view in)
{
    std::u16string out;
    size_t i = 0;
    while (i < in.size())
    {
        char32_t cp = 0xFFFD;
        const size_t len = DecodeChar(in, i, cp);
        i += len ? len : 1;
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        }
        else
            out += char16_t(cp);
    }
    return out;
}

} // namespace win32::utf8
