// DrawEdge (declared in edge.h).
#include "edge.h"

#include "error.h"
#include "gdipaint.h"
#include "sysmetrics.h"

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
