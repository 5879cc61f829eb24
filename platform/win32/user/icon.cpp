// Icons are kept as straight 32-bit pixels with a mask; drawing goes through the ordinary blits
// so mapping modes and clipping behave as for any other picture.
#include "icon.h"

#include "bitblt.h"
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "dib.h"
#include "error.h"
#include "gdiobj.h"
#include "resource.h"
#include "stockicon.h"
#include "sysmetrics.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// Icons larger than this on a side are refused: no icon format goes beyond 256.
constexpr int kMaxIconSide = 1024;

// Both colour and mask hold width * height entries, and the drawing code indexes them without
// further checks, so whoever fills an icon must keep the sizes equal.
struct IconObject
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> colour; // BGRA, rows top first; straight alpha
    std::vector<std::uint8_t> mask;    // 1 = keep the background, one byte a pixel
    bool alpha = false;                // the fourth byte of colour is per-pixel alpha
    bool mono = false;                 // made from AND and XOR planes without a colour bitmap
    bool shared = false;
    // A picture of its own for small sizes (the stock icons have one at 16 x 16).
    std::shared_ptr<const IconObject> small;
};

// The lock guards all members. The resource and stock maps remember handles already given out, so
// loading the same icon again returns the same handle; those handles must stay in the live map.
struct Registry
{
    std::mutex lock;
    std::map<std::uintptr_t, std::unique_ptr<IconObject>> live;
    std::map<std::pair<HINSTANCE, std::string>, HICON> resources;
    std::map<int, HICON> stock;
    std::uintptr_t next = 1;
};

// The registry is never destroyed, so icon calls made while the process exits still find it.
Registry& Reg()
{
    static Registry* r = new Registry;
    return *r;
}

// Cursor handles are addresses of their objects, aligned to at least 8 bytes; icon handles
// always have bit 1 set, so the two can never meet.
HICON Register(Registry& reg, std::unique_ptr<IconObject> obj)
{
    // The caller holds the lock. The counter starts at 1, so the first handles are 0x12, 0x22 and
    // 0x32; no number is used again after an icon is destroyed, so an old handle does not come to
    // mean a new icon.
    const std::uintptr_t value = (reg.next++ << 4) | 0x2;
    reg.live[value] = std::move(obj);
    return reinterpret_cast<HICON>(value);
}

// Takes the lock itself, so code that already holds it must call Register instead: the mutex is
// not recursive.
HICON Add(std::unique_ptr<IconObject> obj)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    return Register(reg, std::move(obj));
}

// A copy of the icon's image, so drawing needs no lock held; false for an unknown handle.
bool Snapshot(HICON h, IconObject& out)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    auto it = reg.live.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == reg.live.end())
        return false;
    // Pixels and mask are copied in full, while the small picture is shared through its pointer.
    // Another thread may destroy the icon afterwards without disturbing the copy.
    out = *it->second;
    return true;
}

// Little-endian, put together from bytes, so the address needs no alignment: 0x34 0x12 gives
// 0x1234.
std::uint16_t Read16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsPng(const std::uint8_t* p, std::size_t n)
{
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(p, sig, 8) == 0;
}

