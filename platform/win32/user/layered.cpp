/*
 * Gives windows their transparency: it turns a window's layered fields into what the display
 * driver needs and holds the programs' functions that set them. A window takes one of two ways:
 * SetLayeredWindowAttributes blends what the window paints, UpdateLayeredWindow shows pixels
 * copied from a DC, and layeredByUpdate tells which is in force. Both change the fields under the
 * window lock and then call SendToNative. Once attributes are set, UpdateLayeredWindow is refused
 * until Reset clears them, while the change the other way is open at any time.
 */
#include "layered.h"

#include "dc.h"
#include "error.h"
#include "windowimpl.h"
#include "wndtree.h"

#include <cstdint>

using namespace win32::wnd;

namespace win32::wnd::layered
{

// Gives the driver's default layering while the style is missing or neither way has set the window
// yet.
display::Layering LayeringOf(const Window* w)
{
    display::Layering l;
    if (!(w->exStyle & WS_EX_LAYERED) || !w->layeredSet)
        return l;
    l.layered = true;
    const COLORREF key = w->layeredKey;
    // A COLORREF has red in its low byte, the driver's key has it in the highest of the three:
    // 0x0080FF becomes 0xFF8000.
    l.key = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    if (w->layeredByUpdate)
    {
        // ULW_OPAQUE wins over the key and alpha bits, which are then not looked at.
        if (w->layeredFlags & ULW_OPAQUE)
            return l;
        l.colorKey = (w->layeredFlags & ULW_COLORKEY) != 0;
        if (w->layeredFlags & ULW_ALPHA)
        {
            l.alpha = w->layeredAlpha;
            l.perPixel = w->layeredPerPixel;
        }
        return l;
    }
    l.colorKey = (w->layeredFlags & LWA_COLORKEY) != 0;
    if (w->layeredFlags & LWA_ALPHA)
        l.alpha = w->layeredAlpha;
    return l;
}

// The three values are worked out from the window's fields as they are now, so callers change the
// fields first.
void SendToNative(Window* w)
{
    if (!w->native)
        return;
    display::GetDriver().SetLayering(w->native, LayeringOf(w));
    display::GetDriver().SetStyle(w->native, NativeStyleOf(w));
    display::GetDriver().SetVisible(w->native, ShowsNatively(w));
}

void Reset(Window* w)
{
    w->layeredSet = false;
    w->layeredByUpdate = false;
    w->layeredPerPixel = false;
    w->layeredFlags = 0;
    w->layeredAlpha = 255;
    w->layeredKey = 0;
    w->layeredPixels.reset();
    SendToNative(w);
    // Without the style the painted pixels show again.
    if (w->surface)
        w->dirty = raster::Region(raster::Rect(0, 0, w->surface->width, w->surface->height));
}

// WS_EX_TRANSPARENT counts only together with the layered style. A layered window that has not
// been set yet also lets the mouse through.
bool LetsMouseThrough(const Window* w)
{
    return (w->exStyle & WS_EX_LAYERED) && ((w->exStyle & WS_EX_TRANSPARENT) || !w->layeredSet);
}

} // namespace win32::wnd::layered

