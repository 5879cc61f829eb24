/*
 * Implements the region calls on top of GDI objects that each hold a raster::Region. Creating
 * calls build a region value and pass it to CreateRegionHandle, which stores a copy in a new
 * object and returns its handle. The calls that take a handle go through MutableRegionOf to reach
 * the stored value, then read it or change it in place, so the handle stays the same. Several of
 * them end in RegionKind, which turns the resulting region into the kind the caller gets.
 */
#include "region.h"

#include "error.h"
#include "raster/Region.h"

#include <new>
#include <vector>

namespace win32
{
namespace
{

class RegionObject : public GdiObject
{
  public:
    explicit RegionObject(raster::Region r) : region(std::move(r)) {}
    DWORD ObjectType() const override { return OBJ_REGION; }
    raster::Region region;
};

raster::Rect ToRaster(int x1, int y1, int x2, int y2)
{
    return raster::Rect(x1, y1, x2, y2).Normalized();
}

// Writes rule only when the result is true, so a caller must test the result before it reads rule.
bool FillRule(int mode, raster::FillRule& rule)
{
    if (mode == ALTERNATE)
        rule = raster::FillRule::Alternate;
    else if (mode == WINDING)
        rule = raster::FillRule::Winding;
    else
        return false;
    return true;
}

// No value means the shape could not be made and gives a null handle; a shape that is merely empty
// still gets a handle, whose kind is NULLREGION.
HRGN FromShape(std::optional<raster::Region> shape)
{
    if (!shape)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRegionHandle(*shape);
}

} // namespace

const raster::Region* RegionOf(HRGN h)
{
    return MutableRegionOf(h);
}

// The pointer leads into the object behind the handle, so a write through it changes the region
// for later uses of that handle.
raster::Region* MutableRegionOf(HRGN h)
{
    RegionObject* r = LookupGdiObject<RegionObject>(h, OBJ_REGION);
    if (!r)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &r->region;
}

HRGN CreateRegionHandle(const raster::Region& region)
{
    try
    {
        return static_cast<HRGN>(AddGdiObject(std::make_unique<RegionObject>(region)));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

int RegionKind(const raster::Region& region)
{
    if (region.IsEmpty())
        return NULLREGION;
    return region.IsRect() ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace win32

using win32::MutableRegionOf;
using win32::RegionOf;

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return win32::CreateRegionHandle(raster::Region(win32::ToRaster(x1, y1, x2, y2)));
}

HRGN CreateRectRgnIndirect(const RECT* lprect)
{
    if (!lprect)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    // Building the shape can run out of memory before CreateRegionHandle and its own catch are
    // reached, so the call needs a catch here too.
    try
    {
        return win32::FromShape(raster::Region::FromEllipse(raster::Rect(x1, y1, x2, y2)));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HRGN CreateEllipticRgnIndirect(const RECT* lprect)
{
    if (!lprect)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    try
    {
        return win32::FromShape(raster::Region::FromRoundRect(raster::Rect(x1, y1, x2, y2), w, h));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// A single polygon is a list of one count, so the address of the parameter serves as the count
// array for the length of the call.
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode)
{
    return CreatePolyPolygonRgn(pptl, &cPoint, 1, iMode);
}

HRGN CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode)
{
    raster::FillRule rule;
    if (!pc || cPoly < 0 || !win32::FillRule(iMode, rule))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t total = 0;
    for (int i = 0; i < cPoly; ++i)
    {
        // Counts are checked before they are added, because a negative one cast to size_t would
        // become a huge value. Counts {3, 4} give total 7, with the second polygon starting at
        // point 3.
        if (pc[i] < 0)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        total += size_t(pc[i]);
    }
    if (total > 0 && !pptl)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try
    {
        std::vector<raster::Point> points(total);
        for (size_t i = 0; i < total; ++i)
            points[i] = {pptl[i].x, pptl[i].y};
        return win32::FromShape(
            raster::Region::FromPolygons(points, std::span<const int>(pc, size_t(cPoly)), rule));
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    raster::Region* dst = MutableRegionOf(hrgnDst);
    const raster::Region* a = RegionOf(hrgnSrc1);
    if (!dst || !a)
        return ERROR;
    // Handled before hrgnSrc2 is looked up, so a copy works with a null or stale second source.
    if (iMode == RGN_COPY)
    {
        if (dst != a)
            *dst = *a;
        return win32::RegionKind(*dst);
    }
    const raster::Region* b = RegionOf(hrgnSrc2);
    if (!b)
        return ERROR;
    raster::Region::Op op;
    switch (iMode)
    {
    case RGN_AND:
        op = raster::Region::Op::And;
        break;
    case RGN_OR:
        op = raster::Region::Op::Or;
        break;
    case RGN_XOR:
        op = raster::Region::Op::Xor;
        break;
    case RGN_DIFF:
        op = raster::Region::Op::Diff;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // Combine builds a separate result that is assigned afterwards, so dst may be a or b, and
    // running out of memory inside Combine leaves dst as it was.
    try
    {
        *dst = raster::Region::Combine(*a, *b, op);
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR;
    }
    return win32::RegionKind(*dst);
}

int OffsetRgn(HRGN hrgn, int x, int y)
{
    raster::Region* r = MutableRegionOf(hrgn);
    if (!r)
        return ERROR;
    if (!r->Offset(x, y))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    return win32::RegionKind(*r);
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    const raster::Region* r = RegionOf(hrgn);
    // A bad handle gives FALSE just like a point outside; RegionOf sets ERROR_INVALID_HANDLE in
    // the first case.
    return r && r->Contains(x, y);
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect)
{
    const raster::Region* r = RegionOf(hrgn);
    if (!r || !lprect)
        return FALSE;
    return r->Intersects(win32::ToRaster(lprect->left, lprect->top, lprect->right, lprect->bottom));
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    const raster::Region* r = RegionOf(hrgn);
    if (!r || !lprc)
        return ERROR;
    const raster::Rect& b = r->Bounds();
    *lprc = RECT{b.left, b.top, b.right, b.bottom};
    return win32::RegionKind(*r);
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    const raster::Region* a = RegionOf(hrgn1);
    const raster::Region* b = RegionOf(hrgn2);
    return a && b && *a == *b;
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    raster::Region* r = MutableRegionOf(hrgn);
    if (!r)
        return FALSE;
    r->SetRect(win32::ToRaster(left, top, right, bottom));
    return TRUE;
}