// A BMP image of a .ico: header, colour table, XOR rows and AND rows, both bottom-up.
bool DecodeIcoBitmap(const std::uint8_t* p, std::size_t n, IconObject& icon)
{
    // The fixed header is 40 bytes, and all the fields read below lie inside it.
    if (n < 40)
        return false;
    const std::uint32_t headerSize = Read32(p);
    const auto width = static_cast<std::int32_t>(Read32(p + 4));
    // The stored height counts the XOR and AND rows together: a 32 x 32 image says 64. That is why
    // an odd value is refused and the value is halved below.
    const auto doubleHeight = static_cast<std::int32_t>(Read32(p + 8));
    const std::uint16_t bits = Read16(p + 14);
    const std::uint32_t compression = Read32(p + 16);
    const std::uint32_t used = Read32(p + 32);
    if (headerSize < 40 || headerSize > n || width <= 0 || width > kMaxIconSide || doubleHeight <= 0 ||
        doubleHeight > 2 * kMaxIconSide || doubleHeight % 2 != 0 || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const int height = doubleHeight / 2;
    std::size_t colours = 0;
    if (bits <= 8)
    {
        // A count of 0 means a full table, 16 colours for 4 bits. A larger count than the depth
        // can index is refused. Images of 24 and 32 bits are taken to have no table, so their
        // pixels start right after the header.
        colours = used ? used : (std::size_t{1} << bits);
        if (colours > (std::size_t{1} << bits))
            return false;
    }
    const std::size_t tableAt = headerSize;
    // For a 32 x 32 image of 4 bits with a 40-byte header: the table takes 64 bytes, so the XOR
    // rows start at 104; at 16 bytes a row the AND rows start at 616, and at 4 bytes a row they
    // end at 744.
    const std::size_t xorAt = tableAt + colours * 4;
    // Rows are padded to 4 bytes: 33 pixels of 1 bit need 8 bytes.
    const std::size_t xorStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t andAt = xorAt + xorStride * height;
    const bool hasAnd = andAt + andStride * height <= n;
    // The AND mask may be left out of 32-bit images, which carry their own alpha.
    if (andAt > n || (!hasAnd && bits != 32))
        return false;

    // Size, pixels and mask are set afresh here, so what an earlier failed attempt left in the
    // same object does not matter.
    icon.width = width;
    icon.height = height;
    icon.colour.assign(static_cast<std::size_t>(width) * height, 0);
    icon.mask.assign(static_cast<std::size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y)
    {
        // The last stored row is the top one, so row 0 is read from position height - 1.
        const std::uint8_t* row = p + xorAt + xorStride * (height - 1 - y);
        const std::uint8_t* andRow = hasAnd ? p + andAt + andStride * (height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t px = 0;
            if (bits == 32)
            {
                px = Read32(row + 4 * x);
                anyAlpha = anyAlpha || (px >> 24) != 0;
            }
            else if (bits == 24)
            {
                px = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
            }
            else
            {
                // The leftmost pixel sits in the highest bits of its byte. With 4 bits, x = 2
                // gives bit position 8, byte 1 and shift 4, the high half; x = 3 gives shift 0,
                // the low half.
                const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
                const unsigned shift = 8 - bits - (bitPos % 8);
                const std::size_t index = (row[bitPos / 8] >> shift) & ((1u << bits) - 1);
                // With a shortened table an index can point past its end, where the bytes are
                // pixel rows and not colours.
                if (index >= colours)
                    return false;
                px = Read32(p + tableAt + 4 * index) & 0x00FFFFFF;
            }
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            icon.colour[at] = px;
            icon.mask[at] = andRow ? (andRow[x / 8] >> (7 - x % 8)) & 1 : 0;
        }
    }
    // A 32-bit image whose fourth bytes are all zero carries no alpha. Taken as alpha it would be
    // wholly invisible, so it is drawn through its mask instead.
    icon.alpha = anyAlpha;
    if (!icon.alpha)
        for (auto& px : icon.colour)
            px &= 0x00FFFFFF;
    return true;
}

// A .ico file's image nearest cx x cy; with `cursor` the same of a .cur file.
bool DecodeIco(const std::uint8_t* data, std::size_t size, int cx, int cy, IconObject& icon,
               bool cursor = false)
{
    // A 6-byte header comes first: zero, the type (1 icon, 2 cursor) and the number of entries,
    // each two bytes. Entries of 16 bytes follow, so two of them need 38 bytes in all.
    if (!data || size < 6 || Read16(data) != 0 || Read16(data + 2) != (cursor ? 2 : 1))
        return false;
    const std::size_t count = Read16(data + 4);
    if (count == 0 || 6 + count * 16 > size)
        return false;
    // Every entry that points at an image inside the bytes, nearest the size first, then the
    // deepest colour.
    struct Candidate
    {
        long distance;
        int bits;
        std::size_t offset, length;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* e = data + 6 + i * 16;
        // The size is a single byte, in which 0 stands for 256.
        const int w = e[0] ? e[0] : 256;
        const int h = e[1] ? e[1] : 256;
        const std::size_t length = Read32(e + 8);
        const std::size_t offset = Read32(e + 12);
        // Comparing the length with what is left after the offset avoids a sum that could wrap
        // around where size_t has 32 bits. The offset test must come first, or the subtraction
        // itself would wrap.
        if (offset > size || length > size - offset || length == 0)
            continue;
        candidates.push_back({std::labs(w - cx) + std::labs(h - cy), Read16(e + 6), offset, length});
    }
    // Asked for 20 x 20, a 16 x 16 image has distance 8 and a 32 x 32 one 24, so the smaller is
    // tried first. Entries equal in distance and depth keep their order in the file.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b)
                     { return a.distance != b.distance ? a.distance < b.distance : a.bits > b.bits; });
    for (const Candidate& c : candidates)
    {
        // No loader reads PNG from memory: such images are passed over.
        if (IsPng(data + c.offset, c.length))
            continue;
        // An image that does not decode is no failure yet: the next best is tried, and the call
        // fails when none is left.
        if (DecodeIcoBitmap(data + c.offset, c.length, icon))
            return true;
    }
    return false;
}

