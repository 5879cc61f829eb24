/*
 * Turns a scroll bar's range, page and position into pixels and back. Set keeps the numbers
 * consistent, Layout places arrows, track and thumb from them, and HitTest, PosFromThumbOffset and
 * Paint work on the layout they are given. A layout is a snapshot, so it has to be made again
 * after the model or the bar's rectangle changes. Sums over the range use 64 bits because max -
 * min can overflow an int.
 */
#include "scrollbarmodel.h"

#include "bitmap.h"
#include "brush.h"
#include "edge.h"
#include "paint.h"
#include "sysmetrics.h"

#include <algorithm>
#include <cstdint>

namespace win32::wnd
{

namespace
{

HBRUSH SysBrush(int color)
{
    // The window system's convention for passing a system colour as a brush: its index plus one,
    // so that index 0 does not look like a null handle.
    return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(color + 1));
}

void Fill(HDC hdc, RECT r, HBRUSH brush)
{
    // Empty pieces are normal here, such as the track before a thumb at its start.
    if (r.right > r.left && r.bottom > r.top)
        FillRect(hdc, &r, brush);
}

RECT Offset(RECT r, POINT o)
{
    return RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

// An arrow button of the bar: the frame control's scroll arrow, flat and shifted while pressed.
void ArrowButton(HDC hdc, RECT r, UINT part, bool pressed, bool disabled)
{
    // Drawn from a copy, so that r is unchanged for the edge below.
    RECT face = r;
    DrawFrameControl(hdc, &face, DFC_SCROLL,
                     part | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0) | (disabled ? DFCS_INACTIVE : 0));
    // The bar keeps its harder raised edge while up.
    if (!pressed)
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT);
}

} // namespace

int ScrollBarModel::Set(const SCROLLINFO& si)
{
    if (si.fMask & SIF_RANGE)
    {
        min = si.nMin;
        // A maximum below the minimum collapses the range to the single value nMin.
        max = std::max(si.nMin, si.nMax);
    }
    if (si.fMask & SIF_PAGE)
        page = si.nPage;
    // The page never exceeds the range.
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    if (static_cast<int64_t>(page) > span)
        page = static_cast<UINT>(span);
    if (si.fMask & SIF_POS)
        pos = si.nPos;
    // Clamped even when no position was passed, since a new range or page may have made the old
    // one too high. This must follow the range and page steps, which decide the limit.
    pos = Clamp(pos);
    trackPos = Clamp(trackPos);
    return pos;
}

void ScrollBarModel::Get(SCROLLINFO& si) const
{
    if (si.fMask & SIF_RANGE)
    {
        si.nMin = min;
        si.nMax = max;
    }
    if (si.fMask & SIF_PAGE)
        si.nPage = page;
    if (si.fMask & SIF_POS)
        si.nPos = pos;
    // Outside a drag the track position reads as the plain position.
    if (si.fMask & SIF_TRACKPOS)
        si.nTrackPos = tracking ? trackPos : pos;
}

int ScrollBarModel::MaxPos() const
{
    // The last page ends at max: range 0..100 with page 10 gives 91, while page 0 gives 100. The
    // result never falls below min, which Clamp needs for valid bounds.
    const int64_t top = page ? static_cast<int64_t>(max) - page + 1 : max;
    return static_cast<int>(std::max<int64_t>(top, min));
}

int ScrollBarModel::Clamp(int p) const
{
    return std::clamp(p, min, MaxPos());
}

bool ScrollBarModel::Scrollable() const
{
    // Range 0..100 holds 101 positions, so page 100 can still scroll by one and page 101 cannot.
    return max > min && static_cast<int64_t>(page) <= static_cast<int64_t>(max) - min;
}

ScrollBarLayout ScrollBarModel::Layout(const RECT& bar, bool vertical, bool enabled) const
{
    ScrollBarLayout l;
    l.bar = bar;
    l.vertical = vertical;
    const int length = std::max(0, vertical ? int(bar.bottom - bar.top) : int(bar.right - bar.left));
    const int thick = std::max(0, vertical ? int(bar.right - bar.left) : int(bar.bottom - bar.top));
    // A bar too short for two square arrows splits its length between them: length 20 and
    // thickness 16 give two arrows of 10 and no track.
    const int arrow = std::min(thick, length / 2);
    auto span = [&](int a, int b)
    {
        return vertical ? RECT{bar.left, bar.top + a, bar.right, bar.top + b}
                        : RECT{bar.left + a, bar.top, bar.left + b, bar.bottom};
    };
    l.up = span(0, arrow);
    l.down = span(length - arrow, length);
    l.trackStart = arrow;
    l.trackEnd = length - arrow;
    const int track = l.trackEnd - l.trackStart;
    const int minThumb = std::min(thick, 8);
    int thumb = thick;
    // The thumb takes the page's share of the track, but at least 8 pixels or the bar's thickness
    // if that is less. Length 200, thickness 16, range 0..99 and page 25 give a track of 168 and a
    // thumb of 42. Without a page it is square.
    if (page)
        thumb = std::max(minThumb, static_cast<int>(static_cast<int64_t>(track) * page /
                                                    (static_cast<int64_t>(max) - min + 1)));
    // A thumb that would fill the track is left out, as it could not move.
    l.hasThumb = enabled && Scrollable() && thumb < track && disabledArrows != ESB_DISABLE_BOTH;
    if (l.hasThumb)
    {
        l.thumbLength = thumb;
        const int at = tracking ? trackPos : pos;
        const int64_t room = MaxPos() - static_cast<int64_t>(min);
        // Maps min..MaxPos() onto the free part of the track. In the example above MaxPos() is 75
        // and 126 pixels are free, so position 25 puts the thumb 42 pixels into the track.
        const int off =
            room > 0 ? static_cast<int>((static_cast<int64_t>(at) - min) * (track - thumb) / room) : 0;
        l.thumb = span(l.trackStart + off, l.trackStart + off + thumb);
    }
    return l;
}

