/*
 * Decodes text files and raw UTF-8 or UTF-16 into UTF-8 strings. ReadTextFile loads all the bytes,
 * settles the encoding and passes them to the matching converter. Utf8ToString and SwapUtf16Bytes
 * both finish in Utf16ToString, which does the final conversion to UTF-8.
 */
#include "TextDecoding.h"

#include <cstring>
#include <vector>

namespace cptlib
{
CString Utf16ToString(const WCHAR* units, int count)
{
    if (!units || count == 0)
        return CString();
    if (count < 0)
    {
        count = 0;
        while (units[count])
            ++count;
        if (count == 0)
            return CString();
    }
    // The first call only measures, the second fills a buffer of that size. The count leaves out a
    // terminating zero, so none ends up in the text.
    const int n = WideCharToMultiByte(CP_UTF8, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return CString();
    CString text;
    const int written = WideCharToMultiByte(CP_UTF8, 0, units, count, text.GetBuffer(n), n, nullptr, nullptr);
    text.ReleaseBuffer(written > 0 ? written : 0);
    return text;
}

CString Utf8ToString(const char* bytes, int length)
{
    // A leading zero byte means empty text even when length is positive.
    if (!bytes || length == 0 || bytes[0] == 0)
        return CString();
    if (length < 0)
        length = static_cast<int>(std::strlen(bytes));
    // Through 16-bit units, so that a stray byte becomes a replacement character rather than
    // text that is not UTF-8.
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
    if (units <= 0)
        return CString();
    std::vector<WCHAR> wide(static_cast<size_t>(units));
    if (MultiByteToWideChar(CP_UTF8, 0, bytes, length, wide.data(), units) != units)
        return CString();
    return Utf16ToString(wide.data(), units);
}

CString SwapUtf16Bytes(const WCHAR* units, int count)
{
    if (!units || count == 0)
        return CString();
    if (count < 0)
    {
        count = 0;
        while (units[count])
            ++count;
    }
    std::vector<WCHAR> swapped(static_cast<size_t>(count));
    // The unit 0x3412 becomes 0x1234; the cast drops the bits shifted above 16.
    for (int i = 0; i < count; ++i)
        swapped[static_cast<size_t>(i)] = static_cast<WCHAR>((units[i] << 8) | (units[i] >> 8));
    return Utf16ToString(swapped.data(), count);
}

bool ReadTextFile(CString& text, CFile& file, TextEncoding* encoding, int hint)
{
    std::vector<char> bytes;
    char chunk[65536];
    for (;;)
    {
        const UINT n = file.Read(chunk, sizeof chunk);
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    size_t start = 0;
    // With a hint, start stays 0, so a byte-order mark at the current position is decoded as part
    // of the text.
    TextEncoding found = static_cast<TextEncoding>(hint);
    if (hint == 0)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        // Each size test comes before the bytes are looked at, so an empty or very short file
        // falls through to ANSI.
        if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            found = TextEncodingUtf8, start = 3;
        else if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE)
            found = TextEncodingUtf16LE, start = 2;
        else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
            found = TextEncodingUtf16BE, start = 2;
        else
            found = TextEncodingAnsi;
    }
    const char* data = bytes.data() + start;
    const size_t size = bytes.size() - start;
    switch (found)
    {
    case TextEncodingUtf8:
        text = Utf8ToString(data, static_cast<int>(size));
        break;
    case TextEncodingUtf16LE:
    case TextEncodingUtf16BE:
    {
        // Units are copied out, since the bytes need not be aligned; a final odd byte is dropped.
        std::vector<WCHAR> units(size / 2);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!units.empty())
            std::memcpy(units.data(), data, units.size() * 2);
        text = found == TextEncodingUtf16LE ? Utf16ToString(units.data(), static_cast<int>(units.size()))
                                            : SwapUtf16Bytes(units.data(), static_cast<int>(units.size()));
        break;
    }
    // Also reached by a hint outside the listed encodings; encoding then reports that hint
    // unchanged.
    default:
        // The ANSI code page is UTF-8: the bytes pass through as they are.
        text = CString(data, static_cast<int>(size));
        break;
    }
    if (encoding)
        *encoding = found;
    return true;
}
} // namespace cptlib