// A stock icon at one size, with alpha; the mask keeps what is mostly transparent.
std::unique_ptr<IconObject> StockPicture(int id, int side)
{
    // Null when there is no such stock icon. The result is marked shared, which keeps DestroyIcon
    // from removing it.
    std::vector<std::uint32_t> pixels;
    if (!win32::DrawStockIcon(id, side, pixels))
        return nullptr;
    auto icon = std::make_unique<IconObject>();
    icon->width = icon->height = side;
    icon->alpha = true;
    icon->shared = true;
    icon->mask.resize(pixels.size());
    // An alpha of 127 keeps the background, 128 does not. The mask has to be made before the
    // pixels are moved into the icon.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        icon->mask[i] = (pixels[i] >> 24) < 128;
    icon->colour = std::move(pixels);
    return icon;
}

// A stock icon: the large picture, and the small one drawn for its own size.
std::unique_ptr<IconObject> StockIcon(int id)
{
    auto icon = StockPicture(id, 32);
    // If the 16 x 16 picture cannot be had, the pointer stays null and the large one serves for
    // small sizes too.
    if (icon)
        icon->small = StockPicture(id, 16);
    return icon;
}

// Gives the different spellings of one resource name the same key: the number 32, "#32" and "#032"
// all become "#32", and "App" becomes "APP".
std::string ResourceKey(LPCSTR name)
{
    // This test must come first: such a name is a number in the place of a pointer and must not be
    // read as a string.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    std::string s(name);
    if (s.size() > 1 && s[0] == '#')
        return "#" + std::to_string(std::strtoul(s.c_str() + 1, nullptr, 10));
    // The cast to unsigned char matters: toupper is undefined for negative values, which bytes
    // above 127 have where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height means rows from the top down, the order of IconObject; a positive one
    // would turn the picture upside down.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// A bitmap's pixels as 32-bit BGRA rows top first; false when it cannot be read.
bool ReadBitmap(HBITMAP hbm, int& width, int& height, int& bitsPixel, std::vector<std::uint32_t>& pixels)
{
    BITMAP bm{};
    if (!hbm || GetObjectA(hbm, sizeof(bm), &bm) != static_cast<int>(sizeof(bm)))
        return false;
    // Twice the side is allowed in height because the mask of a monochrome icon stacks two planes.
    // Callers with a colour bitmap check its height again.
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > kMaxIconSide || bm.bmHeight > 2 * kMaxIconSide)
        return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    // The bitmap's own depth, not that of the pixels returned, which are 32-bit in any case.
    // CreateIconIndirect needs it to tell whether the fourth byte can be alpha.
    bitsPixel = bm.bmBitsPixel;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    BITMAPINFO bi = TopDown32(width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, hbm, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    return lines == height;
}

// Runs `draw` on a memory DC holding a 32-bit section of the pixels.
template <typename Draw>
BOOL WithPixels(HDC target, int width, int height, const std::vector<std::uint32_t>& pixels, Draw draw)
{
    // The pixels must hold width * height entries, since the copy below reads that many. The
    // section and the DC live just for the call, so `draw` must not keep the DC.
    BITMAPINFO bi = TopDown32(width, height);
    HBITMAP section = CreateDIBSection(target, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!section)
        return FALSE;
    SetDIBits(nullptr, section, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    HDC mem = CreateCompatibleDC(target);
    if (!mem)
    {
        DeleteObject(section);
        return FALSE;
    }
    HGDIOBJ old = SelectObject(mem, section);
    const BOOL ok = draw(mem);
    // The old bitmap goes back first, because a bitmap still selected into a DC cannot be deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(section);
    return ok;
}

// Blends with per-pixel alpha when mask and image are both asked for and the icon has it.
// Otherwise the mask is combined by AND and the image by XOR; either one asked for alone is drawn
// without the other.
BOOL DrawParts(HDC hdc, int x, int y, int cx, int cy, const IconObject& icon, UINT flags)
{
    const int w = icon.width, h = icon.height;
    const bool withMask = flags & DI_MASK;
    const bool withImage = flags & DI_IMAGE;
    if (withMask && withImage && icon.alpha)
    {
        // AlphaBlend expects colours already multiplied by their alpha, while icons keep them
        // straight. A channel of 200 with alpha 128 becomes (25600 + 127) / 255 = 100.
        std::vector<std::uint32_t> pre(icon.colour.size());
        for (std::size_t i = 0; i < pre.size(); ++i)
        {
            const std::uint32_t px = icon.colour[i];
            const std::uint32_t a = px >> 24;
            auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            pre[i] =
                (a << 24) | (mul((px >> 16) & 0xFF) << 16) | (mul((px >> 8) & 0xFF) << 8) | mul(px & 0xFF);
        }
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        return WithPixels(hdc, w, h, pre,
                          [&](HDC mem) { return AlphaBlend(hdc, x, y, cx, cy, mem, 0, 0, w, h, bf); });
    }
    BOOL ok = TRUE;
    if (withMask)
    {
        // White leaves the target as it is under AND, black clears it and makes room for the
        // image.
        std::vector<std::uint32_t> maskPixels(icon.mask.size());
        for (std::size_t i = 0; i < maskPixels.size(); ++i)
            maskPixels[i] = icon.mask[i] ? 0x00FFFFFF : 0;
        ok = WithPixels(hdc, w, h, maskPixels,
                        [&](HDC mem) { return StretchBlt(hdc, x, y, cx, cy, mem, 0, 0, w, h, SRCAND); });
    }
    if (withImage && ok)
    {
        std::vector<std::uint32_t> image(icon.colour.size());
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = icon.colour[i] & 0x00FFFFFF;
        // After the AND step, XOR on a cleared pixel gives the plain colour. Where the mask kept
        // the background, a black image pixel leaves it alone and a white one inverts it. Without
        // the mask step nothing was cleared, so the image is simply copied.
        const DWORD rop = withMask ? SRCINVERT : SRCCOPY;
        ok = WithPixels(hdc, w, h, image,
                        [&](HDC mem) { return StretchBlt(hdc, x, y, cx, cy, mem, 0, 0, w, h, rop); });
    }
    return ok;
}

// The picture of a cursor, as an icon's: GetIconInfo and DrawIconEx take cursors too. False for
// an unknown handle and for the system shapes, which have no picture here.
bool CursorSnapshot(HCURSOR h, IconObject& out, POINT& hotSpot)
{
    // The image can come in four forms, tried in turn: ready pixels with alpha, separate AND and
    // XOR planes, the bytes of a .cur file, or a cursor resource. The hot spot comes from the
    // cursor image in all of them.
    win32::CursorImage image;
    if (!win32::GetCursorImage(h, image))
        return false;
    hotSpot = POINT{image.hotX, image.hotY};
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (!image.argb.empty())
    {
        // The loops that draw the icon go by its pixel count, so a buffer of another size is
        // refused.
        if (image.argb.size() != pixels)
            return false;
        out = IconObject{};
        out.width = image.width;
        out.height = image.height;
        out.colour = image.argb;
        out.mask.assign(pixels, 0);
        out.alpha = true;
        return true;
    }
    if (image.planes)
    {
        // Plane rows are padded to 2 bytes, not 4 as in a .ico: 17 pixels take 4 bytes, 16 take 2.
        // The whole AND plane comes first, then the XOR plane of the same size.
        const std::size_t stride = static_cast<std::size_t>((image.width + 15) / 16 * 2);
        if (image.bytes.size() != 2 * stride * static_cast<std::size_t>(image.height))
            return false;
        out = IconObject{};
        out.width = image.width;
        out.height = image.height;
        out.mono = true;
        out.colour.assign(pixels, 0);
        out.mask.assign(pixels, 0);
        const std::uint8_t* andPlane = image.bytes.data();
        const std::uint8_t* xorPlane = andPlane + stride * image.height;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const std::size_t at = static_cast<std::size_t>(y) * image.width + x;
                // The leftmost pixel is the top bit: x = 10 is tested with 0x20 in the second byte
                // of the row.
                const unsigned bit = 0x80u >> (x % 8);
                out.mask[at] = (andPlane[stride * y + x / 8] & bit) ? 1 : 0;
                out.colour[at] = (xorPlane[stride * y + x / 8] & bit) ? 0x00FFFFFFu : 0;
            }
        return true;
    }
    const std::uint8_t* bytes = image.bytes.data();
    const std::size_t size = image.bytes.size();
    if (DecodeIco(bytes, size, image.width, image.height, out, true))
        return true;
    // A cursor resource: the hot spot, then the image as in a .ico.
    return size > 4 && DecodeIcoBitmap(bytes + 4, size - 4, out);
}

} // namespace

