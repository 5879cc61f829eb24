/*
 * Resolves the selected pen into plain drawing values, steps through dash patterns and writes
 * pixels into a DC's surface. ResolvePen supplies the dash list that a DashState then walks pixel
 * by pixel. Painter takes the surface, the drawable region and the ROP2 mode when it is built,
 * while Brush reads the background, text colour and brush origin from the DC at each call. Area,
 * Brush and Invert leave clipping to ForEachSpan; Pixel does its own.
 */
#include "gdipaint.h"

#include "raster/SurfaceOps.h"

#include <algorithm>

namespace win32
{

namespace
{

// The cosmetic styles of a display: dashes and gaps in pixels.
const std::vector<int>& StyleDashes(DWORD style)
{
    // Entries alternate on and off, starting with on. Each non-empty list has an even count, so
    // wrapping round leads from a gap back to a dash. The lists are static, so the returned
    // reference stays valid.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3},
        alternate{1, 1}, none{};
    switch (style)
    {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    case PS_ALTERNATE:
        return alternate;
    default:
        return none;
    }
}

// The remainder moved into 0 to m - 1 for positive m: -3 modulo 8 gives 5, where % gives -3.
// Patterns therefore continue unbroken to the left of and above their origin.
int64_t Mod(int64_t v, int64_t m)
{
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

} // namespace

PenDraw ResolvePen(DeviceContext& dc)
{
    PenDraw pen;
    HGDIOBJ h = dc.State().pen.Get();
    const PenObject* p = PenOf(static_cast<HPEN>(h));
    // The default PenDraw has null set, so a missing pen and a PS_NULL pen both draw nothing.
    if (!p || p->Style() == PS_NULL)
        return pen;
    pen.null = false;
    pen.colour = h == GetStockObject(DC_PEN) ? dc.State().dcPenColor : p->Colour();
    // CreatePen's styled pens draw one pixel wide whatever their width.
    const bool styled = p->Style() >= PS_DASH && p->Style() <= PS_DASHDOTDOT;
    // An extended pen says in its type bits whether it is cosmetic; for others, width 0 or a
    // dashed style decides.
    const bool cosmetic = p->ObjectType() == OBJ_EXTPEN ? (p->FullStyle() & PS_TYPE_MASK) == PS_COSMETIC
                                                        : p->Width() == 0 || styled;
    // A geometric width that scales down to nothing still draws one pixel.
    pen.width = cosmetic ? 1 : std::max(1, dc.LengthToDeviceX(p->Width()));
    pen.wide = pen.width > 1;
    pen.insideFrame = p->Style() == PS_INSIDEFRAME;
    // Only thin pens get dashes; for a wide pen the list stays empty, which means solid.
    if (!pen.wide)
    {
        if (p->Style() == PS_USERSTYLE)
            for (DWORD d : p->UserStyle())
                pen.dashes.push_back(int(std::min<DWORD>(d, 1u << 20)));
        else
            pen.dashes = StyleDashes(p->Style());
    }
    return pen;
}

// Even entries are dashes, odd ones gaps. With {3, 3} the first three calls answer true, the next
// three false, and then the pattern repeats. An empty list is solid.
bool DashState::Next()
{
    const std::vector<int>& d = *m_dashes;
    if (d.empty())
        return true;
    // Zero-length entries are passed over.
    for (size_t guard = 0; guard < d.size() && d[m_index] == 0; ++guard)
        m_index = (m_index + 1) % d.size();
    const bool on = m_index % 2 == 0;
    if (++m_done >= d[m_index])
    {
        m_done = 0;
        m_index = (m_index + 1) % d.size();
    }
    return on;
}

void DashState::Skip(int64_t n)
{
    const std::vector<int>& d = *m_dashes;
    if (d.empty() || n <= 0)
        return;
    int64_t period = 0;
    for (int v : d)
        period += v;
    // A list of zeros only has no period, and the remainder below would divide by zero.
    if (period == 0)
        return;
    // A whole period leads back to the same place, so only the remainder is stepped. With {9, 6,
    // 3, 6} the period is 24, and skipping 50 pixels takes 2 steps.
    n %= period;
    while (n-- > 0)
        Next();
}

// The drawable region is held by pointer, not copied, so it must outlive the painter. A later
// change of the DC's ROP2 mode does not reach this painter.
Painter::Painter(DeviceContext& dc)
    : m_dc(dc), m_surface(dc.Target()), m_drawable(&dc.Drawable()), m_rop(dc.State().rop2)
{
}

// Calls f(row, left, right, y) for each row of each clipped rectangle, with right exclusive.
// Callbacks index the row without checks and rely on the clipping done here.
template <class F> void Painter::ForEachSpan(const raster::Region& area, F&& f)
{
    if (!m_surface)
        return;
    const raster::Region clipped = area.Intersect(*m_drawable).Intersect(raster::Bounds(*m_surface));
    clipped.ForEachRect(
        [&](const raster::Rect& r)
        {
            for (int y = r.top; y < r.bottom; ++y)
                f(m_surface->Row(y), r.left, r.right, y);
        });
}

void Painter::Pixel(int x, int y, COLORREF colour)
{
    if (!m_surface || x < 0 || y < 0 || x >= m_surface->width || y >= m_surface->height ||
        !m_drawable->Contains(x, y))
        return;
    uint32_t& p = m_surface->Row(y)[x];
    p = ApplyRop2(m_rop, p, PixelOf(colour));
}

void Painter::Area(const raster::Region& area, COLORREF colour)
{
    const uint32_t pen = PixelOf(colour);
    const int rop = m_rop;
    ForEachSpan(area,
                [&](uint32_t* row, int left, int right, int)
                {
                    // This mode does not depend on the destination, so a plain fill replaces the
                    // work per pixel.
                    if (rop == R2_COPYPEN)
                        std::fill(row + left, row + right, pen);
                    else
                        for (int x = left; x < right; ++x)
                            row[x] = ApplyRop2(rop, row[x], pen);
                });
}

void Painter::Brush(const raster::Region& area, const BrushFill& brush, int rop)
{
    if (!brush.valid || brush.hollow || brush.style == BS_NULL)
        return;
    const int saved = m_rop;
    // The override goes through m_rop because Area, called for plain colours below, reads the mode
    // from there; the saved mode is put back at the end. ROP2 modes start at 1, so 0 is free to
    // mean no override.
    if (rop)
        m_rop = rop;
    const DCState& s = m_dc.State();
    // Pattern pixel (0, 0) lies at the brush origin, in device pixels.
    const int64_t ox = int64_t(m_dc.Origin().x) + s.brushOrg.x, oy = int64_t(m_dc.Origin().y) + s.brushOrg.y;
    if (brush.style == BS_HATCHED)
    {
        const uint32_t fore = PixelOf(brush.colour), back = PixelOf(s.bkColor);
        const bool opaque = s.bkMode == OPAQUE;
        ForEachSpan(area,
                    [&](uint32_t* row, int left, int right, int y)
                    {
                        const int ty = int(Mod(y - oy, 8));
                        for (int x = left; x < right; ++x)
                        {
                            if (HatchPixel(brush.hatch, int(Mod(x - ox, 8)), ty))
                                row[x] = ApplyRop2(m_rop, row[x], fore);
                            else if (opaque)
                                row[x] = ApplyRop2(m_rop, row[x], back);
                        }
                    });
    }
    else if (brush.style == BS_PATTERN && brush.pattern && !brush.pattern->tile.IsEmpty())
    {
        const raster::Surface& tile = brush.pattern->tile;
        const bool mono = brush.pattern->monochrome;
        const uint32_t fore = PixelOf(s.textColor), back = PixelOf(s.bkColor);
        ForEachSpan(area,
                    [&](uint32_t* row, int left, int right, int y)
                    {
                        const uint32_t* trow = tile.Row(int(Mod(y - oy, tile.height)));
                        for (int x = left; x < right; ++x)
                        {
                            const uint32_t t = trow[Mod(x - ox, tile.width)];
                            // In a monochrome tile zero pixels take the text colour and the others
                            // the background colour. A coloured tile loses its top byte before the
                            // mode is applied.
                            row[x] = ApplyRop2(m_rop, row[x], mono ? (t ? back : fore) : (t & 0x00FFFFFFu));
                        }
                    });
    }
    else
    {
        // Also reached by a pattern brush whose tile is absent or empty, which is then filled with
        // its colour.
        Area(area, brush.colour);
    }
    m_rop = saved;
}

// Ignores the ROP2 mode. Inverting the same area twice restores it, because XOR undoes itself.
void Painter::Invert(const raster::Region& area)
{
    ForEachSpan(area,
                [&](uint32_t* row, int left, int right, int)
                {
                    for (int x = left; x < right; ++x)
                        row[x] ^= 0x00FFFFFFu;
                });
}

} // namespace win32
