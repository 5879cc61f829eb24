// The clipboard's conversions: text in its three formats, bitmaps and DIBs, and BMP files of
// other programs.
#include "clipboardimpl.h"

#include "bitmap.h"
#include "dib.h"
#include "error.h"
#include "gdiobj.h"
#include "globalmem.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace win32::clipboard::detail
{
namespace
{
// Checks a packed DIB before anything reads its pixels: header, colour table and every row lie
// within `size`. Gives the offset of the pixels.
bool CheckPackedDib(const void* data, size_t size, size_t* bitsOffset)
{
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return false;
    // The header is copied out rather than read through a cast pointer, so the block needs no
    // particular alignment.
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    // A larger biSize is accepted, which lets the longer header versions through, as long as the
    // block is big enough to hold it.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biPlanes != 1)
        return false;
    // INT32_MIN is refused because it has no positive counterpart in 32 bits, and BitmapFromDib
    // later takes std::abs of this height. A negative height otherwise stands for rows stored
    // top-down.
    if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biWidth > win32::kMaxDibDimension)
        return false;
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (height > win32::kMaxDibDimension)
        return false;
    switch (h.biBitCount)
    {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    // Compressed pixels are refused: their rows have no fixed length, so the stride check below
    // would say nothing about them. Bit masks make sense at 16 and 32 bits only.
    if (h.biCompression != BI_RGB &&
        !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    if (h.biClrUsed > 256 && h.biBitCount <= 8)
        return false;
    // Bounds the colour table before its size goes into the offset of the pixels.
    if (h.biClrUsed > 65536)
        return false;
    const size_t offset = win32::DibBitsOffset(h);
    const size_t stride = win32::DibStride(h.biWidth, h.biBitCount);
    // Dividing the remaining bytes by the stride avoids a product that could overflow. A 10 by 5
    // DIB at 32 bits with a plain 40-byte header has a stride of 40: 240 bytes leave (240 - 40) /
    // 40 = 5 rows and pass, 239 leave 4 and fail.
    if (offset > size || stride == 0 || (size - offset) / stride < size_t(height))
        return false;
    if (bitsOffset)
        *bitsOffset = offset;
    return true;
}
} // namespace

// Copies the whole block, so the caller holds no lock afterwards. An empty result stands for an
// empty block as well as for one that could not be locked.
std::string GlobalBytes(HANDLE h)
{
    const SIZE_T size = GlobalSize(h);
    const void* p = size ? GlobalLock(h) : nullptr;
    if (!p)
        return {};
    std::string out(static_cast<const char*>(p), size);
    GlobalUnlock(h);
    return out;
}

// The caller owns the new handle. A size of zero still gives a handle, but nothing is locked or
// copied, so data may then be null.
HGLOBAL MakeGlobal(const void* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h)
        return nullptr;
    if (size)
    {
        void* p = GlobalLock(h);
        std::memcpy(p, data, size);
        GlobalUnlock(h);
    }
    return h;
}

// CF_TEXT's bytes up to the terminator (or the block's end).
std::string TextOf(HANDLE h)
{
    std::string bytes = GlobalBytes(h);
    const size_t end = bytes.find('\0');
    if (end != std::string::npos)
        bytes.resize(end);
    return bytes;
}

// An odd last byte is dropped: 7 bytes give 3 units. Without a terminator the text runs to the end
// of the block.
std::u16string UnicodeOf(HANDLE h)
{
    const std::string bytes = GlobalBytes(h);
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    return text;
}

HGLOBAL TextGlobal(const std::string& text)
{
    // The extra byte is the terminator that c_str() supplies, so "abc" takes a block of 4 bytes.
    return MakeGlobal(text.c_str(), text.size() + 1);
}

HGLOBAL UnicodeGlobal(const std::u16string& text)
{
    // Sizes are in bytes: two units and their terminator take (2 + 1) * 2 = 6.
    return MakeGlobal(text.c_str(), (text.size() + 1) * 2);
}

HBITMAP BitmapFromDib(HANDLE dib)
{
    const SIZE_T size = GlobalSize(dib);
    const auto* p = static_cast<const BYTE*>(size ? GlobalLock(dib) : nullptr);
    if (!p)
        return nullptr;
    HBITMAP bitmap = nullptr;
    size_t offset = 0;
    // The pixels are touched only after this check, since the DIB may carry sizes that its block
    // does not back up.
    if (CheckPackedDib(p, size, &offset))
    {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
        const int height = std::abs(info->bmiHeader.biHeight);
        // The bitmap has 32 bits per pixel whatever the depth of the DIB; SetDIBits converts and
        // takes the row order from the sign of the height in info.
        bitmap = CreateBitmap(info->bmiHeader.biWidth, height, 1, 32, nullptr);
        if (bitmap && SetDIBits(nullptr, bitmap, 0, UINT(height), p + offset, info, DIB_RGB_COLORS) != height)
        {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    GlobalUnlock(dib);
    return bitmap;
}

// A bottom-up 32-bit DIB of the bitmap, as the system makes one.
HGLOBAL DibFromBitmap(HANDLE handle)
{
    HBITMAP bitmap = static_cast<HBITMAP>(handle);
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight == 0)
        return nullptr;
    const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
    // Widened to size_t before multiplying, so a large bitmap does not overflow int.
    const size_t bits = size_t(w) * 4 * size_t(h);
    HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + bits);
    if (!dib)
        return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(bits);
    std::memcpy(p, &header, sizeof header);
    const int rows = GetDIBits(nullptr, bitmap, 0, UINT(h), p + sizeof header,
                               reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
    // GetDIBits may have rewritten the header; what goes out is the plain one.
    std::memcpy(p, &header, sizeof header);
    GlobalUnlock(dib);
    // A partial read counts as failure, and the block is freed here because no caller has seen it
    // yet.
    if (rows != h)
    {
        GlobalFree(dib);
        return nullptr;
    }
    return dib;
}

// Puts the 14-byte BMP file header before the packed DIB. The total size goes to byte 2 and the
// position of the pixels to byte 10, in the machine's byte order, which must be little-endian to
// match the format. With a 40-byte header and no colour table the pixels are at 14 + 40 = 54.
std::string BmpFileOfDib(HANDLE dib)
{
    const std::string packed = GlobalBytes(dib);
    size_t offset = 0;
    if (!CheckPackedDib(packed.data(), packed.size(), &offset))
        return {};
    std::string file(14, '\0');
    const uint32_t total = uint32_t(14 + packed.size());
    const uint32_t bitsAt = uint32_t(14 + offset);
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &bitsAt, 4);
    return file + packed;
}

// The packed DIB inside a BMP file from outside; empty when it does not hold together.
std::string DibOfBmpFile(const std::string& file)
{
    // The minimum length covers both the substr below and the read of the pixel position at byte
    // 10.
    if (file.size() < 14 + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
        return {};
    std::string packed = file.substr(14);
    size_t offset = 0;
    if (!CheckPackedDib(packed.data(), packed.size(), &offset))
        return {};
    // The file may place the pixels further back than the header implies; move them up.
    uint32_t bitsAt = 0;
    std::memcpy(&bitsAt, &file[10], 4);
    // With an implied offset of 40, the pixels are expected at 54; a file that says 70 has 16
    // bytes in between, which are cut out. A position before the implied one, or past the end of
    // the file, is ignored.
    if (bitsAt >= 14 + offset && bitsAt < file.size() && bitsAt != 14 + offset)
    {
        std::string fixed = packed.substr(0, offset) + file.substr(bitsAt);
        // Checked again because cutting the gap leaves fewer bytes for the rows than the first
        // check counted.
        if (!CheckPackedDib(fixed.data(), fixed.size(), nullptr))
            return {};
        return fixed;
    }
    return packed;
}
} // namespace win32::clipboard::detail
