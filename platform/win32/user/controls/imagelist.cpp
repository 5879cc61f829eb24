/*
 * Implements the ImageList_* API on plain pixel vectors and uses GDI only at the edges, to read
 * source bitmaps and icons and to put results on a device context. Created lists are registered in
 * a global set, and public calls pass their handle through Live before using it. Adding or
 * replacing images converts the source into list-sized pixel arrays; drawing goes through
 * DrawImpl, which composes them over a copy of the destination. The last part keeps a single
 * global drag: BeginDrag copies an image, DragEnter ties it to a window or the screen, Show and
 * Hide paint it and restore what lay beneath, and EndDrag frees it.
 */
#include "controls/imagelist.h"

#include "bitblt.h"
#include "commctrl.h"
#include "dc.h"
#include "gdiobj.h"
#include "paint.h"
#include "sysmetrics.h"
#include "window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

// Every image is kept as straight-alpha pixels (0xAARRGGBB): a masked pixel has alpha 0, an
// opaque one 255. Drawing composes the image over a copy of the destination and writes it back,
// so masks, alpha, blending and background colours all take the same path.
struct HIMAGELIST__
{
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    // Each entry holds exactly cx * cy pixels, row by row from the top. The drawing and export
    // loops index by that size without checking, so whatever changes cx or cy must also discard
    // the images.
    std::vector<std::vector<uint32_t>> images;
    // Image index for each overlay slot, -1 when unset. Slot 0 stays unused, because an overlay
    // number of 0 in the draw style means no overlay.
    int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    HBITMAP infoImage = nullptr; // the strips ImageList_GetImageInfo hands out, made on demand
    HBITMAP infoMask = nullptr;
    bool shared = false; // a system list: ImageList_Destroy leaves it
};

