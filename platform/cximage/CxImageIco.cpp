// Windows icons (and cursors): the largest, then deepest picture of the file is read, from its
// bitmap (1, 4, 8, 16, 24 or 32 bits with the transparency mask) or from its embedded PNG.
// One picture is written: as it is held (palette or 24 bits) with its mask, or 32 bits with
// alpha when the picture has an alpha plane.
#include "CxImage.h"
#include "CxImageCodecs.h"
#include "IcoPngReader.h"

#include <algorithm>
#include <cstring>

namespace cximage
{
namespace
{
// Turns icon or cursor bytes into a picture, and a picture back into an icon file. DecodeIco picks
// one directory entry, bounds it to the bytes present and passes it by signature to the PNG or the
// bitmap decoder; the latter ends in ApplyMask when transparency has to come from the mask. Sizes
// are compared with the bytes at hand before a picture is created or a pixel read. EncodeIco works
// out its sizes first, because the directory entry goes out ahead of the picture and must state
// them. Both directions take their row length from Stride.
constexpr size_t kDirHeader = 6;
constexpr size_t kDirEntry = 16;
// Larger icons are not made by any tool; the limit keeps damaged headers cheap.
constexpr uint32_t kMaxIconSide = 4096;

struct DirEntry
{
    uint32_t width, height, bitCount, bytes, offset;
};

// Bytes of one row, rounded up to a multiple of four. A mask row 33 pixels wide needs 33 bits: (33
// + 31) / 32 = 2 units of four bytes, so 8 bytes. The 64-bit width keeps the product from
// wrapping.
size_t Stride(uint64_t width, uint32_t bits)
{
    return size_t(((width * bits + 31) / 32) * 4);
}

// The leftmost pixel sits in the highest bit. For x = 10 this takes byte 1 and shifts it right by
// 5. EncodeIco sets its mask bits in the same order.
bool MaskBit(const uint8_t* maskRow, uint32_t x)
{
    return (maskRow[x >> 3] >> (7 - (x & 7))) & 1;
}

// The AND mask (1: transparent) as alpha, created only when some pixel is transparent.
bool ApplyMask(CxImage& image, const uint8_t* mask, size_t maskStride)
{
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (MaskBit(mask + y * maskStride, x))
            {
                // Runs for the first transparent pixel only; a mask without one leaves the picture
                // with no alpha plane. Pixels that are not transparent keep the value AlphaCreate
                // gave them.
                if (!image.AlphaIsValid() && !image.AlphaCreate())
                {
                    image.SetLastError("out of memory");
                    return false;
                }
                *image.AlphaGetPointer(x, y) = 0;
            }
    return true;
}

// Expects p to hold a bitmap header, the colour table, the colour rows and then the mask rows,
// with no file header in front. The offsets of these parts are derived from the header and checked
// once against size, so the loops further down need no checks of their own.
bool DecodeBitmapEntry(CxImage& image, const uint8_t* p, size_t size)
{
    if (size < sizeof(BITMAPINFOHEADER))
    {
        image.SetLastError("damaged icon picture");
        return false;
    }
    const uint32_t headerSize = Le32(p);
    const int32_t biWidth = LeS32(p + 4), biHeight = LeS32(p + 8);
    const uint32_t bits = Le16(p + 14), compression = Le32(p + 16), clrUsed = Le32(p + 32);
    // A header longer than the 40 bytes known here is accepted, and the colour table is then
    // looked for after its full length.
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size)
    {
        image.SetLastError("damaged icon picture header");
        return false;
    }
    if (compression != BI_RGB ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    {
        image.SetLastError("unsupported icon picture format");
        return false;
    }
    // The height counts the colour rows and the mask rows.
    if (biWidth <= 0 || biHeight < 2 || uint32_t(biWidth) > kMaxIconSide ||
        uint32_t(biHeight / 2) > kMaxIconSide)
    {
        image.SetLastError("bad icon size");
        return false;
    }
    const uint32_t w = uint32_t(biWidth), h = uint32_t(biHeight / 2);
    // A used count of 0, or one not below the maximum, means the full table: with 8 bits, 0 and
    // 300 both give 256 entries, while 16 gives 16.
    const uint32_t colours = bits <= 8 ? (clrUsed && clrUsed < (1u << bits) ? clrUsed : 1u << bits) : 0;
    const size_t xorStride = Stride(w, bits), andStride = Stride(w, 1);
    const uint64_t xorAt = uint64_t(headerSize) + uint64_t(colours) * 4;
    // A 32 x 32 picture with 4 bits shows the sums: 40 header bytes and 16 * 4 palette bytes put
    // the colour rows at 104, 32 rows of 16 bytes put the mask at 616, and 32 mask rows of 4 bytes
    // end at 744.
    const uint64_t andAt = xorAt + uint64_t(xorStride) * h;
    const bool haveMask = andAt + uint64_t(andStride) * h <= size;
    // Only 32-bit pictures, whose alpha says all, may come without their mask.
    if (andAt > size || (!haveMask && bits != 32))
    {
        image.SetLastError("the icon picture is cut short");
        return false;
    }
    const uint8_t* xorBits = p + xorAt;
    // Null is possible for 32 bits only, as the test above refuses a missing mask for the other
    // depths. That is why the palette branch can use the mask without asking.
    const uint8_t* mask = haveMask ? p + andAt : nullptr;

    if (bits <= 8)
    {
        if (!image.Create(w, h, bits, CXIMAGE_FORMAT_ICO))
            return false;
        // Entries the file does not supply stay black, so a pixel index beyond the stored colours
        // still finds a defined entry in the full-sized palette.
        RGBQUAD pal[256] = {};
        for (uint32_t i = 0; i < colours; ++i)
            pal[i] = RGBQUAD{p[headerSize + i * 4], p[headerSize + i * 4 + 1], p[headerSize + i * 4 + 2], 0};
        image.SetPalette(pal, 1u << bits);
        for (uint32_t y = 0; y < h; ++y)
            memcpy(image.GetBits(y), xorBits + y * xorStride, image.GetEffWidth());
        return ApplyMask(image, mask, andStride);
    }

    if (!image.Create(w, h, 24, CXIMAGE_FORMAT_ICO))
        return false;
    bool anyAlpha = false;
    for (uint32_t y = 0; y < h; ++y)
    {
        const uint8_t* src = xorBits + y * xorStride;
        uint8_t* dst = image.GetBits(y);
        for (uint32_t x = 0; x < w; ++x)
        {
            if (bits == 16)
            {
                // 5 bits each of blue, green and red from the bottom, widened by repeating bits.
                const unsigned v = Le16(src + x * 2);
                // Widening maps the ends exactly: 31 becomes 248 | 7 = 255 and 0 stays 0, while 16
                // becomes 128 | 4 = 132.
                const unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
                dst[x * 3] = uint8_t(b << 3 | b >> 2);
                dst[x * 3 + 1] = uint8_t(g << 3 | g >> 2);
                dst[x * 3 + 2] = uint8_t(r << 3 | r >> 2);
            }
            else
            {
                // Three or four source bytes a pixel. The fourth is not copied here but only
                // tested, since a single nonzero value decides whether the alpha channel is used
                // at all.
                const size_t step = bits / 8;
                dst[x * 3] = src[x * step];
                dst[x * 3 + 1] = src[x * step + 1];
                dst[x * 3 + 2] = src[x * step + 2];
                if (bits == 32)
                    anyAlpha |= src[x * 4 + 3] != 0;
            }
        }
    }
    // With real alpha the mask is ignored, so partly transparent edges are not cut to on or off.
    if (bits == 32 && anyAlpha)
    {
        if (!image.AlphaCreate())
        {
            image.SetLastError("out of memory");
            return false;
        }
        for (uint32_t y = 0; y < h; ++y)
        {
            uint8_t* a = image.AlphaGetPointer(0, y);
            for (uint32_t x = 0; x < w; ++x)
                a[x] = xorBits[y * xorStride + x * 4 + 3];
        }
        return true;
    }
    // Older 32-bit icons leave alpha at 0 and carry the mask alone.
    return mask ? ApplyMask(image, mask, andStride) : true;
}

// ReadInfo must succeed before ReadPixels, which needs the info it filled in. The side limit and
// the data bound come between the two, so the buffer is allocated only for a size the input could
// plausibly fill.
bool DecodePngEntry(CxImage& image, const uint8_t* p, size_t size)
{
    IcoPngInfo info;
    IcoPngReader reader;
    if (!reader.ReadInfo(p, size, info))
    {
        image.SetLastError(info.error.empty() ? "damaged PNG icon picture" : info.error);
        return false;
    }
    if (info.width == 0 || info.height == 0 || info.width > kMaxIconSide || info.height > kMaxIconSide)
    {
        image.SetLastError("bad icon size");
        return false;
    }
    // Deflate gives at most about 1032 bytes for one; more is not backed by the data.
    if (uint64_t(info.width) * info.height * 4 > uint64_t(size) * 1032 + 4096)
    {
        image.SetLastError("the PNG icon picture is too short for its size");
        return false;
    }
    std::vector<uint8_t> bgra(size_t(info.width) * info.height * 4);
    if (!reader.ReadPixels(bgra.data(), info))
    {
        image.SetLastError(info.error.empty() ? "damaged PNG icon picture" : info.error);
        return false;
    }
    if (!image.CreateFromArray(bgra.data(), info.width, info.height, 32, info.width * 4, true))
        return false;
    return true;
}
} // namespace

// Type 1 is an icon and type 2 a cursor; both go the same way. Nothing is drawn from an entry
// until the whole directory is known to lie inside the data.
bool DecodeIco(CxImage& image, const uint8_t* data, size_t size)
{
    if (size < kDirHeader || Le16(data) != 0 || (Le16(data + 2) != 1 && Le16(data + 2) != 2) ||
        Le16(data + 4) == 0)
    {
        image.SetLastError("not an icon file");
        return false;
    }
    const size_t count = Le16(data + 4);
    if (kDirHeader + count * kDirEntry > size)
    {
        image.SetLastError("the icon directory is cut short");
        return false;
    }
    bool found = false;
    DirEntry best{};
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* e = data + kDirHeader + i * kDirEntry;
        // Each side has one byte in the entry, so 256 is stored as 0.
        DirEntry d{e[0] ? e[0] : 256u, e[1] ? e[1] : 256u, Le16(e + 6), Le32(e + 8), Le32(e + 12)};
        // An entry that starts past the end or has no bytes is passed over, so that one bad entry
        // does not hide the usable ones.
        if (d.offset >= size || d.bytes == 0)
            continue;
        const uint64_t area = uint64_t(d.width) * d.height, bestArea = uint64_t(best.width) * best.height;
        // Of two entries equal in area and depth, the earlier one stays.
        if (!found || area > bestArea || (area == bestArea && d.bitCount > best.bitCount))
        {
            best = d;
            found = true;
        }
    }
    if (!found)
    {
        image.SetLastError("the icon file holds no picture");
        return false;
    }
    const uint8_t* p = data + best.offset;
    // A length reaching past the file is cut to what is there, 64-bit on both sides of the
    // comparison; the chosen decoder then judges whether that is enough.
    const size_t avail = std::min<uint64_t>(best.bytes, size - best.offset);
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool ok = avail >= 8 && memcmp(p, kPngSignature, 8) == 0 ? DecodePngEntry(image, p, avail)
                                                                   : DecodeBitmapEntry(image, p, avail);
    if (ok)
    {
        image.SetXDPI(CxImage::kDefaultDpi);
        image.SetYDPI(CxImage::kDefaultDpi);
    }
    return ok;
}

