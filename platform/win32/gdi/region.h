// Regions (HRGN): sets of pixels made of rectangles, ellipses, rounded rectangles and polygons,
// combined with CombineRgn. A shape holds the pixels whose centres lie inside it, so no region
// reaches its shape's right and bottom edge. Rectangles given in either corner order are
// normalised. Coordinates are limited to ±2^27 (larger ones are clamped).
#pragma once
#include "gdiobj.h"

namespace raster
{
class Region;
}

// Region kinds, the results of the region calls; ERROR means the call failed.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT* lprect);
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN CreateEllipticRgnIndirect(const RECT* lprect);
// The rectangle with corners rounded by an ellipse w wide and h high.
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
// The polygon is closed from the last point back to the first. Null (ERROR_INVALID_PARAMETER)
// for a null array, a negative count or an unknown mode.
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
// Several polygons, one after the other in pptl, pc[i] points each; they are filled together.
HRGN CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode);

// hrgnDst (an existing region, which may be one of the sources) becomes the combination of the
// sources; RGN_COPY takes hrgnSrc1 alone. Returns the kind of the result or ERROR.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
// ERROR, and no change, when the region would leave the coordinate range.
int OffsetRgn(HRGN hrgn, int x, int y);
BOOL PtInRegion(HRGN hrgn, int x, int y);
// TRUE when any pixel of the rectangle lies in the region.
BOOL RectInRegion(HRGN hrgn, const RECT* lprect);
// The bounding rectangle ((0, 0, 0, 0) for an empty region) and the region's kind.
int GetRgnBox(HRGN hrgn, LPRECT lprc);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);

namespace win32
{

// The region behind a handle, or null (ERROR_INVALID_HANDLE) when it is no open region.
const raster::Region* RegionOf(HRGN h);
raster::Region* MutableRegionOf(HRGN h);
// A new region handle holding a copy of the region.
HRGN CreateRegionHandle(const raster::Region& region);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const raster::Region& region);

} // namespace win32
