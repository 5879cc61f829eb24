/*
 * Moves pixels from a DC, the screen or a DIB into a destination DC. The entry points map logical
 * rectangles to signed surface extents, then wrap the origin in a Source, with MappedSource on top
 * when one side is monochrome and the other is not. Draw clips, plans both axes, lets the source
 * prepare its window and passes finished lines to a kernel that combines them with the
 * destination. Operations that read no source go to DrawPattern and the painter instead. Within
 * Draw the order matters: sync the target's rows, prepare the source, draw, then commit.
 */
#include "bitblt.h"

#include "error.h"
#include "gdipaint.h"
#include "raster/AxisPlan.h"
#include "raster/Blend.h"
#include "raster/LineMaker.h"
#include "raster/Region.h"
#include "raster/RopSpan.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

using raster::ApplyRop;
using raster::AxisPlan;
using raster::LineMaker;
using raster::PlanAxis;
using raster::ReadsPattern;
using raster::ReadsSource;
using raster::Rop2Of;
using raster::Sampling;
using raster::Ternary;
using win32::BitmapObject;
using win32::DeviceContext;
using win32::DibFormat;

namespace
{

// ---- Raster operations ----------------------------------------------------------------------

uint8_t RopCode(DWORD rop)
{
    // The cast drops the top byte, so the flags NOMIRRORBITMAP and CAPTUREBLT vanish along with
    // the low word: 0x40CC0020 and SRCCOPY (0x00CC0020) both give 0xCC.
    return uint8_t(rop >> 16);
}

// ---- Pixels ---------------------------------------------------------------------------------

uint32_t MonoOf(uint32_t p)
{
    // Thresholds the unweighted sum of the three colour bytes, whose maximum is 765. Grey 0x808080
    // sums to 384 and becomes white, 0x7F7F7F sums to 381 and becomes black. The top byte plays no
    // part, and the result has it cleared.
    const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    return sum >= 383 ? 0xFFFFFFu : 0u;
}

// Remainder that stays in 0 .. m - 1 for a positive m, where the built-in % follows the sign of a:
// Mod(-3, 8) takes -3 and returns 5. Pattern lookups need this for pixels left of or above the
// brush origin.
int64_t Mod(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

const char* Begin(const raster::Surface& s)
{
    return reinterpret_cast<const char*>(s.pixels);
}

// One past the last pixel of the last row. Requires at least one row, so emptiness has to be ruled
// out before the call.
const char* End(const raster::Surface& s)
{
    return reinterpret_cast<const char*>(s.Row(s.height - 1) + s.width);
}

// Both ranges are half-open: ranges that merely touch, with a1 == b0, do not overlap.
bool Overlaps(const char* a0, const char* a1, const char* b0, const char* b1)
{
    return a0 < b1 && b0 < a1;
}

// ---- Sources --------------------------------------------------------------------------------

// The pixels a blit reads, as 32-bit rows of the source image.
class Source : public raster::RowSource
{
  public:
    Source(int width, int height) : m_width(width), m_height(height) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Columns x0 .. x1 - 1 of rows y0 .. y1 - 1 are read from now on, for drawing into `target`
    // (a copy is taken when the source shares its memory).
    virtual void Prepare(int x0, int x1, int y0, int y1, const raster::Surface& target) = 0;

  protected:
    int m_width;
    int m_height;
    // The column window set by Prepare. A pointer returned by Row addresses column m_x0, not
    // column 0, and holds good for m_x1 - m_x0 pixels.
    int m_x0 = 0;
    int m_x1 = 0;
};

// A DC's surface.
class SurfaceSource : public Source
{
  public:
    // Keeps pointers to the surface and the bitmap, so both must outlive this object. The bitmap
    // may be null, in which case no rows are synced.
    SurfaceSource(const raster::Surface& s, BitmapObject* bitmap)
        : Source(s.width, s.height), m_surface(&s), m_bitmap(bitmap)
    {
    }
    void Prepare(int x0, int x1, int y0, int y1, const raster::Surface& target) override
    {
        m_x0 = x0;
        m_x1 = x1;
        // Comes before the copy below, so that rows set aside are taken in their synced state.
        if (m_bitmap)
            m_bitmap->SyncRows(y0, y1);
        // Compares the whole memory spans of the two surfaces, not the rectangles. A blit within
        // one surface therefore takes a copy even when its rectangles are apart, and drawing order
        // can no longer matter. Only the window is copied: columns 20 .. 29 of rows 5 .. 7 become
        // a 10 x 3 surface.
        if (!target.IsEmpty() && Overlaps(Begin(*m_surface), End(*m_surface), Begin(target), End(target)))
        {
            m_aside.Resize(x1 - x0, y1 - y0);
            for (int y = y0; y < y1; ++y)
                std::memcpy(m_aside.Row(y - y0), m_surface->Row(y) + x0, size_t(x1 - x0) * 4);
            m_asideTop = y0;
            m_useAside = true;
        }
    }
    const uint32_t* Row(int y) override
    {
        // The copy already begins at column m_x0 and row m_asideTop, so only the row is rebased
        // there; the live surface needs the column offset instead.
        return m_useAside ? m_aside.Row(y - m_asideTop) : m_surface->Row(y) + m_x0;
    }

  private:
    const raster::Surface* m_surface;
    BitmapObject* m_bitmap;
    raster::OwnedSurface m_aside;
    int m_asideTop = 0;
    bool m_useAside = false;
};

// Rows of a DIB in memory; `bits` holds scans first .. first + count - 1.
class DibSource : public Source
{
  public:
    // The format is held by reference and the bits by pointer; both must stay alive until drawing
    // ends.
    DibSource(const DibFormat& f, const uint8_t* bits, int first, int count)
        : Source(f.Width(), f.Height()), m_format(f), m_bits(bits), m_first(first), m_count(count)
    {
    }
    void Prepare(int x0, int x1, int y0, int y1, const raster::Surface& target) override
    {
        m_x0 = x0;
        m_x1 = x1;
        m_buffer.resize(size_t(x1 - x0));
        // The cached row was decoded for the previous window, so it is dropped. INT_MIN serves as
        // "none" because it is not a row number.
        m_cached = INT_MIN;
        // Scans the blit reads, kept aside when they are the target's own pixels.
        int lo = INT_MAX, hi = INT_MIN;
        // Looking at the two end rows is enough because consecutive rows lie in consecutive scans,
        // in rising or falling order. In a bottom-up DIB of 10 rows, rows 2 .. 4 are scans 7 .. 5,
        // which gives lo = 5 and hi = 7.
        for (int y : {y0, y1 - 1})
        {
            lo = std::min(lo, m_format.StoredRow(y));
            hi = std::max(hi, m_format.StoredRow(y));
        }
        // Limits the range to the scans the caller supplied. If none remain there is no memory to
        // compare, and Row returns null for each row of the window.
        lo = std::max(lo, m_first);
        hi = std::min(hi, m_first + m_count - 1);
        if (lo > hi || target.IsEmpty())
            return;
        const size_t stride = m_format.Stride();
        const char* a0 = reinterpret_cast<const char*>(m_bits + size_t(lo - m_first) * stride);
        const char* a1 = a0 + size_t(hi - lo + 1) * stride;
        if (Overlaps(a0, a1, Begin(target), End(target)))
        {
            // Whole scans are copied, and m_bits, m_first and m_count move together so that Row's
            // arithmetic still holds: with lo = 5, scan 5 is now at offset 0 of the copy.
            m_aside.assign(reinterpret_cast<const uint8_t*>(a0), reinterpret_cast<const uint8_t*>(a1));
            m_bits = m_aside.data();
            m_count = hi - lo + 1;
            m_first = lo;
        }
    }
    const uint32_t* Row(int y) override
    {
        const int scan = m_format.StoredRow(y);
        // A null row stands for a scan that was not supplied; there is no memory to read for it.
        if (scan < m_first || scan >= m_first + m_count)
            return nullptr;
        const uint8_t* row = m_bits + size_t(scan - m_first) * m_format.Stride();
        const uint8_t* start = row + size_t(m_x0) * 4;
        // Stored pixels can be handed out directly only if they have the surface's own layout and
        // the address suits a uint32_t, which a caller's buffer need not guarantee. Other rows are
        // decoded into m_buffer.
        if (m_format.IsSurfaceLayout() && reinterpret_cast<uintptr_t>(start) % alignof(uint32_t) == 0)
            return reinterpret_cast<const uint32_t*>(start);
        // Asking for the same row again, as happens when a picture is enlarged vertically, costs
        // no second decode. The returned pointer is good until another row is decoded.
        if (m_cached != y)
        {
            m_format.DecodeRow(row, m_x0, m_x1, m_buffer.data());
            m_cached = y;
        }
        return m_buffer.data();
    }

  private:
    // A reference, not a copy: the DibFormat belongs to the entry point that started the blit.
    const DibFormat& m_format;
    const uint8_t* m_bits;
    int m_first;
    int m_count;
    std::vector<uint32_t> m_buffer;
    std::vector<uint8_t> m_aside;
    int m_cached = INT_MIN;
};

// Another source with its colours converted between monochrome and colour.
class MappedSource : public Source
{
  public:
    enum class Map
    {
        MonoToColour, // black -> `black`, white -> `white`
        ColourToMono, // `key` -> white, other colours -> black
    };
    // For MonoToColour, `a` is the colour for black and `b` the colour for white. For
    // ColourToMono, `a` is the key and `b` is not read. `inner` is borrowed and must outlive this
    // object.
    MappedSource(Source& inner, Map map, uint32_t a, uint32_t b)
        : Source(inner.Width(), inner.Height()), m_inner(inner), m_map(map), m_a(a), m_b(b)
    {
    }
    void Prepare(int x0, int x1, int y0, int y1, const raster::Surface& target) override
    {
        // The inner source gets the same window, so its rows start at the same column as m_buffer
        // and have the same length.
        m_inner.Prepare(x0, x1, y0, y1, target);
        m_buffer.resize(size_t(x1 - x0));
        m_cached = INT_MIN;
    }
    const uint32_t* Row(int y) override
    {
        if (y == m_cached)
            return m_buffer.data();
        // Converted into a separate buffer because the inner row may point straight into a live
        // surface, which must not change. Since the line maker reads through this class, colours
        // are converted before any stretching combines them.
        const uint32_t* in = m_inner.Row(y);
        if (!in)
            return nullptr;
        const size_t n = m_buffer.size();
        // Both directions ignore the top byte of the input. With key 0x0000FF00, the pixel
        // 0xFF00FF00 differs only in that byte, so the mask leaves 0 and it becomes white.
        if (m_map == Map::MonoToColour)
            for (size_t i = 0; i < n; ++i)
                m_buffer[i] = MonoOf(in[i]) ? m_b : m_a;
        else
            for (size_t i = 0; i < n; ++i)
                m_buffer[i] = ((in[i] ^ m_a) & 0xFFFFFFu) ? 0u : 0xFFFFFFu;
        m_cached = y;
        return m_buffer.data();
    }

  private:
    Source& m_inner;
    Map m_map;
    uint32_t m_a;
    uint32_t m_b;
    std::vector<uint32_t> m_buffer;
    int m_cached = INT_MIN;
};

// ---- Geometry and sampling ------------------------------------------------------------------

Sampling SamplingOf(int stretchMode)
{
    // Black is all zero colour bits, so AND keeps black and OR keeps white. COLORONCOLOR takes the
    // default branch.
    switch (stretchMode)
    {
    case HALFTONE:
        return Sampling::Average;
    case BLACKONWHITE:
        return Sampling::And;
    case WHITEONBLACK:
        return Sampling::Or;
    default:
        return Sampling::Nearest;
    }
}

// A rectangle with signed extents: the far edge is pos + ext.
struct Extent
{
    // 64 bits wide, because the difference of two 32-bit coordinates can exceed 32 bits. A
    // negative extent means the rectangle runs backwards, which is how mirroring is carried
    // through to the axis plan.
    int64_t x = 0, y = 0, w = 0, h = 0;
};

// ---- Drawing --------------------------------------------------------------------------------

// The destination of a blit.
struct Target
{
    // Borrowed pointers, gathered for a single blit. `surface` may be null, and Draw then does
    // nothing; `bitmap` is null when no bitmap is selected, and such a target counts as colour.
    DeviceContext* dc = nullptr;
    raster::Surface* surface = nullptr;
    BitmapObject* bitmap = nullptr;
    bool mono = false;
};

Target TargetOf(DeviceContext& dc)
{
    Target t;
    t.dc = &dc;
    t.bitmap = win32::SelectedBitmap(dc);
    t.surface = win32::DrawSurface(dc);
    t.mono = t.bitmap && t.bitmap->IsMonochrome();
    return t;
}

// Draws `src` (read through `sampling`) into the target: kernel(dst, line, n, y, x) combines n
// source pixels into the destination pixels at (x, y) and on.
template <class Kernel>
void Draw(Target& t, const Extent& dst, Source& src, const Extent& from, Sampling sampling, Kernel&& kernel)
{
    if (!t.surface || t.surface->IsEmpty())
        return;
    const raster::Region& drawable = t.dc->Drawable();
    if (drawable.IsEmpty())
        return;
    const raster::Rect& bounds = drawable.Bounds();
    AxisPlan px, py;
    // Each axis is planned on its own against the bounding box of the drawable region and the size
    // of the source. The plan yields the destination range d0 .. d1 and the source range s0 .. s1
    // needed for it; a false result ends the blit with nothing drawn.
    if (!PlanAxis(dst.x, dst.w, from.x, from.w, bounds.left, bounds.right, src.Width(), sampling, px) ||
        !PlanAxis(dst.y, dst.h, from.y, from.h, bounds.top, bounds.bottom, src.Height(), sampling, py))
        return;
    // The plan knows only the bounding box, so its rectangle is cut against the real shape of the
    // region here.
    const raster::Region area = drawable.Intersect(raster::Rect(px.d0, py.d0, px.d1, py.d1));
    if (area.IsEmpty())
        return;
    const raster::Rect& box = area.Bounds();
    // Must precede Prepare: when source and target share memory, the copy taken there has to see
    // the synced rows. Kernels that read the destination depend on it too.
    if (t.bitmap)
        t.bitmap->SyncRows(box.top, box.bottom);
    // Has to come before the first line is requested, since it sets the column window and any
    // private copy that Row depends on.
    src.Prepare(px.s0, px.s1, py.s0, py.s1, *t.surface);
    LineMaker lines(src, px, py, sampling);
    for (size_t b = 0; b < area.BandCount(); ++b)
    {
        const raster::Region::Band band = area.BandAt(b);
        for (int y = band.top; y < band.bottom; ++y)
        {
            // Lines are numbered from the first planned row and begin at column px.d0. With d0 =
            // 10, a span 14 .. 20 reads 6 pixels from line + 4. A null line leaves the destination
            // row as it was.
            const uint32_t* line = lines.Line(y - py.d0);
            if (!line)
                continue;
            uint32_t* row = t.surface->Row(y);
            for (const raster::Span& s : band.spans)
                kernel(row + s.left, line + (s.left - px.d0), s.right - s.left, y, s.left);
        }
    }
    // Covers the same rows that were synced, after the last pixel has been written.
    if (t.bitmap)
        t.bitmap->Commit(box.top, box.bottom);
}

// The destination DC's brush as pattern rows (for operations reading source and pattern).
class PatternRows
{
  public:
    PatternRows(const Target& t, const win32::BrushFill& fill) : m_fill(fill), m_mono(t.mono)
    {
        const win32::DCState& s = t.dc->State();
        // The brush origin is relative to the DC's origin. Adding the two gives surface
        // coordinates, the same ones Draw passes to its kernel.
        m_ox = int64_t(t.dc->Origin().x) + s.brushOrg.x;
        m_oy = int64_t(t.dc->Origin().y) + s.brushOrg.y;
        // A hatch draws its lines in the brush's own colour, while a monochrome pattern takes the
        // DC's text colour. m_fore and m_back are reduced to black or white later, in At; m_solid
        // is reduced once here.
        m_fore = win32::PixelOf(fill.style == BS_HATCHED ? fill.colour : s.textColor);
        m_back = win32::PixelOf(s.bkColor);
        m_solid = Shade(win32::PixelOf(fill.colour));
    }
    // Pattern pixels x .. x + n - 1 of row y.
    const uint32_t* Row(int x, int y, int n)
    {
        // The buffer is reused, so a returned row lasts only until the next call.
        m_row.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_row[size_t(i)] = At(x + i, y);
        return m_row.data();
    }

  private:
    uint32_t Shade(uint32_t p) const { return m_mono ? MonoOf(p) : p; }
    uint32_t At(int x, int y) const
    {
        // Hatches repeat every 8 pixels from the brush origin: with m_ox = 3, pixel x = 0 uses
        // column Mod(-3, 8) = 5 of the cell.
        if (m_fill.style == BS_HATCHED)
            return Shade(win32::HatchPixel(m_fill.hatch, int(Mod(x - m_ox, 8)), int(Mod(y - m_oy, 8)))
                             ? m_fore
                             : m_back);
        if (m_fill.style == BS_PATTERN && m_fill.pattern && !m_fill.pattern->tile.IsEmpty())
        {
            const raster::Surface& tile = m_fill.pattern->tile;
            const uint32_t v = tile.Row(int(Mod(y - m_oy, tile.height)))[Mod(x - m_ox, tile.width)];
            // In a monochrome tile, zero selects the text colour and non-zero the background
            // colour. Colour tiles lose their top byte, so they add no alpha bits to the
            // operation.
            if (m_fill.pattern->monochrome)
                return Shade(v ? m_back : m_fore);
            return Shade(v & 0xFFFFFFu);
        }
        // Reached by solid brushes, and also by a pattern brush whose tile is absent or empty.
        return m_solid;
    }

    win32::BrushFill m_fill;
    bool m_mono;
    int64_t m_ox = 0, m_oy = 0;
    uint32_t m_fore = 0, m_back = 0, m_solid = 0;
    std::vector<uint32_t> m_row;
};

// A raster operation reading the source into the target.
void DrawRop(Target& t, HDC hdc, const Extent& dst, Source& src, const Extent& from, uint8_t r)
{
    // The stretch mode is taken from the destination DC; the source DC's mode has no influence.
    const Sampling sampling = SamplingOf(t.dc->State().stretchBltMode);
    // Without a pattern the brush is not resolved at all, so a hollow or invalid one cannot stop a
    // plain copy.
    if (!ReadsPattern(r))
    {
        Draw(t, dst, src, from, sampling,
             [r](uint32_t* d, const uint32_t* s, int n, int, int) { ApplyRop(r, d, s, nullptr, n); });
        return;
    }
    const win32::BrushFill fill = win32::ResolveBrush(static_cast<HBRUSH>(t.dc->State().brush.Get()), hdc);
    // Nothing is drawn in this case, yet the function reports nothing back, so the calling blit
    // still succeeds.
    if (!fill.valid || fill.hollow)
        return;
    PatternRows pattern(t, fill);
    // The pattern is fetched by destination coordinates, so it keeps its size and alignment
    // however the source is stretched.
    Draw(t, dst, src, from, sampling,
         [&](uint32_t* d, const uint32_t* s, int n, int y, int x)
         { ApplyRop(r, d, s, pattern.Row(x, y, n), n); });
}

// A raster operation without source: the brush through the matching ROP2 mode.
void DrawPattern(DeviceContext& dc, HDC hdc, const raster::Rect& area, uint8_t r)
{
    win32::Painter painter(dc);
    if (!painter.Ready())
        return;
    const raster::Region region = painter.Drawable().Intersect(area);
    if (region.IsEmpty())
        return;
    win32::BrushFill fill;
    if (ReadsPattern(r))
    {
        // Only validity is tested; a hollow brush is passed on to the painter.
        fill = win32::ResolveBrush(static_cast<HBRUSH>(dc.State().brush.Get()), hdc);
        if (!fill.valid)
            return;
    }
    else
    {
        fill.valid = true; // the pattern does not matter: any solid colour
    }
    // With no source, the table gives equal results for s = 0 and s = 1, leaving four cases of
    // pattern and destination, which is what a ROP2 mode expresses. PATINVERT, 0x5A, gives 0, 1,
    // 1, 0 for (p, d) = (0,0), (0,1), (1,0), (1,1): an exclusive or.
    painter.Brush(region, fill, Rop2Of(r));
    // Like the other blits, the bits of a bitmap drawn through a copy follow at once.
    if (BitmapObject* b = win32::SelectedBitmap(dc))
        b->Sync();
}

// ---- Coordinates ----------------------------------------------------------------------------

LONG ClampLong(int64_t v)
{
    // Keeps a far corner representable: x = 2147483647 with w = 10 stays at 2147483647 instead of
    // wrapping to a negative number.
    return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A logical rectangle in surface coordinates, extents signed.
Extent SurfaceExtent(const DeviceContext& dc, int x, int y, int w, int h)
{
    // Maps both corners instead of scaling the extent. Rectangles that share a logical edge then
    // share a surface edge, and a mapping that flips an axis shows up as a negative extent.
    const POINT a = dc.DeviceToSurface(dc.LogicalToDevice(POINT{x, y}));
    const POINT b =
        dc.DeviceToSurface(dc.LogicalToDevice(POINT{ClampLong(int64_t(x) + w), ClampLong(int64_t(y) + h)}));
    return Extent{a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y};
}

raster::Rect Normalised(const Extent& e)
{
    // Orders the edges, so x = 10 with w = -4 becomes 6 .. 10. The direction is lost, which suits
    // fills and bounds checks but not mirrored drawing.
    const int64_t l = std::min(e.x, e.x + e.w), r = std::max(e.x, e.x + e.w);
    const int64_t t = std::min(e.y, e.y + e.h), b = std::max(e.y, e.y + e.h);
    return raster::Rect(raster::ClampCoord(l), raster::ClampCoord(t), raster::ClampCoord(r),
                        raster::ClampCoord(b));
}

// The source side of a blit from a DC, with the colour conversion the pair of DCs needs.
struct DcSource
{
    // `mapped` refers to `surface` in the same object, so a DcSource must stay where it is once
    // `mapped` is set; moving it would leave the reference pointing at the old place.
    SurfaceSource surface;
    std::unique_ptr<MappedSource> mapped;
    Source& Get() { return mapped ? static_cast<Source&>(*mapped) : surface; }
};

// Null when the source DC has nothing to read.
std::unique_ptr<DcSource> SourceOf(DeviceContext& src, const Target& t)
{
    raster::Surface* s = win32::DrawSurface(src);
    if (!s || s->IsEmpty())
        return nullptr;
    BitmapObject* bitmap = win32::SelectedBitmap(src);
    // Allocated on the heap so that handing the result to the caller does not move `surface` away
    // from under `mapped`.
    auto out = std::unique_ptr<DcSource>(new DcSource{SurfaceSource(*s, bitmap), nullptr});
    const bool mono = bitmap && bitmap->IsMonochrome();
    // A conversion is added only when exactly one side is monochrome. The colours are read now:
    // text and background from the destination DC for mono to colour, the key from the source DC's
    // background for colour to mono.
    if (mono && !t.mono)
        out->mapped = std::make_unique<MappedSource>(out->surface, MappedSource::Map::MonoToColour,
                                                     win32::PixelOf(t.dc->State().textColor),
                                                     win32::PixelOf(t.dc->State().bkColor));
    else if (!mono && t.mono)
        out->mapped = std::make_unique<MappedSource>(out->surface, MappedSource::Map::ColourToMono,
                                                     win32::PixelOf(src.State().bkColor), 0);
    return out;
}

// Turns a failed allocation into a Win32 error, so that it does not escape through the C-style
// entry points. Other exceptions pass through.
template <class F> BOOL Guarded(F&& f)
{
    try
    {
        return f();
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// A blit from the screen's DC: what the screen shows under the source rectangle, read at the
// time of the blit. FALSE (ERROR_ACCESS_DENIED) when the screen cannot be read.
BOOL ScreenBlit(DeviceContext& dc, HDC hdcDest, const Extent& dst, DeviceContext& sdc,
                DeviceContext::ScreenReader read, int xSrc, int ySrc, int wSrc, int hSrc, uint8_t r)
{
    Extent from = SurfaceExtent(sdc, xSrc, ySrc, wSrc, hSrc);
    const raster::Rect area = Normalised(from);
    // An empty source rectangle counts as success, and the screen is not read.
    if (area.IsEmpty())
        return TRUE;
    raster::OwnedSurface pixels;
    // The size must match exactly, since the extents below are rebased onto these pixels one for
    // one.
    if (!read(area, pixels) || pixels.width != area.Width() || pixels.height != area.Height())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // GDI's pixels carry no alpha.
    for (int y = 0; y < pixels.height; ++y)
    {
        uint32_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.width; ++x)
            row[x] &= 0x00FFFFFFu;
    }
    // Moves the extents to the captured image while keeping their sign. With from.x = 10 and w =
    // -4, area.left is 6, so x becomes 4 and the extent still runs back to 0.
    from.x -= area.left;
    from.y -= area.top;
    Target t = TargetOf(dc);
    // There is no bitmap behind the captured pixels, so none is passed for syncing. They count as
    // colour, which leaves conversion to a monochrome target as the one case to handle.
    DcSource source{SurfaceSource(pixels, nullptr), nullptr};
    if (t.mono)
        source.mapped = std::make_unique<MappedSource>(source.surface, MappedSource::Map::ColourToMono,
                                                       win32::PixelOf(sdc.State().bkColor), 0);
    DrawRop(t, hdcDest, dst, source.Get(), from, r);
    return TRUE;
}

BOOL StretchCore(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                 int wSrc, int hSrc, DWORD rop)
{
    DeviceContext* dc = win32::DCOf(hdcDest);
    if (!dc)
        return FALSE;
    const uint8_t r = RopCode(rop);
    const Extent dst = SurfaceExtent(*dc, xDest, yDest, wDest, hDest);
    // Decided before the source DC is looked up, so hdcSrc may be null for operations such as
    // BLACKNESS or PATCOPY.
    if (!ReadsSource(r))
        return Guarded(
            [&]
            {
                DrawPattern(*dc, hdcDest, Normalised(dst), r);
                return TRUE;
            });
    DeviceContext* sdc = win32::DCOf(hdcSrc);
    if (!sdc)
        return FALSE;
    // The screen is checked first because its pixels have to be fetched through the reader instead
    // of from a DC surface.
    if (DeviceContext::ScreenReader read = sdc->GetScreenReader())
        return Guarded([&] { return ScreenBlit(*dc, hdcDest, dst, *sdc, read, xSrc, ySrc, wSrc, hSrc, r); });
    return Guarded(
        [&]
        {
            Target t = TargetOf(*dc);
            std::unique_ptr<DcSource> source = SourceOf(*sdc, t);
            // A source DC without a readable surface draws nothing, but the call still returns
            // TRUE.
            if (source)
                DrawRop(t, hdcDest, dst, source->Get(), SurfaceExtent(*sdc, xSrc, ySrc, wSrc, hSrc), r);
            return TRUE;
        });
}

// The source rectangle of a DIB in image coordinates (rows from the top): bottom-up DIBs count
// ySrc up from the bottom.
Extent DibSourceExtent(const DibFormat& f, int xSrc, int ySrc, int64_t w, int64_t h)
{
    // With a bottom-up DIB of height 10, ySrc = 2 and h = 3 give top = 10 - 2 - 3 = 5, that is
    // rows 5 .. 7 from the top. A negative h goes through the same formula and stays negative, so
    // the mirroring survives.
    const int64_t top = f.TopDown() ? ySrc : int64_t(f.Height()) - ySrc - h;
    return Extent{xSrc, top, w, h};
}

} // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    // Equal logical extents do not guarantee an unscaled copy: each DC maps them separately, so
    // different mappings still stretch.
    return StretchCore(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop)
{
    return StretchCore(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    DeviceContext* dc = win32::DCOf(hdc);
    if (!dc)
        return FALSE;
    const uint8_t r = RopCode(rop);
    // An operation that needs a source has none to read here, so it is refused before anything is
    // drawn.
    if (ReadsSource(r))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Guarded(
        [&]
        {
            DrawPattern(*dc, hdc, Normalised(SurfaceExtent(*dc, x, y, w, h)), r);
            return TRUE;
        });
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop)
{
    DeviceContext* dc = win32::DCOf(hdc);
    if (!dc)
        return 0;
    const uint8_t r = RopCode(rop);
    const Extent dst = SurfaceExtent(*dc, xDest, yDest, DestWidth, DestHeight);
    // The return value on success, whatever part of the rectangle survives clipping.
    const int lines = SrcHeight < 0 ? -SrcHeight : SrcHeight;
    // The DIB arguments are not examined on this path, so they may be null.
    if (!ReadsSource(r))
        return Guarded(
                   [&]
                   {
                       DrawPattern(*dc, hdc, Normalised(dst), r);
                       return TRUE;
                   })
                   ? lines
                   : 0;
    std::optional<DibFormat> f = DibFormat::FromInfo(lpbmi, iUsage);
    if (!f || !lpBits)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BOOL ok = Guarded(
        [&]
        {
            Target t = TargetOf(*dc);
            // Scans 0 .. height - 1 are declared present, so lpBits has to hold the complete image
            // even when a small part is drawn.
            DibSource src(*f, static_cast<const uint8_t*>(lpBits), 0, f->Height());
            DrawRop(t, hdc, dst, src, DibSourceExtent(*f, xSrc, ySrc, SrcWidth, SrcHeight), r);
            return TRUE;
        });
    return ok ? lines : 0;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse)
{
    DeviceContext* dc = win32::DCOf(hdc);
    if (!dc)
        return 0;
    std::optional<DibFormat> f = DibFormat::FromInfo(lpbmi, ColorUse);
    if (!f || !lpvBits)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Also keeps the subtraction below from wrapping. This return sets no error code.
    if (StartScan >= UINT(f->Height()))
        return 0;
    // With a height of 100, StartScan = 90 and cLines = 20, only 10 scans exist, so 10 is both the
    // number read and the return value.
    const int scans = int(std::min<uint64_t>(cLines, uint64_t(f->Height()) - StartScan));
    const BOOL ok = Guarded(
        [&]
        {
            Target t = TargetOf(*dc);
            // Only the point goes through the mapping. The same width and height serve both sides
            // of Draw, which makes the copy one to one.
            const POINT at = dc->DeviceToSurface(dc->LogicalToDevice(POINT{xDest, yDest}));
            // The extents arrive unsigned; the limit keeps 0xFFFFFFFF as a large positive size,
            // 2147483647, and clipping then cuts it down.
            const int64_t width = std::min<int64_t>(w, INT32_MAX), height = std::min<int64_t>(h, INT32_MAX);
            DibSource src(*f, static_cast<const uint8_t*>(lpvBits), int(StartScan), scans);
            Draw(t, Extent{at.x, at.y, width, height}, src, DibSourceExtent(*f, xSrc, ySrc, width, height),
                 Sampling::Nearest,
                 [](uint32_t* d, const uint32_t* s, int n, int, int) { std::memmove(d, s, size_t(n) * 4); });
            return TRUE;
        });
    return ok ? scans : 0;
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    DeviceContext* dc = win32::DCOf(hdcDest);
    // Looked up only when the destination is valid, so the single null test below covers both DCs.
    DeviceContext* sdc = dc ? win32::DCOf(hdcSrc) : nullptr;
    if (!sdc)
        return FALSE;
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0 || ftn.BlendOp != AC_SRC_OVER || ftn.BlendFlags != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Extent from = SurfaceExtent(*sdc, xoriginSrc, yoriginSrc, wSrc, hSrc);
    const raster::Surface* ss = win32::DrawSurface(*sdc);
    // Checked on the ordered rectangle because the source DC's mapping may flip an axis even
    // though the extents passed in are not negative. A source without a surface fails here with an
    // error, unlike in StretchBlt.
    if (!ss || !raster::Rect(0, 0, ss->width, ss->height).Contains(Normalised(from)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint32_t a = ftn.SourceConstantAlpha;
    const bool perPixel = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
    return Guarded(
        [&]
        {
            Target t = TargetOf(*dc);
            std::unique_ptr<DcSource> source = SourceOf(*sdc, t);
            if (!source)
                return TRUE;
            const Extent dst = SurfaceExtent(*dc, xoriginDest, yoriginDest, wDest, hDest);
            // The kernel is chosen once per blit, outside the pixel loop. Both take the constant
            // alpha, so it scales a premultiplied source as well.
            if (!perPixel)
                Draw(t, dst, source->Get(), from, Sampling::Nearest,
                     [a](uint32_t* d, const uint32_t* s, int n, int, int)
                     { raster::BlendConstantAlpha(d, s, n, a); });
            else
                Draw(t, dst, source->Get(), from, Sampling::Nearest,
                     [a](uint32_t* d, const uint32_t* s, int n, int, int)
                     { raster::BlendPremultiplied(d, s, n, a); });
            return TRUE;
        });
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent)
{
    DeviceContext* dc = win32::DCOf(hdcDest);
    DeviceContext* sdc = dc ? win32::DCOf(hdcSrc) : nullptr;
    if (!sdc)
        return FALSE;
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The key is compared with pixels that have already been converted: for a monochrome source
    // drawn into colour, it is matched against the destination's text and background colours.
    const uint32_t key = win32::PixelOf(crTransparent);
    return Guarded(
        [&]
        {
            Target t = TargetOf(*dc);
            std::unique_ptr<DcSource> source = SourceOf(*sdc, t);
            if (!source)
                return TRUE;
            // A source rectangle reaching outside its surface is accepted here and clipped by the
            // axis plan, whereas AlphaBlend rejects it.
            Draw(t, SurfaceExtent(*dc, xoriginDest, yoriginDest, wDest, hDest), source->Get(),
                 SurfaceExtent(*sdc, xoriginSrc, yoriginSrc, wSrc, hSrc), Sampling::Nearest,
                 [key](uint32_t* d, const uint32_t* s, int n, int, int)
                 { raster::CopyExceptKey(d, s, n, key); });
            return TRUE;
        });
}

int SetStretchBltMode(HDC hdc, int mode)
{
    DeviceContext* dc = win32::DCOf(hdc);
    if (!dc)
        return 0;
    // Relies on the four modes being consecutive, 1 to 4. Zero is thus not a valid mode and can
    // signal failure in the return value.
    if (mode < BLACKONWHITE || mode > HALFTONE)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int old = dc->State().stretchBltMode;
    // Takes effect at the next blit into this DC that goes through DrawRop, which reads the mode
    // afresh each time.
    dc->State().stretchBltMode = mode;
    return old;
}

int GetStretchBltMode(HDC hdc)
{
    DeviceContext* dc = win32::DCOf(hdc);
    return dc ? dc->State().stretchBltMode : 0;
}
