// GDI drawing: the attributes drawing uses (ROP2 mode, colours, background mode, polygon fill
// mode, brush origin, arc direction), lines, shapes, rectangles and pixels, with the Windows
// pixel rules: aliased, rectangles and ellipses exclude their right and bottom edge, LineTo
// excludes its end point. Coordinates are logical; drawing reaches only what the DC may draw
// (visible region, surface and clip region). The pen draws outlines and lines, the brush fills
// interiors; both go through the ROP2 mode. FillRect, FrameRect, FillRgn and the other
// "fill with this brush" calls copy the brush whatever the ROP2 mode.
#pragma once
#include "dc.h"
#include "pen.h"
#include "rect.h"

// Attributes. Each Set… returns the value before; 0 (or CLR_INVALID for colours) on failure.
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
// TRANSPARENT or OPAQUE: whether the gaps of styled pens and hatched brushes (and text
// backgrounds) are filled with the background colour.
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
// ALTERNATE or WINDING, for Polygon and PolyPolygon.
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
// Where brush patterns start, in device pixels (relative to the DC's origin).
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt);
// AD_COUNTERCLOCKWISE (the default) or AD_CLOCKWISE, for Arc.
int SetArcDirection(HDC hdc, int dir);
int GetArcDirection(HDC hdc);

// Lines. The current position moves to the end point; the end point itself is not drawn.
// Styles (dashes and dots) run on across the points of one call.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
// Lines through the points; Polyline leaves the current position alone, PolylineTo starts at
// it and ends there.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt);
BOOL PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz);

// Shapes: outlined with the pen, filled with the brush. The outline of Rectangle, RoundRect and
// Ellipse lies inside the rectangle's pixels (right and bottom edge excluded); with the null pen
// the fill is one pixel smaller on the right and bottom, as the outline is missing there.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Corners rounded by an ellipse width x height.
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Part of the outline of the ellipse in the rectangle, from where the line from its centre to
// the start point meets it, in the arc direction, to where the line to the end point does.
// Equal start and end radials draw the whole ellipse.
BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// The ellipse cut by the radials to the two points (Pie) or by the chord between the arc's ends
// (Chord), taken the way Arc takes the arc: filled with the brush, outlined with the pen along
// the arc and the straight edges.
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// Closed polygons, filled by the polygon fill mode; the outline joins the last point to the
// first and is drawn through every point (so it covers the right and bottom edge the fill
// leaves out).
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz);

// Rectangles with a brush (or a system colour index + 1), whatever the ROP2 mode.
// FrameRect draws a frame one pixel wide just inside the rectangle; nothing for an empty one.
int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
// Inverts the colours of the rectangle's pixels.
BOOL InvertRect(HDC hdc, const RECT* lprc);
// The focus frame: every second pixel of the rectangle's one-pixel frame inverted, so drawing
// it twice takes it away.
BOOL DrawFocusRect(HDC hdc, const RECT* lprc);
// Beside FillRgn and PaintRgn (dc.h): a frame w wide and h high along the inside of the
// region's border, with the brush; and the region's colours inverted.
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
BOOL InvertRgn(HDC hdc, HRGN hrgn);

// Pixels, not affected by the ROP2 mode. SetPixel returns the colour set, or CLR_INVALID
// (-1) where the DC may not draw; GetPixel returns CLR_INVALID there.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