namespace
{

// The longest side allowed; the area may be at most a quarter of its square, so 16384 by 4096
// passes and 16384 by 4097 fails.
constexpr int kMaxSide = 16384;

// The source's pixels at `from` (logical coordinates), `size` of them; what lies outside the
// source is transparent.
bool CopySource(HDC hdcSrc, POINT from, SIZE size, raster::OwnedSurface& out)
{
    win32::DeviceContext* dc = win32::DCOf(hdcSrc);
    if (!dc)
        return false;
    const raster::Surface* src = dc->Target();
    const POINT offset = dc->LogicalToSurfaceOffset();
    // Pixels the loops skip stay 0, which is transparent: with from.x -2 and no offset, columns 0
    // and 1 stay clear and column 2 gets the source's column 0.
    out.Resize(size.cx, size.cy, 0);
    if (!src || src->IsEmpty())
        return true;
    for (int y = 0; y < size.cy; ++y)
    {
        const int sy = from.y + offset.y + y;
        if (sy < 0 || sy >= src->height)
            continue;
        const uint32_t* row = src->Row(sy);
        for (int x = 0; x < size.cx; ++x)
        {
            const int sx = from.x + offset.x + x;
            if (sx >= 0 && sx < src->width)
                out.Row(y)[x] = row[sx];
        }
    }
    return true;
}

} // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    Guard guard(Lock());
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->layeredKey = crKey;
    w->layeredAlpha = bAlpha;
    // Other bits are dropped without an error.
    w->layeredFlags = dwFlags & (LWA_ALPHA | LWA_COLORKEY);
    w->layeredSet = true;
    // From now on the window shows what it paints.
    w->layeredByUpdate = false;
    w->layeredPerPixel = false;
    w->layeredPixels.reset();
    layered::SendToNative(w);
    if (IsVisibleChain(w))
        InvalidateWindowArea(w, raster::Region(raster::Rect(0, 0, w->Width(), w->Height())), true, true,
                             true);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
    Guard guard(Lock());
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    // A window filled by UpdateLayeredWindow has no attributes to give, so it fails like one never
    // set.
    if (!(w->exStyle & WS_EX_LAYERED) || !w->layeredSet || w->layeredByUpdate)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pcrKey)
        *pcrKey = w->layeredKey;
    if (pbAlpha)
        *pbAlpha = w->layeredAlpha;
    if (pdwFlags)
        *pdwFlags = w->layeredFlags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hWnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc,
                         COLORREF crKey, BLENDFUNCTION* pblend, DWORD dwFlags)
{
    (void)hdcDst;
    int width = 0, height = 0;
    {
        // This lock covers the checks only: the copy and SetWindowPos come after its block, and
        // the window is then looked up again.
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        // A window whose attributes were set takes no pixels until its layered style is set anew.
        const bool usable = (w->exStyle & WS_EX_LAYERED) && !(w->layeredSet && !w->layeredByUpdate);
        // Bounded so that a wrong size cannot ask for memory beyond any screen.
        const bool badSize =
            psize && (psize->cx <= 0 || psize->cy <= 0 || psize->cx > kMaxSide || psize->cy > kMaxSide ||
                      int64_t(psize->cx) * psize->cy > int64_t(kMaxSide) * kMaxSide / 4);
        const bool badBlend = (dwFlags & ULW_ALPHA) && !pblend;
        if (!usable || badSize || badBlend || (dwFlags & ~DWORD(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE)) ||
            (hdcSrc && !psize))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        width = psize ? psize->cx : w->Width();
        height = psize ? psize->cy : w->Height();
        // Without a source the pixels stay, and so must their size.
        if (!hdcSrc &&
            (!w->layeredPixels || w->layeredPixels->width != width || w->layeredPixels->height != height))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }

    // Copied before the window moves, so a bad DC fails the call with nothing changed.
    raster::OwnedSurface pixels;
    if (hdcSrc && !CopySource(hdcSrc, pptSrc ? *pptSrc : POINT{0, 0}, SIZE{width, height}, pixels))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    UINT swp = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!pptDst)
        swp |= SWP_NOMOVE;
    if (!psize)
        swp |= SWP_NOSIZE;
    if (!(swp & SWP_NOMOVE) || !(swp & SWP_NOSIZE))
        SetWindowPos(hWnd, nullptr, pptDst ? pptDst->x : 0, pptDst ? pptDst->y : 0, width, height, swp);

    {
        Guard guard(Lock());
        // SetWindowPos can run the window's own procedure, which may destroy the window, so the
        // earlier pointer is not used again.
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        if (hdcSrc)
            w->layeredPixels = std::make_unique<raster::OwnedSurface>(std::move(pixels));
        w->layeredFlags = dwFlags;
        w->layeredKey = crKey;
        w->layeredAlpha = pblend ? pblend->SourceConstantAlpha : 255;
        w->layeredPerPixel = pblend && (pblend->AlphaFormat & AC_SRC_ALPHA);
        w->layeredSet = true;
        w->layeredByUpdate = true;
        layered::SendToNative(w);
        w->dirty = raster::Region(raster::Rect(0, 0, width, height));
    }
    // Comes after the block above, whose guard has ended by then.
    PresentThreadWindows();
    return TRUE;
}