// With a colour bitmap, the mask bitmap just says where the background stays. Without one, the
// mask bitmap holds both planes, AND above XOR. The pixels are copied, so the caller still owns
// its bitmaps.
HICON CreateIconIndirect(PICONINFO piconinfo)
{
    if (!piconinfo || !piconinfo->hbmMask)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int mw = 0, mh = 0, mbits = 0;
    std::vector<std::uint32_t> maskPixels;
    if (!ReadBitmap(piconinfo->hbmMask, mw, mh, mbits, maskPixels))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_unique<IconObject>();
    if (piconinfo->hbmColor)
    {
        int cw = 0, ch = 0, cbits = 0;
        std::vector<std::uint32_t> colour;
        if (!ReadBitmap(piconinfo->hbmColor, cw, ch, cbits, colour) || ch > kMaxIconSide)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        icon->width = cw;
        icon->height = ch;
        // The fourth byte counts as alpha for a 32-bit bitmap with at least one non-zero value
        // there; if all are zero the icon is opaque and the mask decides.
        icon->alpha = cbits == 32 && std::any_of(colour.begin(), colour.end(),
                                                 [](std::uint32_t px) { return (px >> 24) != 0; });
        if (!icon->alpha)
            for (auto& px : colour)
                px &= 0x00FFFFFF;
        icon->colour = std::move(colour);
        // The mask is read where it overlaps the colour; outside it the image is opaque.
        icon->mask.assign(icon->colour.size(), 0);
        // The two bitmaps may differ in width, so each is indexed with its own: cw for the icon,
        // mw for the mask.
        for (int y = 0; y < std::min(ch, mh); ++y)
            for (int x = 0; x < std::min(cw, mw); ++x)
                icon->mask[static_cast<std::size_t>(y) * cw + x] =
                    (maskPixels[static_cast<std::size_t>(y) * mw + x] & 0x00FFFFFF) != 0;
    }
    else
    {
        // The height has to split into two equal planes: a 32 x 64 mask makes a 32 x 32 icon.
        if (mh < 2 || mh % 2 != 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        icon->mono = true;
        icon->width = mw;
        icon->height = mh / 2;
        // Number of pixels in one plane, and so also the index at which the XOR plane starts.
        const std::size_t half = static_cast<std::size_t>(mw) * icon->height;
        icon->mask.resize(half);
        icon->colour.resize(half);
        for (std::size_t i = 0; i < half; ++i)
        {
            icon->mask[i] = (maskPixels[i] & 0x00FFFFFF) != 0;
            icon->colour[i] = (maskPixels[half + i] & 0x00FFFFFF) ? 0x00FFFFFF : 0;
        }
    }
    return Add(std::move(icon));
}

// The reverse of CreateIconIndirect, for cursors as well. The bitmaps returned are new ones, and
// the caller has to delete them.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    IconObject icon;
    POINT cursorHotSpot{};
    const bool isIcon = piconinfo && Snapshot(hIcon, icon);
    const bool isCursor = piconinfo && !isIcon && CursorSnapshot(hIcon, icon, cursorHotSpot);
    if (!isIcon && !isCursor)
    {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    const int w = icon.width;
    // A monochrome icon has no colour bitmap to return, so its XOR plane goes below the AND plane
    // and doubles the height.
    const int maskHeight = icon.mono ? 2 * icon.height : icon.height;
    // Monochrome rows padded to 2 bytes, bit 1 (white) where the background stays.
    const std::size_t stride = ((static_cast<std::size_t>(w) + 15) / 16) * 2;
    std::vector<std::uint8_t> maskBits(stride * maskHeight, 0);
    auto setBit = [&](int x, int y)
    { maskBits[stride * y + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8)); };
    for (int y = 0; y < icon.height; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const std::size_t at = static_cast<std::size_t>(y) * w + x;
            if (icon.mask[at])
                setBit(x, y);
            if (icon.mono && (icon.colour[at] & 0x00FFFFFF))
                setBit(x, y + icon.height);
        }
    }
    HBITMAP mask = CreateBitmap(w, maskHeight, 1, 1, maskBits.data());
    HBITMAP colour = nullptr;
    if (!icon.mono)
    {
        colour = CreateBitmap(w, icon.height, 1, 32, icon.colour.data());
        if (!colour)
        {
            // Either both bitmaps are handed over or none: the one already made is deleted, and
            // the caller's structure is not written until both exist.
            if (mask)
                DeleteObject(mask);
            return FALSE;
        }
    }
    if (!mask)
    {
        if (colour)
            DeleteObject(colour);
        return FALSE;
    }
    piconinfo->fIcon = isIcon ? TRUE : FALSE;
    // An icon has no hot spot of its own and reports its centre, 16 for a side of 32.
    piconinfo->xHotspot = static_cast<DWORD>(isIcon ? w / 2 : cursorHotSpot.x);
    piconinfo->yHotspot = static_cast<DWORD>(isIcon ? icon.height / 2 : cursorHotSpot.y);
    piconinfo->hbmMask = mask;
    piconinfo->hbmColor = colour;
    return TRUE;
}