namespace
{

// Upper bound for either side of an image, applied by both ImageList_Create and
// ImageList_SetIconSize.
constexpr int kMaxSide = 4096;

std::mutex g_mutex;
// The handles currently alive. ImageList_Create inserts and ImageList_Destroy erases, both under
// g_mutex.
std::set<HIMAGELIST> g_lists;

// Turns a caller's handle into a usable list, or nullptr if it is not registered. The pointer is
// only compared with the set, not dereferenced, so an arbitrary value is rejected. g_mutex is not
// recursive, so code already holding it must not call this.
HIMAGELIST Live(HIMAGELIST himl)
{
    std::lock_guard lock(g_mutex);
    return himl && g_lists.count(himl) ? himl : nullptr;
}

// Discards the cached strips. Whatever alters the images or their size must call this, or
// ImageList_GetImageInfo would keep handing out the old pixels. The list owns both bitmaps, so
// handles a caller got earlier end here too.
void DropInfo(HIMAGELIST list)
{
    if (list->infoImage)
        DeleteObject(list->infoImage);
    if (list->infoMask)
        DeleteObject(list->infoMask);
    list->infoImage = list->infoMask = nullptr;
}

BITMAPINFO TopDown32(int w, int h)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height asks GDI for top-down rows, so row y starts at y * w. At 32 bits per pixel
    // the rows need no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The bitmap's pixels as 32-bit rows, top first; false for anything that is not a bitmap.
bool ReadBitmap(HBITMAP hbm, int& w, int& h, int& depth, std::vector<uint32_t>& px)
{
    BITMAP bm{};
    if (!hbm || GetObjectA(hbm, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    w = bm.bmWidth;
    h = bm.bmHeight;
    // The bitmap's own depth, not that of the converted pixels. Slice uses it to decide whether
    // the top byte can be alpha.
    depth = bm.bmBitsPixel;
    px.assign(size_t(w) * size_t(h), 0);
    BITMAPINFO bi = TopDown32(w, h);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, hbm, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    return lines == h;
}

// Reorders a COLORREF (0x00BBGGRR) into the pixel layout used here: RGB(255, 0, 0) is 0x0000FF and
// becomes 0xFF0000.
uint32_t ColorOf(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// Cuts a bitmap (and its mask, or a key colour) into images of the list's size.
std::vector<std::vector<uint32_t>> Slice(HIMAGELIST list, HBITMAP hbmImage, HBITMAP hbmMask,
                                         const COLORREF* key)
{
    std::vector<std::vector<uint32_t>> out;
    int w = 0, h = 0, depth = 0;
    std::vector<uint32_t> px;
    if (!ReadBitmap(hbmImage, w, h, depth, px))
        return out;
    int mw = 0, mh = 0, mdepth = 0;
    std::vector<uint32_t> mask;
    // A mask counts only when the list was created with ILC_MASK; otherwise it is ignored and the
    // pixels stay opaque.
    const bool useMask = (list->flags & ILC_MASK) && hbmMask && ReadBitmap(hbmMask, mw, mh, mdepth, mask);
    // A 32-bit bitmap often leaves its top byte at zero. Alpha is believed only if at least one
    // pixel has some; otherwise the whole bitmap would turn transparent.
    bool ownAlpha = false;
    if (depth == 32)
        for (uint32_t p : px)
            if (p >> 24)
            {
                ownAlpha = true;
                break;
            }
    const uint32_t keyColor = key ? ColorOf(*key) : 0;
    // Whole images only: a bitmap 50 wide cut for cx = 16 gives 3 images and its last 2 columns
    // are dropped. One narrower than cx gives none, which callers treat as failure.
    const int count = w / list->cx;
    for (int n = 0; n < count; ++n)
    {
        // Starts out transparent, so rows below a bitmap shorter than cy remain empty.
        std::vector<uint32_t> image(size_t(list->cx) * size_t(list->cy), 0);
        for (int y = 0; y < list->cy && y < h; ++y)
            for (int x = 0; x < list->cx; ++x)
            {
                const int sx = n * list->cx + x;
                uint32_t p = px[size_t(y) * size_t(w) + size_t(sx)];
                uint32_t a = ownAlpha ? p >> 24 : 255;
                // A nonzero mask pixel means transparent. Pixels outside a mask smaller than the
                // image are left as they are.
                if (useMask && sx < mw && y < mh && (mask[size_t(y) * size_t(mw) + size_t(sx)] & 0xFFFFFF))
                    a = 0;
                if (key && (list->flags & ILC_MASK) && (p & 0xFFFFFF) == keyColor)
                    a = 0;
                // Fully transparent pixels are stored as plain 0, colour included, so they come
                // out black wherever alpha is disregarded.
                image[size_t(y) * size_t(list->cx) + size_t(x)] = a ? (a << 24 | (p & 0xFFFFFF)) : 0;
            }
        out.push_back(std::move(image));
    }
    return out;
}

// Blends the three colour channels from a towards b, with f256 running from 0 (all a) to 256 (all
// b). Adding 128 rounds to nearest: 0 and 255 at 128 give (32640 + 128) >> 8 = 128. The top byte
// of the result is 0.
uint32_t Mix(uint32_t a, uint32_t b, unsigned f256)
{
    uint32_t r = 0;
    for (int s = 0; s < 24; s += 8)
    {
        const unsigned ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
        r |= uint32_t((ca * (256 - f256) + cb * f256 + 128) >> 8) << s;
    }
    return r;
}

// Composes one image over the pixels beneath (opaque 0x00RRGGBB rows of width stride).
void Compose(const std::vector<uint32_t>& image, int cx, int sx, int sy, int w, int h, uint32_t* dst,
             int stride, UINT style, COLORREF bk, COLORREF fg)
{
    // Weight of the blend colour out of 256. If both blend bits are set, the 50 percent one wins.
    const unsigned blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
    const bool fgNone = fg == CLR_NONE;
    const uint32_t fgColor = ColorOf(fg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : fg);
    const bool fill = bk != CLR_NONE && !(style & ILD_TRANSPARENT);
    const uint32_t bkColor = ColorOf(bk);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t p = image[size_t(sy + y) * size_t(cx) + size_t(sx + x)];
            uint32_t& d = dst[size_t(y) * size_t(stride) + size_t(x)];
            unsigned a = p >> 24;
            if (style & ILD_MASK)
            {
                // Draws the mask itself in black and white: black where the image is at least half
                // opaque, white elsewhere. Colours, blending and fill play no part.
                d = a >= 128 ? 0 : 0xFFFFFF;
                continue;
            }
            // Ignores transparency, so pixels stored as 0 are painted black.
            if (style & ILD_IMAGE)
                a = 255;
            uint32_t c = p & 0xFFFFFF;
            if (blend && !fgNone)
                c = Mix(c, fgColor, blend);
            if (fill)
            {
                // Full alpha is raised to 256 because 255 would not quite reach the image colour:
                // 255 over 0 would give (65025 + 128) >> 8 = 254. After the fill the pixel is
                // opaque.
                c = Mix(bkColor, c, a == 255 ? 256 : a);
                a = 255;
            }
            // With no blend colour, the image is blended with the destination by lowering its
            // alpha: 255 becomes 127 at 50 percent and 191 at 25 percent. This follows the fill,
            // so a filled background fades as well.
            if (blend && fgNone)
                a = a * (256 - blend) >> 8;
            d = (a == 255 ? c : Mix(d & 0xFFFFFF, c, a)) & 0xFFFFFF;
        }
}

// Draws one image for ImageList_Draw, ImageList_DrawEx and the drag code. It copies the
// destination into a 32-bit section, composes in memory and copies the result back. A null list is
// accepted and returns false, so callers can pass Live's result straight in.
bool DrawImpl(HIMAGELIST list, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
              UINT style)
{
    if (!list || !hdc || i < 0 || i >= int(list->images.size()))
        return false;
    // Zero or negative extents mean the full image, and larger ones are cut to it: dx = 100 on a
    // 16-wide list draws 16 columns. Nothing is stretched.
    const int w = dx > 0 ? std::min(dx, list->cx) : list->cx;
    const int h = dy > 0 ? std::min(dy, list->cy) : list->cy;
    if (bk == CLR_DEFAULT)
        bk = list->bk;
    // A list without transparency fills with its colour, or draws the image whole.
    if (!(list->flags & ILC_MASK) && bk == CLR_NONE && !(list->flags & ILC_COLOR32))
        style |= ILD_IMAGE;
    void* bits = nullptr;
    BITMAPINFO bi = TopDown32(w, h);
    HBITMAP work = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!work)
        return false;
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, work);
    BitBlt(mem, 0, 0, w, h, hdc, x, y, SRCCOPY);
    // GDI may batch its calls, so the copy must be finished before the section's memory is read
    // directly.
    GdiFlush();
    auto* px = static_cast<uint32_t*>(bits);
    Compose(list->images[size_t(i)], list->cx, 0, 0, w, h, px, w, style, bk, fg);
    // The overlay number sits in bits 8 to 11 of the style, so 0x100 selects slot 1 and the
    // highest value, 15, still fits the array.
    const int overlay = int((style & ILD_OVERLAYMASK) >> 8);
    if (overlay > 0 && !(style & ILD_MASK))
    {
        const int oi = list->overlays[overlay];
        // Checked at draw time because images may have been removed since the overlay was set.
        if (oi >= 0 && oi < int(list->images.size()))
            Compose(list->images[size_t(oi)], list->cx, 0, 0, w, h, px, w, ILD_TRANSPARENT, CLR_NONE,
                    CLR_NONE);
    }
    BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
    // The section must leave the device context before it can be deleted, and deleting it also
    // frees the memory px points to.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(work);
    return true;
}

// The image scaled to the list's size (nearest pixel).
std::vector<uint32_t> Scaled(const std::vector<uint32_t>& px, int w, int h, int cx, int cy)
{
    std::vector<uint32_t> out(size_t(cx) * size_t(cy));
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            out[size_t(y) * size_t(cx) + size_t(x)] = px[size_t(y * h / cy) * size_t(w) + size_t(x * w / cx)];
    return out;
}

// Converts an icon to list-sized straight-alpha pixels in out, which is written only on success.
bool IconPixels(HICON icon, int cx, int cy, std::vector<uint32_t>& out)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return false;
    int w = 0, h = 0, depth = 0, mw = 0, mh = 0, md = 0;
    std::vector<uint32_t> color, mask;
    bool ok = ReadBitmap(info.hbmMask, mw, mh, md, mask);
    if (ok && info.hbmColor)
        ok = ReadBitmap(info.hbmColor, w, h, depth, color);
    else if (ok)
    {
        // A monochrome icon: the AND plane above the XOR plane.
        w = mw;
        h = mh / 2;
        // The lower half must be copied out before the mask is cut down to its upper half. A 32 x
        // 64 mask yields a 32 x 32 icon.
        color.assign(mask.begin() + std::ptrdiff_t(size_t(w) * size_t(h)), mask.end());
        mask.resize(size_t(w) * size_t(h));
        mh = h;
    }
    // GetIconInfo creates these bitmaps for the caller, so they are freed on the failure path as
    // well, before ok is tested.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (!ok || w <= 0 || h <= 0)
        return false;
    bool ownAlpha = false;
    for (uint32_t p : color)
        ownAlpha = ownAlpha || (p >> 24);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t c = color[size_t(y) * size_t(w) + size_t(x)];
            const bool masked = x < mw && y < mh && (mask[size_t(y) * size_t(mw) + size_t(x)] & 0xFFFFFF);
            // If any pixel carries alpha, alpha decides for the whole icon and the mask is
            // ignored; otherwise the mask makes a pixel either clear or opaque.
            const uint32_t a = ownAlpha ? c >> 24 : masked ? 0 : 255;
            px[size_t(y) * size_t(w) + size_t(x)] = a ? (a << 24 | (c & 0xFFFFFF)) : 0;
        }
    out = Scaled(px, w, h, cx, cy);
    return true;
}

} // namespace

