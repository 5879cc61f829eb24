#pragma once

// UTF-8 encoding shared by the text, clipboard and dialog code; internal to the platform layer.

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

// A byte that starts no valid sequence (or a sequence cut short) becomes U+FFFD.
inline std::u16string Utf8ToUtf16(std::string_view in)
{
    std::u16string out;
    size_t i = 0;
    while (i < in.size())
    {
        const unsigned char c = in[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30)
        {
            len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            uint32_t v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            bool ok = i + len <= in.size();
            for (size_t k = 1; ok && k < len; ++k)
            {
                const unsigned char d = in[i + k];
                if ((d >> 6) != 2)
                    ok = false;
                else
                    v = (v << 6) | (d & 0x3F);
            }
            const uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
            if (ok && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = v;
            else
                len = 1;
        }
        i += len;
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