int ScrollBarModel::PosFromThumbOffset(const ScrollBarLayout& l, int offset) const
{
    // The inverse of the thumb placement in Layout: with 126 pixels free and 75 positions, offset
    // 42 gives (42 * 75 + 63) / 126 = 25.
    const int room = l.trackEnd - l.trackStart - l.thumbLength;
    if (room <= 0)
        return min;
    offset = std::clamp(offset, 0, room);
    const int64_t span = MaxPos() - static_cast<int64_t>(min);
    // Rounded to the nearest position, so that a thumb put back where it was keeps its position.
    return Clamp(static_cast<int>(min + (offset * span + room / 2) / room));
}

ScrollPart ScrollBarModel::HitTest(const ScrollBarLayout& l, POINT p)
{
    const RECT& b = l.bar;
    // Right and bottom edges are outside, so neighbouring parts never share a pixel.
    if (p.x < b.left || p.x >= b.right || p.y < b.top || p.y >= b.bottom)
        return ScrollPart::None;
    const int at = l.vertical ? p.y - b.top : p.x - b.left;
    if (at < l.trackStart)
        return ScrollPart::LineUp;
    if (at >= l.trackEnd)
        return ScrollPart::LineDown;
    // Without a thumb there is no page up or down to tell apart; the arrows were already tested.
    if (!l.hasThumb)
        return ScrollPart::None;
    const int thumbStart = l.vertical ? l.thumb.top - b.top : l.thumb.left - b.left;
    if (at < thumbStart)
        return ScrollPart::PageUp;
    if (at >= thumbStart + l.thumbLength)
        return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

void ScrollBarModel::Paint(HDC hdc, const ScrollBarLayout& l, POINT origin, bool enabled, ScrollPart pressed,
                           HBRUSH track) const
{
    const bool off = !enabled || !Scrollable();
    ArrowButton(hdc, Offset(l.up, origin), l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT,
                pressed == ScrollPart::LineUp, off || (disabledArrows & ESB_DISABLE_LTUP));
    ArrowButton(hdc, Offset(l.down, origin), l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT,
                pressed == ScrollPart::LineDown, off || (disabledArrows & ESB_DISABLE_RTDN));
    RECT all = l.vertical ? RECT{l.bar.left, l.bar.top + l.trackStart, l.bar.right, l.bar.top + l.trackEnd}
                          : RECT{l.bar.left + l.trackStart, l.bar.top, l.bar.left + l.trackEnd, l.bar.bottom};
    all = Offset(all, origin);
    if (!l.hasThumb)
    {
        Fill(hdc, all, track);
        return;
    }
    const RECT thumb = Offset(l.thumb, origin);
    // The track is split around the thumb so that the pressed side alone can be darkened.
    RECT before = all, after = all;
    if (l.vertical)
    {
        before.bottom = thumb.top;
        after.top = thumb.bottom;
    }
    else
    {
        before.right = thumb.left;
        after.left = thumb.right;
    }
    Fill(hdc, before, pressed == ScrollPart::PageUp ? SysBrush(COLOR_3DDKSHADOW) : track);
    Fill(hdc, after, pressed == ScrollPart::PageDown ? SysBrush(COLOR_3DDKSHADOW) : track);
    Fill(hdc, thumb, SysBrush(COLOR_3DFACE));
    RECT edge = thumb;
    DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
}

// Each call returns the same brush, so callers must not delete it.
HBRUSH DefaultScrollTrackBrush()
{
    // Made once, from the colours of that moment, like the rest of the look.
    static HBRUSH brush = []
    {
        const COLORREF a = GetSysColor(COLOR_3DHIGHLIGHT), b = GetSysColor(COLOR_SCROLLBAR);
        uint32_t bits[64];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const COLORREF c = ((x + y) & 1) ? b : a;
                // The bitmap wants red in the high byte and blue in the low one, the reverse of a
                // COLORREF.
                bits[y * 8 + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        HBRUSH made = nullptr;
        if (HBITMAP bm = CreateBitmap(8, 8, 1, 32, bits))
        {
            made = CreatePatternBrush(bm);
            // A pattern brush does not depend on its bitmap afterwards, so this can go at once.
            DeleteObject(bm);
        }
        return made ? made : GetSysColorBrush(COLOR_SCROLLBAR);
    }();
    return brush;
}

void PaintSizeGrip(HDC hdc, const RECT& r)
{
    Fill(hdc, r, SysBrush(COLOR_3DFACE));
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    // Three pairs of diagonal lines, light then shadow, toward the bottom-right corner.
    for (int k = 0; k < 3; ++k)
    {
        // Distance of each diagonal's foot from the right edge: 3, 7 and 11 pixels.
        const int d = 4 * k + 3;
        for (int i = 0; i < d && i < size; ++i)
        {
            const int x = r.right - d + i, y = r.bottom - 1 - i;
            Fill(hdc, RECT{x, y, x + 1, y + 1}, SysBrush(COLOR_3DHIGHLIGHT));
            Fill(hdc, RECT{x + 1, y, x + 3, y + 1}, SysBrush(COLOR_3DSHADOW));
        }
    }
}

} // namespace win32::wnd