// Returns nullptr if either side is outside 1 to kMaxSide. The caller owns the list and ends it
// with ImageList_Destroy.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow)
{
    (void)cGrow;
    if (cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide)
        return nullptr;
    auto* list = new HIMAGELIST__;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // cInitial is only a hint for reserving space, held to 0 to 256. The new list has no images,
    // and cGrow has no effect.
    list->images.reserve(size_t(std::clamp(cInitial, 0, 256)));
    std::lock_guard lock(g_mutex);
    g_lists.insert(list);
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    {
        // Checking and unregistering happen under one lock, so of two calls for the same handle
        // only one goes on to delete it.
        std::lock_guard lock(g_mutex);
        if (!himl || !g_lists.count(himl) || himl->shared)
            return FALSE;
        g_lists.erase(himl);
    }
    DropInfo(himl);
    delete himl;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    HIMAGELIST list = Live(himl);
    return list ? int(list->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount)
{
    HIMAGELIST list = Live(himl);
    if (!list || uNewCount > 65536)
        return FALSE;
    // Growing appends fully transparent images; shrinking drops them from the end.
    list->images.resize(uNewCount, std::vector<uint32_t>(size_t(list->cx) * size_t(list->cy), 0));
    DropInfo(list);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    HIMAGELIST list = Live(himl);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy)
{
    HIMAGELIST list = Live(himl);
    if (!list || cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide)
        return FALSE;
    list->cx = cx;
    list->cy = cy;
    // The stored arrays have the old dimensions, so changing the size empties the list, even when
    // the new size equals the old one.
    list->images.clear();
    DropInfo(list);
    return TRUE;
}

// Appends every image cut from the bitmap and returns the index of the first, or -1. A 48-wide
// strip added to a 16-wide list already holding 2 images returns 2 and leaves 5.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    HIMAGELIST list = Live(himl);
    if (!list)
        return -1;
    auto images = Slice(list, hbmImage, hbmMask, nullptr);
    if (images.empty())
        return -1;
    const int first = int(list->images.size());
    for (auto& image : images)
        list->images.push_back(std::move(image));
    DropInfo(list);
    return first;
}

