// DrawEdge (declared in edge.h).
#include "edge.h"

#include "dc.h"
#include "error.h"
#include "gdipaint.h"
#include "rect.h"
#include "sysmetrics.h"

#include <algorithm>
#include <cmath>

using win32::DCOf;
using win32::DeviceContext;

namespace
{

// Copies the brush into the logical rectangle.
void FillLogical(DeviceContext& dc, win32::Painter& painter, const RECT& r, const win32::BrushFill& brush)
{
    const raster::Rect s = dc.LogicalToSurface(r).Normalized();
    if (!s.IsEmpty())
        painter.Brush(raster::Region(s), brush, R2_COPYPEN);
}

win32::BrushFill Solid(COLORREF colour)
{
    win32::BrushFill fill;
    fill.valid = true;
    fill.colour = colour & 0x00FFFFFF;
    return fill;
}

} // namespace

// Works from the outside in: picks a colour pair for each border, paints the outer one, shrinks r
// by the sides painted, paints the inner one in what is left, then fills the middle. *qrc changes
// only at the end, with BF_ADJUST. EDGE_SUNKEN with BF_RECT turns 13 by 13 into 9 by 9.
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !qrc)
        return FALSE;
    if (grfFlags & BF_DIAGONAL)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            RECT r = *qrc;
            const bool soft = grfFlags & BF_SOFT;
            const bool flat = grfFlags & BF_FLAT, mono = grfFlags & BF_MONO;
            // Colours of the two borders: top-left and bottom-right; -1 where a border is absent.
            struct Pair
            {
                int topLeft = -1, bottomRight = -1;
            };
            Pair outer, inner;
            // BF_MONO is tested first and so wins over BF_FLAT. In both styles raised and sunken
            // look alike, as one colour serves all four sides of a border.
            if (mono)
            {
                if (edge & BDR_OUTER)
                    outer = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
                if (edge & BDR_INNER)
                    inner = {COLOR_WINDOW, COLOR_WINDOW};
            }
            else if (flat)
            {
                if (edge & BDR_OUTER)
                    outer = {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
                if (edge & BDR_INNER)
                    inner = {COLOR_BTNFACE, COLOR_BTNFACE};
            }
            else
            {
                // The raised bit is tested first, so an edge with both bits of a border set draws
                // it raised. BF_SOFT changes only the top-left colour.
                if (edge & BDR_RAISEDOUTER)
                    outer = {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
                else if (edge & BDR_SUNKENOUTER)
                    outer = {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
                if (edge & BDR_RAISEDINNER)
                    inner = {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
                else if (edge & BDR_SUNKENINNER)
                    inner = {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
            }
            for (const Pair& p : {outer, inner})
            {
                // A border that was not asked for is skipped before r shrinks, so an inner border
                // alone is drawn at the outer rim. The size test keeps a thin rectangle from being
                // painted past its own sides: at 2 wide, an outer border on left and right leaves
                // no room for the inner one.
                if (p.topLeft < 0 || r.right <= r.left || r.bottom <= r.top)
                    continue;
                const win32::BrushFill tl = Solid(GetSysColor(p.topLeft)),
                                       br = Solid(GetSysColor(p.bottomRight));
                // Light lines first; the dark ones then take the top-right and bottom-left corners.
                if (grfFlags & BF_TOP)
                    FillLogical(*dc, painter, RECT{r.left, r.top, r.right, r.top + 1}, tl);
                if (grfFlags & BF_LEFT)
                    FillLogical(*dc, painter, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
                if (grfFlags & BF_BOTTOM)
                    FillLogical(*dc, painter, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
                if (grfFlags & BF_RIGHT)
                    FillLogical(*dc, painter, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
                // Only painted sides move in, so with BF_TOP alone the inner line lies under the
                // outer one at full width.
                r.left += (grfFlags & BF_LEFT) ? 1 : 0;
                r.top += (grfFlags & BF_TOP) ? 1 : 0;
                r.right -= (grfFlags & BF_RIGHT) ? 1 : 0;
                r.bottom -= (grfFlags & BF_BOTTOM) ? 1 : 0;
            }
            if ((grfFlags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
                FillLogical(*dc, painter, r,
                            Solid(GetSysColor((flat || mono) ? COLOR_WINDOW : COLOR_BTNFACE)));
            if (grfFlags & BF_ADJUST)
                *qrc = r;
            return true;
        });
}

namespace
{

// Fills a half-open rectangle, right and bottom excluded, so one pixel is x, y, x + 1, y + 1.
// Empty spans are dropped, which spares the glyph code its own checks. The brush belongs to the
// system and must not be deleted here.
void Span(HDC hdc, int left, int top, int right, int bottom, int colourIndex)
{
    if (right <= left || bottom <= top)
        return;
    const RECT r{left, top, right, bottom};
    FillRect(hdc, &r, GetSysColorBrush(colourIndex));
}

// The tick of a check box: seven columns three pixels tall, down then up.
void DrawTick(HDC hdc, int x, int y, int colourIndex)
{
    // Each entry is the top row of one column. The stroke starts at 2, falls to 4 in the third
    // column and climbs to 0, so with columns 3 pixels tall the tick covers 7 by 7.
    static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        Span(hdc, x + i, y + kDrop[i], x + i + 1, y + kDrop[i] + 3, colourIndex);
}

bool CheckBox(HDC hdc, const RECT& rc, UINT state)
{
    // A 13-pixel box centred on the rectangle, as Windows draws it whatever the rectangle's size.
    const int size = std::min<int>(13, std::min(rc.right - rc.left, rc.bottom - rc.top));
    // Right and bottom are placeholders until the next two lines derive them from the corner. In a
    // 20 by 16 rectangle at 0, 0 the 13-pixel box starts at 3, 1.
    RECT box{rc.left + (rc.right - rc.left - size) / 2, rc.top + (rc.bottom - rc.top - size) / 2, 0, 0};
    box.right = box.left + size;
    box.bottom = box.top + size;
    const bool flat = state & (DFCS_FLAT | DFCS_MONO);
    DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (flat ? BF_FLAT : 0));
    const bool grey =
        (state & (DFCS_PUSHED | DFCS_INACTIVE)) || (state & DFCS_BUTTON3STATE && state & DFCS_CHECKED);
    Span(hdc, box.left, box.top, box.right, box.bottom, grey ? COLOR_BTNFACE : COLOR_WINDOW);
    if (state & DFCS_CHECKED)
    {
        const int ink = (state & (DFCS_INACTIVE | DFCS_BUTTON3STATE)) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
        DrawTick(hdc, box.left + (box.right - box.left - 7) / 2, box.top + (box.bottom - box.top - 7) / 2,
                 ink);
    }
    return true;
}

// Classifies each pixel by its distance d from the centre. At the full size of 12 the centre is
// 5.5 and the radius 6: d from 5 up to 6 is the outer ring, from 4 up to 5 the inner ring, and
// below 2.5 the dot. Pixels at 6 or more are left untouched, so the corners keep their background.
bool RadioCircle(HDC hdc, const RECT& rc, UINT state)
{
    const int size = std::min<int>(12, std::min(rc.right - rc.left, rc.bottom - rc.top));
    const int x0 = rc.left + (rc.right - rc.left - size) / 2, y0 = rc.top + (rc.bottom - rc.top - size) / 2;
    const double c = (size - 1) / 2.0, r = size / 2.0;
    const bool grey = state & (DFCS_PUSHED | DFCS_INACTIVE);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const double d = std::hypot(x - c, y - c);
            // The upper-left half of each ring is the dark one.
            const bool upperLeft = (x - c) + (y - c) < 0;
            int colour = -1;
            if (state & DFCS_BUTTONRADIOMASK)
                colour = d < r ? COLOR_WINDOWTEXT : -1;
            else if (d >= r)
                colour = -1;
            else if (d >= r - 1)
                colour = upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
            else if (d >= r - 2)
                colour = upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
            else if ((state & DFCS_CHECKED) && d < r / 3.0 + 0.5)
                colour = (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
            else
                colour = grey ? COLOR_BTNFACE : COLOR_WINDOW;
            if (colour >= 0)
                Span(hdc, x0 + x, y0 + y, x0 + x + 1, y0 + y + 1, colour);
        }
    return true;
}

// A raised button (sunken when pushed) with its face filled; returns the face, shifted one pixel
// down and right when pushed, as the glyph moves.
RECT ButtonFace(HDC hdc, const RECT& rc, UINT state)
{
    // Flat and mono win over pushed and checked, and draw one border instead of two, so the face
    // loses 1 pixel a side rather than 2. The shift comes after the fill and moves only the
    // returned rectangle: a raised 16 by 14 button at 0, 0 gives 2, 2, 14, 12, a pushed one 3, 3,
    // 15, 13.
    RECT r = rc;
    if (state & (DFCS_FLAT | DFCS_MONO))
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE | BF_ADJUST | BF_FLAT);
    else if (state & (DFCS_PUSHED | DFCS_CHECKED))
        DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
    else
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | BF_SOFT);
    if (state & DFCS_PUSHED)
        OffsetRect(&r, 1, 1);
    return r;
}

// Glyphs are drawn by a painter of spans in a square cell; inactive ones twice, light then grey.
using GlyphPainter = void (*)(HDC, int x, int y, int size, int colour);

void CloseGlyph(HDC hdc, int x, int y, int size, int colour)
{
    // Two diagonals, two pixels thick.
    for (int i = 0; i < size; ++i)
    {
        // Both strokes reach one column past the cell. With size 8 the first row fills columns 0
        // to 1 and 7 to 8, which keeps the cross symmetrical over 9 columns.
        Span(hdc, x + i, y + i, x + i + 2, y + i + 1, colour);
        Span(hdc, x + size - i - 1, y + i, x + size - i + 1, y + i + 1, colour);
    }
}

void MinGlyph(HDC hdc, int x, int y, int size, int colour)
{
    Span(hdc, x + 1, y + size - 2, x + size - 1, y + size, colour);
}

void MaxGlyph(HDC hdc, int x, int y, int size, int colour)
{
    Span(hdc, x, y, x + size, y + 2, colour);
    Span(hdc, x, y + size - 1, x + size, y + size, colour);
    Span(hdc, x, y, x + 1, y + size, colour);
    Span(hdc, x + size - 1, y, x + size, y + size, colour);
}

void RestoreGlyph(HDC hdc, int x, int y, int size, int colour)
{
    const int w = size * 2 / 3;
    // The back window, then the front one over its lower left.
    Span(hdc, x + size - w, y, x + size, y + 2, colour);
    Span(hdc, x + size - 1, y, x + size, y + w, colour);
    const int fy = y + size - w;
    Span(hdc, x, fy, x + w, fy + 2, colour);
    Span(hdc, x, fy + w - 1, x + w, fy + w, colour);
    Span(hdc, x, fy, x + 1, fy + w, colour);
    Span(hdc, x + w - 1, fy, x + w, fy + w, colour);
    // Spans only add ink, so the part of the back window hidden by the front one has to be left
    // out: its left side stops at fy and its bottom line starts at x + w.
    Span(hdc, x + size - w, y, x + size - w + 1, fy, colour);
    Span(hdc, x + w, y + w - 1, x + size, y + w, colour);
}

void HelpGlyph(HDC hdc, int x, int y, int size, int colour)
{
    // A question mark six pixels wide and nine tall, centred in the cell.
    static const char* const kRows[9] = {".####.", "##..##", "....##", "...##.", "..##..",
                                         "..##..", "......", "..##..", "..##.."};
    // The bitmap does not scale; size only centres it, so it sticks out of a cell less than 6 wide
    // or 9 tall.
    const int left = x + (size - 6) / 2, top = y + (size - 9) / 2;
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 6; ++col)
            if (kRows[row][col] == '#')
                Span(hdc, left + col, top + row, left + col + 1, top + row + 1, colour);
}

void Arrow(HDC hdc, int x, int y, int size, UINT part, int colour)
{
    // A solid triangle, `size` wide at its base.
    const int half = (size + 1) / 2;
    // Each step trims one pixel from both ends: size 7 gives lines of 7, 5, 3 and 1. Up and left
    // count back from half - 1, which puts the base on the far side and the tip at the cell's top
    // or left edge.
    for (int i = 0; i < half; ++i)
    {
        const int from = i, to = size - i;
        switch (part)
        {
        case DFCS_SCROLLUP:
            Span(hdc, x + from, y + half - 1 - i, x + to, y + half - i, colour);
            break;
        case DFCS_SCROLLLEFT:
            Span(hdc, x + half - 1 - i, y + from, x + half - i, y + to, colour);
            break;
        case DFCS_SCROLLRIGHT:
            Span(hdc, x + i, y + from, x + i + 1, y + to, colour);
            break;
        default: // down and the combo box
            Span(hdc, x + from, y + i, x + to, y + i + 1, colour);
            break;
        }
    }
}

void SizeGrip(HDC hdc, const RECT& rc, bool mirrored)
{
    // Three ridges across the corner, each a light line over two shadow lines, as x + y = constant
    // (mirrored: the lower-left corner).
    const int size = std::min(rc.right - rc.left, rc.bottom - rc.top);
    static const int kInk[3] = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    for (int ridge = 0; ridge < 3; ++ridge)
        for (int line = 0; line < 3; ++line)
        {
            // A line has offset + 1 pixels. Size 16 gives offsets 14, 13, 12, then 10, 9, 8, then
            // 6, 5, 4; the value skipped between ridges leaves a one-pixel gap. In a small
            // rectangle the offset can turn negative, and that line is dropped.
            const int offset = size - 2 - 4 * ridge - line; // the line's distance from the corner
            for (int i = 0; i <= offset && offset >= 0; ++i)
            {
                const int y = rc.bottom - 1 - i;
                const int x = mirrored ? rc.left + offset - i : rc.right - 1 - offset + i;
                Span(hdc, x, y, x + 1, y + 1, kInk[line]);
            }
        }
}

} // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    if (!DCOf(hdc) || !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top)
        return FALSE;
    const RECT rc = *lprc;
    switch (uType)
    {
    case DFC_BUTTON:
        if (uState & DFCS_BUTTONPUSH)
        {
            const RECT face = ButtonFace(hdc, rc, uState);
            if (uState & DFCS_ADJUSTRECT)
                *lprc = face;
            return TRUE;
        }
        // DFCS_BUTTONCHECK is 0 and cannot be tested for, so the check box is what remains once
        // the push and radio bits are ruled out.
        if (uState & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK))
            return RadioCircle(hdc, rc, uState);
        return CheckBox(hdc, rc, uState);
    case DFC_CAPTION:
    {
        const RECT face = ButtonFace(hdc, rc, uState);
        GlyphPainter paint = nullptr;
        switch (uState & 0xFF)
        {
        case DFCS_CAPTIONCLOSE:
            paint = CloseGlyph;
            break;
        case DFCS_CAPTIONMIN:
            paint = MinGlyph;
            break;
        case DFCS_CAPTIONMAX:
            paint = MaxGlyph;
            break;
        case DFCS_CAPTIONRESTORE:
            paint = RestoreGlyph;
            break;
        case DFCS_CAPTIONHELP:
            paint = HelpGlyph;
            break;
        default:
            return FALSE;
        }
        // The glyph fills about half of the face, centred.
        const int fw = face.right - face.left, fh = face.bottom - face.top;
        // Two thirds of the face's shorter side, but at least 3: a 12 by 10 face gives 6.
        const int size = std::max(3, std::min(fw, fh) * 2 / 3);
        const int x = face.left + (fw - size) / 2, y = face.top + (fh - size) / 2;
        if (uState & DFCS_INACTIVE)
        {
            // The light copy goes first, one pixel down and right, so that the grey glyph covers
            // all but its lower right fringe.
            paint(hdc, x + 1, y + 1, size, COLOR_BTNHIGHLIGHT);
            paint(hdc, x, y, size, COLOR_BTNSHADOW);
        }
        else
            paint(hdc, x, y, size, COLOR_BTNTEXT);
        return TRUE;
    }
    case DFC_SCROLL:
    {
        const UINT part = uState & 0xFF;
        if (part == DFCS_SCROLLSIZEGRIP || part == DFCS_SCROLLSIZEGRIPRIGHT)
        {
            Span(hdc, rc.left, rc.top, rc.right, rc.bottom, COLOR_BTNFACE);
            SizeGrip(hdc, rc, part == DFCS_SCROLLSIZEGRIPRIGHT);
            return TRUE;
        }
        // The size grips were handled above, so the parts still valid are 0 to 3 and 5. Testing
        // before ButtonFace means a refused part paints nothing.
        if (part > DFCS_SCROLLCOMBOBOX || part == 4)
            return FALSE;
        const RECT face = ButtonFace(hdc, rc, uState);
        const int fw = face.right - face.left, fh = face.bottom - face.top;
        const bool vertical = part == DFCS_SCROLLUP || part == DFCS_SCROLLDOWN || part == DFCS_SCROLLCOMBOBOX;
        // The base runs across the arrow's direction: about half the face, odd so the tip is one pixel.
        int base = std::max(3, (vertical ? fw : fh) / 2 + 1);
        // Arrow narrows by two pixels a line, so only an odd base ends in a single pixel. A face
        // 10 across gives 6, cut to 5, and a depth of 3.
        if (!(base & 1))
            --base;
        const int depth = (base + 1) / 2;
        // The + 1 rounds the centring up: 5 spare pixels put 3 before the arrow and 2 after it.
        // Base and depth trade axes for the left and right arrows.
        const int x = face.left + ((vertical ? fw - base : fw - depth) + 1) / 2;
        const int y = face.top + ((vertical ? fh - depth : fh - base) + 1) / 2;
        if (uState & DFCS_INACTIVE)
        {
            Arrow(hdc, x + 1, y + 1, base, part, COLOR_BTNHIGHLIGHT);
            Arrow(hdc, x, y, base, part, COLOR_BTNSHADOW);
        }
        else
            Arrow(hdc, x, y, base, part, COLOR_BTNTEXT);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