HICON CopyIcon(HICON hIcon)
{
    auto copy = std::make_unique<IconObject>();
    if (!Snapshot(hIcon, *copy))
    {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return nullptr;
    }
    // The copy belongs to the caller even when the source is a stock or resource icon, so
    // DestroyIcon must really remove it.
    copy->shared = false;
    return Add(std::move(copy));
}

BOOL DestroyIcon(HICON hIcon)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    auto it = reg.live.find(reinterpret_cast<std::uintptr_t>(hIcon));
    if (it == reg.live.end())
    {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    // For shared icons the call succeeds but removes nothing: the stock and resource maps still
    // give out this handle. Drawing under way works on its own snapshot, so erasing does not
    // affect it.
    if (!it->second->shared)
        reg.live.erase(it);
    return TRUE;
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (!lpIconName)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    Registry& reg = Reg();
    if (!hInstance)
    {
        const int id =
            IS_INTRESOURCE(lpIconName) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(lpIconName)) : 0;
        // Held while the stock icon is drawn too, so two threads cannot both create it. This is
        // why Register is called below and not Add. A failure is not remembered, and the next call
        // tries again.
        std::lock_guard<std::mutex> guard(reg.lock);
        auto it = reg.stock.find(id);
        if (it != reg.stock.end())
            return it->second;
        auto icon = StockIcon(id);
        if (!icon)
        {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        HICON h = Register(reg, std::move(icon));
        reg.stock[id] = h;
        return h;
    }
    const std::string key = ResourceKey(lpIconName);
    {
        // The lock is given up again while the resource is found and decoded, which makes the
        // second look further down necessary.
        std::lock_guard<std::mutex> guard(reg.lock);
        auto it = reg.resources.find({hInstance, key});
        if (it != reg.resources.end())
            return it->second;
    }
    HRSRC res = FindResourceA(hInstance, lpIconName, RT_ICON);
    if (!res)
        return nullptr; // FindResourceA set the error
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hInstance, res)));
    const DWORD size = SizeofResource(hInstance, res);
    const int side = GetSystemMetrics(SM_CXICON);
    auto icon = std::make_unique<IconObject>();
    // The image is chosen once, for the system icon size. Later loads return that same icon, even
    // if the system size has changed since.
    if (!data || !DecodeIco(data, size, side, GetSystemMetrics(SM_CYICON), *icon))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    icon->shared = true;
    std::lock_guard<std::mutex> guard(reg.lock);
    // Another thread may have loaded it meanwhile: keep the one handle.
    auto it = reg.resources.find({hInstance, key});
    // The icon just decoded is dropped here with its unique_ptr; it never got a handle.
    if (it != reg.resources.end())
        return it->second;
    HICON h = Register(reg, std::move(icon));
    reg.resources[{hInstance, key}] = h;
    return h;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
    (void)istepIfAniCur;
    IconObject icon;
    POINT hotSpot{};
    // Icons are looked up first, then cursors. Both lookups copy the picture, so no registry lock
    // is held while drawing.
    if (!Snapshot(hIcon, icon) && !CursorSnapshot(hIcon, icon, hotSpot))
    {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    // At least one of the mask and image flags has to be set. A size of 0 is allowed and replaced
    // below; a negative one is not.
    if (!hdc || !(diFlags & DI_NORMAL) || cxWidth < 0 || cyWidth < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (cxWidth == 0)
        cxWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon.width;
    if (cyWidth == 0)
        cyWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon.height;
    // Drawn small, an icon that has a small picture shows that one rather than the large one shrunk.
    if (icon.small && std::max(cxWidth, cyWidth) * 2 <= icon.small->width + icon.width)
    {
        // With pictures of 32 and 16, sizes up to 24 take the small one, as 24 * 2 = 16 + 32. The
        // extra pointer keeps that picture alive while the assignment overwrites icon, and
        // icon.small with it.
        std::shared_ptr<const IconObject> small = icon.small;
        icon = *small;
    }
    if (!hbrFlickerFreeDraw)
        return DrawParts(hdc, xLeft, yTop, cxWidth, cyWidth, icon, diFlags);

    // Off screen on the brush, then one copy.
    std::vector<std::uint32_t> blank(static_cast<std::size_t>(cxWidth) * cyWidth, 0);
    // The target changes in a single step, so the bare background never shows. The brush covers
    // the whole rectangle, so what was there before does not show through transparent parts.
    return WithPixels(hdc, cxWidth, cyWidth, blank,
                      [&](HDC mem)
                      {
                          RECT all{0, 0, cxWidth, cyWidth};
                          FillRect(mem, &all, hbrFlickerFreeDraw);
                          // If drawing fails, the copy is skipped and the target stays as it was.
                          if (!DrawParts(mem, 0, 0, cxWidth, cyWidth, icon, diFlags))
                              return FALSE;
                          return BitBlt(hdc, xLeft, yTop, cxWidth, cyWidth, mem, 0, 0, SRCCOPY);
                      });
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    // Size 0 without DI_DEFAULTSIZE means the icon's own size, not the system's.
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}

namespace win32
{

// The icon takes the size of the image chosen, which may differ from the one asked for, as nothing
// is scaled here. It is not shared, so the caller frees it with DestroyIcon.
HICON CreateIconFromIcoBytes(const std::uint8_t* data, std::size_t size, int cx, int cy)
{
    auto icon = std::make_unique<IconObject>();
    if (cx <= 0)
        cx = GetSystemMetrics(SM_CXICON);
    if (cy <= 0)
        cy = GetSystemMetrics(SM_CYICON);
    if (!DecodeIco(data, size, cx, cy, *icon))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return Add(std::move(icon));
}

// False for cursor handles, which are not in this registry. The answer holds for the moment of the
// call: another thread may destroy the icon right after.
bool IsIconHandle(HICON icon)
{
    Registry& reg = Reg();
    std::lock_guard<std::mutex> guard(reg.lock);
    return reg.live.count(reinterpret_cast<std::uintptr_t>(icon)) != 0;
}

} // namespace win32