// Like ImageList_Add, but pixels equal to crMask become transparent. Slice applies the key only to
// lists with ILC_MASK.
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    HIMAGELIST list = Live(himl);
    if (!list)
        return -1;
    auto images = Slice(list, hbmImage, nullptr, &crMask);
    if (images.empty())
        return -1;
    const int first = int(list->images.size());
    for (auto& image : images)
        list->images.push_back(std::move(image));
    DropInfo(list);
    return first;
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask)
{
    HIMAGELIST list = Live(himl);
    if (!list || i < 0 || i >= int(list->images.size()))
        return FALSE;
    auto images = Slice(list, hbmImage, hbmMask, nullptr);
    if (images.empty())
        return FALSE;
    // Only the first image of a wider strip is used.
    list->images[size_t(i)] = std::move(images.front());
    DropInfo(list);
    return TRUE;
}

// Puts an icon at index i, or appends it when i is -1. Returns the index used, or -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
    HIMAGELIST list = Live(himl);
    if (!list || i < -1 || i >= int(list->images.size()))
        return -1;
    std::vector<uint32_t> px;
    if (!IconPixels(hicon, list->cx, list->cy, px))
        return -1;
    if (i == -1)
    {
        list->images.push_back(std::move(px));
        i = int(list->images.size()) - 1;
    }
    else
        list->images[size_t(i)] = std::move(px);
    DropInfo(list);
    return i;
}

