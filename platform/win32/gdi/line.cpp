// Lines (declared in draw.h).
#include "draw.h"

#include "error.h"
#include "outline.h"

#include <new>
#include <vector>

using win32::DCOf;
using win32::DeviceContext;

namespace
{

// Draws the path through the logical points with the DC's pen.
bool DrawPath(DeviceContext& dc, const POINT* points, size_t count, bool closed)
{
    try
    {
        // Allocation failures from here on are caught below and become a false result with the
        // last error set, so no exception leaves the API functions.
        win32::Painter painter(dc);
        const win32::PenDraw pen = win32::ResolvePen(dc);
        // Nothing to paint still counts as success: a null pen, a painter that is not ready or a
        // path of fewer than two points returns true, and the callers report TRUE.
        if (!painter.Ready() || pen.null || count < 2)
            return true;
        std::vector<raster::Point> path;
        path.reserve(count);
        for (size_t i = 0; i < count; ++i)
            path.push_back(win32::ToSurface(dc, points[i]));
        const win32::Outline outline = win32::TracePath(pen, path, closed, win32::DrawBounds(painter));
        win32::PaintOutline(painter, dc.State(), pen, outline);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

} // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->State().currentPosition;
    // Stored only after the old position has been copied out, so lppt receives the position before
    // the move.
    dc->State().currentPosition = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc->State().currentPosition;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // The start is copied out of the state here, so the path keeps its first point when the
    // position changes below.
    const POINT points[2] = {dc->State().currentPosition, POINT{x, y}};
    const bool ok = DrawPath(*dc, points, 2, false);
    // The position moves to the end point even when drawing failed or the pen is null, so a
    // following LineTo continues from there.
    dc->State().currentPosition = points[1];
    return ok ? TRUE : FALSE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (!apt || cpt < 2)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current position is neither read nor changed here, unlike in PolylineTo.
    return DrawPath(*dc, apt, size_t(cpt), false) ? TRUE : FALSE;
}

BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // A null array is accepted only together with a count of zero, which then succeeds below
    // without moving the position.
    if (!apt && cpt)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (cpt == 0)
        return TRUE;
    try
    {
        std::vector<POINT> points;
        // Widening before adding one keeps the largest DWORD count from wrapping to zero where
        // size_t is 64 bits.
        points.reserve(size_t(cpt) + 1);
        // The current position becomes the first vertex, so a single given point already makes a
        // drawable path of two.
        points.push_back(dc->State().currentPosition);
        points.insert(points.end(), apt, apt + cpt);
        const bool ok = DrawPath(*dc, points.data(), points.size(), false);
        dc->State().currentPosition = points.back();
        return ok ? TRUE : FALSE;
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (!apt || !asz || csz == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // All counts are checked before anything is drawn, so a bad one late in the list leaves no
    // earlier polylines behind.
    for (DWORD i = 0; i < csz; ++i)
        if (asz[i] < 2)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    size_t at = 0;
    for (DWORD i = 0; i < csz; ++i)
    {
        // Each polyline is a separate path, so the dash pattern starts afresh and no line joins it
        // to the one before. With counts 2 and 3, the second starts at apt + 2.
        if (!DrawPath(*dc, apt + at, asz[i], false))
            return FALSE;
        at += asz[i];
    }
    return TRUE;
}
