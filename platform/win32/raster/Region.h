// A set of pixels kept as y-bands of sorted x-spans: the shape of update regions, window
// regions, visible regions and clip regions.
//
// Canonical form: bands are sorted top to bottom and do not overlap; each band holds at least
// one span; spans of a band are sorted, non-empty and do not touch; two bands that touch never
// hold the same spans (they are merged). So two regions of the same pixels have the same form,
// and equality is a plain comparison.
#pragma once
#include "Rect.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace raster
{

struct Span
{
    int left = 0;
    int right = 0; // exclusive
    bool operator==(const Span&) const = default;
};

enum class FillRule
{
    Alternate, // a pixel is inside when a ray from it crosses the outline an odd number of times
    Winding,   // a pixel is inside when the outline winds around it a non-zero number of times
};

class Region
{
  public:
    enum class Op
    {
        And,  // pixels in both
        Or,   // pixels in either
        Xor,  // pixels in exactly one
        Diff, // pixels of the first not in the second
    };

    struct Band
    {
        int top = 0;
        int bottom = 0; // exclusive
        std::span<const Span> spans;
    };

    Region() = default;
    // The rectangle's pixels; an empty rectangle gives the empty region. Coordinates are clamped
    // into [kMinCoord, kMaxCoord].
    explicit Region(const Rect& r);

    // The union of the rectangles.
    static Region FromRects(std::span<const Rect> rects);

    // Shapes. A pixel belongs to a shape when its centre (x + 0.5, y + 0.5) lies inside the
    // outline, so a shape never reaches its right and bottom edge, and an axis-aligned polygon
    // (0,0)-(w,0)-(w,h)-(0,h) gives exactly the rectangle (0, 0, w, h). Each returns nothing when
    // the shape is too large to build (more rows or edge crossings than the core accepts).
    //
    // Polygons: `counts` gives the number of points of each closed polygon, taken one after the
    // other from `points`; all edges of all polygons count together under the fill rule. A count
    // below 2 adds no edge. Nothing is returned when the counts need more points than given.
    static std::optional<Region> FromPolygons(std::span<const Point> points, std::span<const int> counts,
                                              FillRule rule);
    static std::optional<Region> FromPolygon(std::span<const Point> points, FillRule rule);
    // The ellipse inscribed in the rectangle (normalised): pixels whose centres lie inside it.
    // With integer corners no pixel centre ever lies on the outline itself, so no tie rule is
    // needed. Symmetric about both axes of the rectangle.
    static std::optional<Region> FromEllipse(const Rect& r);
    // The rectangle (normalised) with corners rounded by an ellipse of the given size (made
    // positive and limited to the rectangle's size); each corner takes its quarter of that
    // ellipse as FromEllipse does. A size below 1 in either direction gives the plain rectangle.
    static std::optional<Region> FromRoundRect(const Rect& r, int ellipseWidth, int ellipseHeight);

    bool IsEmpty() const { return m_bands.empty(); }
    // Exactly one rectangle.
    bool IsRect() const { return m_bands.size() == 1 && m_spans.size() == 1; }
    // The number of rectangles the iteration gives.
    size_t RectCount() const { return m_spans.size(); }
    // The smallest rectangle holding the region; all zero when it is empty.
    const Rect& Bounds() const { return m_bounds; }

    void Clear();
    void SetRect(const Rect& r);

    static Region Combine(const Region& a, const Region& b, Op op);
    Region Union(const Region& other) const { return Combine(*this, other, Op::Or); }
    Region Intersect(const Region& other) const { return Combine(*this, other, Op::And); }
    Region Subtract(const Region& other) const { return Combine(*this, other, Op::Diff); }
    Region Xor(const Region& other) const { return Combine(*this, other, Op::Xor); }
    Region Intersect(const Rect& r) const;

    Region& operator|=(const Region& other) { return *this = Union(other); }
    Region& operator&=(const Region& other) { return *this = Intersect(other); }
    Region& operator-=(const Region& other) { return *this = Subtract(other); }
    Region& operator^=(const Region& other) { return *this = Xor(other); }

    // Moves every pixel by (dx, dy). False, and nothing moves, when the result would leave the
    // coordinate range.
    bool Offset(int dx, int dy);
    // The region moved by (dx, dy), or nothing when that would leave the coordinate range.
    std::optional<Region> Offsetted(int dx, int dy) const;

    bool Contains(int x, int y) const;
    // True when every pixel of the rectangle is in the region (an empty rectangle: true).
    bool Contains(const Rect& r) const;
    // True when at least one pixel of the rectangle is in the region.
    bool Intersects(const Rect& r) const;

    bool operator==(const Region& other) const;

    // Bands, top to bottom.
    size_t BandCount() const { return m_bands.size(); }
    Band BandAt(size_t i) const;
    // The spans of row y, left to right (none when the row is empty).
    std::span<const Span> SpansAt(int y) const;

    // The rectangles, top to bottom, then left to right: one per span of each band.
    template <class F> void ForEachRect(F&& f) const
    {
        for (const BandRec& b : m_bands)
            for (uint32_t k = 0; k < b.count; ++k)
            {
                const Span& s = m_spans[b.first + k];
                f(Rect(s.left, b.top, s.right, b.bottom));
            }
    }
    std::vector<Rect> Rects() const;

  private:
    struct BandRec
    {
        int top;
        int bottom;
        uint32_t first; // index of the first span in m_spans
        uint32_t count;
    };

    std::span<const Span> SpansOf(const BandRec& b) const { return {m_spans.data() + b.first, b.count}; }
    // Adds a band below all others, merging it with the last band when that one touches it and
    // holds the same spans. Empty span lists add nothing. The spans must be canonical.
    void AppendBand(int top, int bottom, std::span<const Span> spans);
    // Recomputes the bounds after building.
    void UpdateBounds();
    // Index of the band holding row y, or m_bands.size().
    size_t FindBand(int y) const;

    std::vector<BandRec> m_bands;
    std::vector<Span> m_spans;
    Rect m_bounds;

    friend class RegionBuilder;
};

// Builds a region from bands given top to bottom (used by the shape builders).
class RegionBuilder
{
  public:
    // Adds the spans for rows top .. bottom - 1; top must not lie above the previous band's
    // bottom and the spans must be sorted, non-empty and not touching.
    void Add(int top, int bottom, std::span<const Span> spans) { m_region.AppendBand(top, bottom, spans); }
    Region Finish()
    {
        m_region.UpdateBounds();
        return std::move(m_region);
    }

  private:
    Region m_region;
};

} // namespace raster