// Removes one image, or all of them when i is -1. Later images move down by one, so indexes a
// caller holds beyond i change.
BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    HIMAGELIST list = Live(himl);
    if (!list || i < -1 || i >= int(list->images.size()))
        return FALSE;
    if (i == -1)
        list->images.clear();
    else
        list->images.erase(list->images.begin() + i);
    DropInfo(list);
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags)
{
    (void)flags;
    HIMAGELIST list = Live(himl);
    if (!list || i < 0 || i >= int(list->images.size()))
        return nullptr;
    const auto& px = list->images[size_t(i)];
    std::vector<uint32_t> color(px.size());
    // One bit per pixel, with rows padded to 16 bits as CreateBitmap expects: 17 pixels take 32 /
    // 16 * 2 = 4 bytes.
    std::vector<uint8_t> mask(size_t((list->cx + 15) / 16 * 2) * size_t(list->cy), 0);
    const size_t maskStride = size_t((list->cx + 15) / 16 * 2);
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x)
        {
            const uint32_t p = px[size_t(y) * size_t(list->cx) + size_t(x)];
            color[size_t(y) * size_t(list->cx) + size_t(x)] = p;
            // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1. Only fully
            // clear pixels are masked; partly transparent ones rely on the alpha in the colour
            // bitmap.
            if (!(p >> 24))
                mask[size_t(y) * maskStride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(list->cx, list->cy, 1, 32, color.data());
    info.hbmMask = CreateBitmap(list->cx, list->cy, 1, 1, mask.data());
    HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect makes its own copies, so both bitmaps are released whether or not the
    // icon was created.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return icon;
}

// Describes where image i lies within one strip holding the whole list. The bitmaps still belong
// to the list: the caller must not delete them, and they last only until the images next change.
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo)
{
    HIMAGELIST list = Live(himl);
    if (!list || !pImageInfo || i < 0 || i >= int(list->images.size()))
        return FALSE;
    if (!list->infoImage)
    {
        // One row of images: the colours (transparent pixels black) and the mask beside them.
        const int n = int(list->images.size());
        const int w = list->cx * n;
        std::vector<uint32_t> color(size_t(w) * size_t(list->cy));
        const size_t maskStride = size_t((w + 15) / 16 * 2);
        std::vector<uint8_t> mask(maskStride * size_t(list->cy), 0);
        for (int k = 0; k < n; ++k)
            for (int y = 0; y < list->cy; ++y)
                for (int x = 0; x < list->cx; ++x)
                {
                    const uint32_t p = list->images[size_t(k)][size_t(y) * size_t(list->cx) + size_t(x)];
                    const int X = k * list->cx + x;
                    color[size_t(y) * size_t(w) + size_t(X)] = p;
                    if (!(p >> 24))
                        mask[size_t(y) * maskStride + size_t(X / 8)] |= uint8_t(0x80 >> (X % 8));
                }
        list->infoImage = CreateBitmap(w, list->cy, 1, 32, color.data());
        // Without ILC_MASK, infoMask stays null and callers get no mask bitmap.
        if (list->flags & ILC_MASK)
            list->infoMask = CreateBitmap(w, list->cy, 1, 1, mask.data());
    }
    *pImageInfo = IMAGEINFO{};
    pImageInfo->hbmImage = list->infoImage;
    pImageInfo->hbmMask = list->infoMask;
    // Image 2 of a 16-wide list spans columns 32 to 48, the right edge being exclusive.
    pImageInfo->rcImage = RECT{i * list->cx, 0, (i + 1) * list->cx, list->cy};
    return TRUE;
}