// Appends to out without clearing it. The stored picture offset of 22 counts from the directory
// header, so out has to be empty on entry for it to hold.
bool EncodeIco(const CxImage& image, std::vector<uint8_t>& out, std::string& error)
{
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    if (w > 256 || h > 256)
    {
        error = "icons are at most 256 pixels wide and high";
        return false;
    }
    const uint32_t held = image.GetBpp();
    const bool alpha = image.AlphaIsValid();
    // Palette pictures keep their depth even with an alpha plane; their transparency then goes
    // into the mask alone.
    const uint32_t bits = held <= 8 ? held : alpha ? 32 : 24;
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const size_t xorStride = Stride(w, bits), andStride = Stride(w, 1);
    const uint32_t imageBytes = uint32_t(xorStride * h + andStride * h);
    // For 32 x 32 at 24 bits: 3072 colour bytes and 128 mask bytes make 3200, and with the 40-byte
    // header the entry says 3240.
    const uint32_t entryBytes = uint32_t(sizeof(BITMAPINFOHEADER)) + colours * 4 + imageBytes;

    PutLe16(out, 0);
    PutLe16(out, 1);
    PutLe16(out, 1);
    // 256 is written as 0, which DecodeIco reads back as 256.
    out.push_back(uint8_t(w & 0xFF));
    out.push_back(uint8_t(h & 0xFF));
    out.push_back(uint8_t(colours < 256 ? colours : 0));
    out.push_back(0);
    PutLe16(out, 1);
    PutLe16(out, bits);
    PutLe32(out, entryBytes);
    PutLe32(out, uint32_t(kDirHeader + kDirEntry));

    PutLe32(out, sizeof(BITMAPINFOHEADER));
    PutLe32(out, w);
    // Twice the height, because the mask rows are counted along with the colour rows.
    PutLe32(out, h * 2);
    PutLe16(out, 1);
    PutLe16(out, bits);
    PutLe32(out, BI_RGB);
    PutLe32(out, imageBytes);
    PutLe32(out, 0);
    PutLe32(out, 0);
    // No used count is stated, which stands for the full table of 1 << bits entries that the loop
    // below writes.
    PutLe32(out, 0);
    PutLe32(out, 0);
    const RGBQUAD* pal = image.GetPalette();
    for (uint32_t i = 0; i < colours; ++i)
    {
        out.push_back(pal[i].rgbBlue);
        out.push_back(pal[i].rgbGreen);
        out.push_back(pal[i].rgbRed);
        out.push_back(0);
    }
    for (uint32_t y = 0; y < h; ++y)
    {
        const uint8_t* src = image.GetBits(y);
        if (bits != 32)
        {
            out.insert(out.end(), src, src + xorStride);
            continue;
        }
        const uint8_t* a = image.AlphaGetPointer(0, y);
        for (uint32_t x = 0; x < w; ++x)
        {
            out.push_back(src[x * 3]);
            out.push_back(src[x * 3 + 1]);
            out.push_back(src[x * 3 + 2]);
            out.push_back(a[x]);
        }
    }
    const long trans = image.GetTransIndex();
    for (uint32_t y = 0; y < h; ++y)
    {
        std::vector<uint8_t> row(andStride, 0);
        for (uint32_t x = 0; x < w; ++x)
        {
            // Alpha is reduced to one bit at the halfway point: 127 counts as transparent, 128
            // does not. Without alpha, only a palette picture with a transparent index can mark
            // pixels here; other pictures get a mask of zeros.
            const bool clear = alpha ? *image.AlphaGetPointer(x, y) < 128
                                     : held <= 8 && trans >= 0 && image.GetPixelIndex(x, y) == trans;
            if (clear)
                row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return true;
}
} // namespace cximage
