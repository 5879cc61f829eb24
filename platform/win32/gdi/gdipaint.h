// What GDI drawing does to pixels: binary raster operations (ROP2), brushes and pens resolved
// for a DC, and a painter that writes them into the DC's surface, only where the DC may draw
// (visible region, surface and clip region). Coordinates here are surface pixels.
#pragma once
#include "brush.h"
#include "dc.h"
#include "error.h"
#include "pen.h"
#include "raster/Region.h"

#include <cstdint>
#include <new>
#include <vector>

namespace win32
{

// The result of a ROP2 mode (R2_BLACK … R2_WHITE) on a destination pixel and a pen pixel. The
// colour bits follow the mode's truth table; modes that read the destination keep its alpha
// byte (so the inverting modes undo themselves exactly), the others write alpha 0 like every
// GDI fill. An unknown mode leaves the pixel as it is.
inline uint32_t ApplyRop2(int rop, uint32_t dst, uint32_t pen)
{
    if (rop < 1 || rop > 16)
        return dst;
    // Bit k of (rop - 1) is the result for pen bit p and destination bit d where k = 2p + d.
    const uint32_t table = uint32_t(rop - 1);
    const auto all = [&](int k) { return (table >> k) & 1u ? 0x00FFFFFFu : 0u; };
    const uint32_t p = pen & 0x00FFFFFFu, d = dst & 0x00FFFFFFu;
    const uint32_t colour = (~p & ~d & all(0)) | (~p & d & all(1)) | (p & ~d & all(2)) | (p & d & all(3));
    const bool readsDst = ((table ^ (table >> 1)) & 0x5u) != 0;
    return (colour & 0x00FFFFFFu) | (readsDst ? (dst & 0xFF000000u) : 0u);
}

// A pen as drawing needs it.
struct PenDraw
{
    bool null = true; // draws nothing
    COLORREF colour = 0;
    int width = 1;     // in device pixels; 1 for cosmetic pens
    bool wide = false; // drawn as a filled stroke (width > 1)
    bool insideFrame = false;
    std::vector<int> dashes; // on, off, on, off … lengths in pixels; empty: solid
};
// The DC's selected pen (DC_PEN with the DC's pen colour; widths through the mapping mode).
PenDraw ResolvePen(DeviceContext& dc);

// Where the on/off pattern of a styled pen stands along a line.
class DashState
{
  public:
    explicit DashState(const std::vector<int>& dashes) : m_dashes(&dashes) {}
    // Whether the current pixel is in a dash (on); then moves one pixel on.
    bool Next();
    // Moves n pixels on without drawing.
    void Skip(int64_t n);

  private:
    const std::vector<int>* m_dashes;
    size_t m_index = 0;
    int64_t m_done = 0; // pixels of the current dash or gap already passed
};

// Runs a drawing call: TRUE when f() answers true, FALSE when it answers false or memory ran
// out (ERROR_NOT_ENOUGH_MEMORY).
template <class F> BOOL Guarded(F&& f)
{
    try
    {
        return f() ? TRUE : FALSE;
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

class Painter
{
  public:
    explicit Painter(DeviceContext& dc);
    // False when there is nothing to draw into.
    bool Ready() const { return m_surface && !m_drawable->IsEmpty(); }
    const raster::Region& Drawable() const { return *m_drawable; }
    int Rop() const { return m_rop; }

    // One pixel in a colour through the ROP2 mode, when the DC may draw there.
    void Pixel(int x, int y, COLORREF colour);
    // A set of pixels of one colour through the ROP2 mode.
    void Area(const raster::Region& area, COLORREF colour);
    // A set of pixels through the brush, with the ROP2 mode (`rop` overrides it, as PATCOPY
    // fills do with R2_COPYPEN).
    void Brush(const raster::Region& area, const BrushFill& brush, int rop = 0);
    // Inverts every colour bit of the pixels (alpha kept).
    void Invert(const raster::Region& area);

  private:
    template <class F> void ForEachSpan(const raster::Region& area, F&& f);

    DeviceContext& m_dc;
    raster::Surface* m_surface;
    const raster::Region* m_drawable;
    int m_rop;
};

} // namespace win32