// Returns the previous colour. The stored pixels are unaffected, so the cached strips stay valid.
// CLR_NONE may mean either an unknown handle or a list without a background colour.
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    HIMAGELIST list = Live(himl);
    if (!list)
        return CLR_NONE;
    const COLORREF old = list->bk;
    list->bk = clrBk;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl)
{
    HIMAGELIST list = Live(himl);
    return list ? list->bk : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay)
{
    HIMAGELIST list = Live(himl);
    // Slot 0 is refused because DrawImpl reads it as no overlay; an iImage of -1 clears a slot.
    if (!list || iOverlay < 1 || iOverlay > 15 || iImage < -1 || iImage >= int(list->images.size()))
        return FALSE;
    list->overlays[iOverlay] = iImage;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    // Passing CLR_DEFAULT picks the list's own background colour and, for blended styles, the
    // system highlight colour.
    return DrawImpl(Live(himl), i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle) ? TRUE : FALSE;
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle)
{
    return DrawImpl(Live(himl), i, hdcDst, x, y, dx, dy, rgbBk, rgbFg, fStyle) ? TRUE : FALSE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST himl)
{
    HIMAGELIST list = Live(himl);
    if (!list)
        return nullptr;
    // The source's size already passed the limits in ImageList_Create. The shared mark and cached
    // strips are not carried over, so the copy can be destroyed even when the original cannot.
    HIMAGELIST copy = ImageList_Create(list->cx, list->cy, list->flags, 0, 0);
    copy->bk = list->bk;
    copy->images = list->images;
    std::copy(std::begin(list->overlays), std::end(list->overlays), std::begin(copy->overlays));
    return copy;
}

namespace win32
{

// Makes ImageList_Destroy refuse this list from now on. Unknown handles are ignored.
void MarkSharedImageList(HIMAGELIST himl)
{
    if (HIMAGELIST list = Live(himl))
        list->shared = true;
}

} // namespace win32

// The drag image.
namespace
{

// State of the one drag that can exist at a time. A non-null image means a drag has begun, entered
// that it has a target, and shown that it is painted now, with saved holding the pixels it covers.
struct DragState
{
    HIMAGELIST image = nullptr; // a copy of the dragged image, owned here
    POINT hotspot{};
    HWND lock = nullptr;
    bool entered = false;
    bool shown = false;
    POINT at{};              // the image's corner, relative to the lock window
    HBITMAP saved = nullptr; // what lies beneath while shown
    POINT savedAt{};
};

DragState g_drag;

// Uses the window DC, so drag positions count from the window's outer corner, not its client area.
// Without a lock window it draws on the whole screen. Callers release the DC with the same
// g_drag.lock.
HDC LockDC()
{
    return g_drag.lock ? GetWindowDC(g_drag.lock) : GetDC(nullptr);
}

// Puts the saved pixels back and frees them; does nothing if the image is not shown. It depends on
// lock, image and savedAt, so it must run before any of these are changed.
void Hide()
{
    if (!g_drag.shown || !g_drag.saved)
        return;
    if (g_drag.lock && !IsWindow(g_drag.lock))
    {
        // The window went with what lay beneath.
        DeleteObject(g_drag.saved);
        g_drag.saved = nullptr;
        g_drag.shown = false;
        return;
    }
    HDC dc = LockDC();
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, g_drag.saved);
    BitBlt(dc, g_drag.savedAt.x, g_drag.savedAt.y, g_drag.image->cx, g_drag.image->cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(g_drag.lock, dc);
    DeleteObject(g_drag.saved);
    g_drag.saved = nullptr;
    g_drag.shown = false;
}

// Paints the drag image at g_drag.at. Does nothing if it is already shown or DragEnter has not
// been called.
void Show()
{
    if (g_drag.shown || !g_drag.image || !g_drag.entered)
        return;
    HDC dc = LockDC();
    const int cx = g_drag.image->cx, cy = g_drag.image->cy;
    // What lies beneath must be saved before the image is drawn, or Hide would restore the image
    // itself.
    g_drag.saved = CreateCompatibleBitmap(dc, cx, cy);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, g_drag.saved);
    g_drag.savedAt = g_drag.at;
    BitBlt(mem, 0, 0, cx, cy, dc, g_drag.at.x, g_drag.at.y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DrawImpl(g_drag.image, 0, dc, g_drag.at.x, g_drag.at.y, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    ReleaseDC(g_drag.lock, dc);
    g_drag.shown = true;
}

} // namespace

// Prepares a drag but paints nothing; the image appears once ImageList_DragEnter is called.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot)
{
    HIMAGELIST list = Live(himlTrack);
    if (!list || iTrack < 0 || iTrack >= int(list->images.size()))
        return FALSE;
    // Ends a drag still in progress, restoring the screen and freeing its copy.
    ImageList_EndDrag();
    // ILC_MASK is forced on because Show draws with CLR_NONE. For a list with neither ILC_MASK nor
    // ILC_COLOR32, DrawImpl would then ignore transparency and paint clear pixels black.
    HIMAGELIST copy = ImageList_Create(list->cx, list->cy, list->flags | ILC_MASK, 1, 0);
    copy->images.push_back(list->images[size_t(iTrack)]);
    g_drag.image = copy;
    g_drag.hotspot = POINT{dxHotspot, dyHotspot};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y)
{
    if (!g_drag.image || (hwndLock && !IsWindow(hwndLock)))
        return FALSE;
    // Erases the image from the previous target while g_drag.lock still names it.
    Hide();
    g_drag.lock = hwndLock;
    g_drag.entered = true;
    // Converts the pointer position to the image's corner: x = 100 with a hotspot of 8 gives 92.
    g_drag.at = POINT{x - g_drag.hotspot.x, y - g_drag.hotspot.y};
    Show();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    if (!g_drag.image)
        return FALSE;
    // An image hidden by ImageList_DragShowNolock stays hidden, but its new position is kept for
    // the next Show.
    const bool wasShown = g_drag.shown;
    Hide();
    g_drag.at = POINT{x - g_drag.hotspot.x, y - g_drag.hotspot.y};
    if (wasShown)
        Show();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow)
{
    if (!g_drag.image)
        return FALSE;
    if (fShow)
        Show();
    else
        Hide();
    return TRUE;
}

BOOL ImageList_DragLeave(HWND hwndLock)
{
    (void)hwndLock;
    if (!g_drag.image)
        return FALSE;
    // Must precede clearing lock, which Hide needs to reach the right window. The image survives,
    // so the drag can enter another window.
    Hide();
    g_drag.entered = false;
    g_drag.lock = nullptr;
    return TRUE;
}

// Harmless without a drag. Hide comes first because it reads the image's size, which is gone after
// ImageList_Destroy.
void ImageList_EndDrag()
{
    if (!g_drag.image)
        return;
    Hide();
    ImageList_Destroy(g_drag.image);
    g_drag = DragState{};
}

// Reports the pointer position by adding the hotspot back to the corner; either output may be
// null. The returned list still belongs to the drag and is destroyed by ImageList_EndDrag.
HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot)
{
    if (!g_drag.image)
        return nullptr;
    if (ppt)
        *ppt = POINT{g_drag.at.x + g_drag.hotspot.x, g_drag.at.y + g_drag.hotspot.y};
    if (pptHotspot)
        *pptHotspot = g_drag.hotspot;
    return g_drag.image;
}
