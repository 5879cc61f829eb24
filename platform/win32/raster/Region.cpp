/*
 * Set algebra and queries on pixel regions held as bands of spans. Combine settles simple cases
 * from emptiness and bounds, then sweeps both operands downwards in strips; MergeSpans works out a
 * strip's spans and AppendBand stores them in canonical form. UpdateBounds has to run after the
 * last AppendBand, since queries and shortcuts rely on m_bounds. Point and rectangle queries use
 * binary search, which needs the sorted, non-overlapping order of bands and spans.
 */
#include "Region.h"

#include <algorithm>
#include <climits>

namespace raster
{

namespace
{

// Every operation gives false for a pixel in neither input. The sweeps depend on this: Combine
// skips rows that both regions lack, and MergeSpans starts outside and ends outside once both
// lists run out.
bool Apply(Region::Op op, bool inA, bool inB)
{
    switch (op)
    {
    case Region::Op::And:
        return inA && inB;
    case Region::Op::Or:
        return inA || inB;
    case Region::Op::Xor:
        return inA != inB;
    case Region::Op::Diff:
        return inA && !inB;
    }
    return false;
}

// Combines the spans of one row. Both inputs are canonical and so is the output: a span is only
// closed once every boundary at its x has been taken, so touching pieces come out as one.
void MergeSpans(std::span<const Span> a, std::span<const Span> b, Region::Op op, std::vector<Span>& out)
{
    out.clear();
    size_t ia = 0, ib = 0;
    bool inA = false, inB = false, inside = false;
    int start = 0;
    for (;;)
    {
        // The next boundary of each list: the right edge of the current span when inside it, else
        // the left edge of the next. INT_MAX marks a finished list and cannot be a real edge, as
        // coordinates stop at kMaxCoord.
        const int xa = ia < a.size() ? (inA ? a[ia].right : a[ia].left) : INT_MAX;
        const int xb = ib < b.size() ? (inB ? b[ib].right : b[ib].left) : INT_MAX;
        const int x = std::min(xa, xb);
        if (x == INT_MAX)
            break;
        if (xa == x)
        {
            if (inA)
                ++ia;
            inA = !inA;
        }
        if (xb == x)
        {
            if (inB)
                ++ib;
            inB = !inB;
        }
        // Tested only after both lists have moved past x. For Or of 0..5 and 5..9, both flags flip
        // at 5, `now` stays true, and the single span 0..9 results.
        const bool now = Apply(op, inA, inB);
        if (now != inside)
        {
            if (now)
                start = x;
            else
                out.push_back({start, x});
            inside = now;
        }
    }
}

} // namespace

Region::Region(const Rect& r)
{
    SetRect(r);
}

void Region::Clear()
{
    m_bands.clear();
    m_spans.clear();
    m_bounds = Rect();
}

void Region::SetRect(const Rect& r)
{
    Clear();
    const Rect c = r.Clamped();
    if (c.IsEmpty())
        return;
    m_spans.push_back({c.left, c.right});
    m_bands.push_back({c.top, c.bottom, 0, 1});
    m_bounds = c;
}

// Leaves m_bounds alone. `spans` must not point into m_spans, because a vector cannot insert a
// range of itself.
void Region::AppendBand(int top, int bottom, std::span<const Span> spans)
{
    if (spans.empty() || bottom <= top)
        return;
    if (!m_bands.empty())
    {
        BandRec& last = m_bands.back();
        // Rows 0..4 followed by 4..9 with equal spans become one band 0..9. Looking at the last
        // band is enough because bands arrive top to bottom.
        if (last.bottom == top && std::ranges::equal(SpansOf(last), spans))
        {
            last.bottom = bottom;
            return;
        }
    }
    // The record goes in first: m_spans.size() is the index of the band's first span only until
    // the spans are inserted.
    m_bands.push_back(
        {top, bottom, static_cast<uint32_t>(m_spans.size()), static_cast<uint32_t>(spans.size())});
    m_spans.insert(m_spans.end(), spans.begin(), spans.end());
}

void Region::UpdateBounds()
{
    if (m_bands.empty())
    {
        m_bounds = Rect();
        return;
    }
    int left = INT_MAX, right = INT_MIN;
    for (const BandRec& b : m_bands)
    {
        // Spans are sorted, so a band's first and last span give its extent.
        left = std::min(left, m_spans[b.first].left);
        right = std::max(right, m_spans[b.first + b.count - 1].right);
    }
    m_bounds = Rect(left, m_bands.front().top, right, m_bands.back().bottom);
}

Region Region::Combine(const Region& a, const Region& b, Op op)
{
    // The cases that need no sweep.
    switch (op)
    {
    case Op::And:
        if (a.IsEmpty() || b.IsEmpty() || !a.m_bounds.Intersects(b.m_bounds))
            return Region();
        // A region that is one rectangle equals its bounds, so intersecting the bounds is exact.
        if (a.IsRect() && b.IsRect())
            return Region(a.m_bounds.Intersect(b.m_bounds));
        break;
    case Op::Or:
    case Op::Xor:
        if (a.IsEmpty())
            return b;
        if (b.IsEmpty())
            return a;
        break;
    case Op::Diff:
        if (a.IsEmpty())
            return Region();
        if (b.IsEmpty() || !a.m_bounds.Intersects(b.m_bounds))
            return a;
        break;
    }

    Region out;
    std::vector<Span> row;
    const size_t na = a.m_bands.size(), nb = b.m_bands.size();
    size_t i = 0, j = 0;
    // Above every band, so the first pass takes the gap branch and jumps to the topmost band.
    int y = INT_MIN;
    while (i < na || j < nb)
    {
        // Once And loses either operand, or Diff its first, the remaining bands can add no pixels.
        if (op == Op::And && (i == na || j == nb))
            break;
        if (op == Op::Diff && i == na)
            break;
        const BandRec* ba = i < na ? &a.m_bands[i] : nullptr;
        const BandRec* bb = j < nb ? &b.m_bands[j] : nullptr;
        const bool inA = ba && ba->top <= y;
        const bool inB = bb && bb->top <= y;
        if (!inA && !inB)
        {
            // A gap in both: jump to the next band.
            y = std::min(ba ? ba->top : INT_MAX, bb ? bb->top : INT_MAX);
            continue;
        }
        // The strip ends at the nearest band edge of either region, so membership is constant
        // within it. For a with rows 0..10 and b with rows 4..6, the strips are 0..4, 4..6 and
        // 6..10.
        int yEnd = INT_MAX;
        if (ba)
            yEnd = std::min(yEnd, inA ? ba->bottom : ba->top);
        if (bb)
            yEnd = std::min(yEnd, inB ? bb->bottom : bb->top);
        MergeSpans(inA ? a.SpansOf(*ba) : std::span<const Span>(),
                   inB ? b.SpansOf(*bb) : std::span<const Span>(), op, row);
        out.AppendBand(y, yEnd, row);
        y = yEnd;
        // A band is left only when the strip reaches its bottom; both regions may advance in the
        // same pass.
        if (ba && ba->bottom <= y)
            ++i;
        if (bb && bb->bottom <= y)
            ++j;
    }
    out.UpdateBounds();
    return out;
}

Region Region::Intersect(const Rect& r) const
{
    if (IsEmpty() || r.IsEmpty())
        return Region();
    if (r.Contains(m_bounds))
        return *this;
    return Combine(*this, Region(r), Op::And);
}

Region Region::FromRects(std::span<const Rect> rects)
{
    // Pairwise unions in a balanced tree keep each sweep small.
    if (rects.empty())
        return Region();
    if (rects.size() == 1)
        return Region(rects[0]);
    // With at least two rectangles both halves are non-empty and smaller, so the recursion ends.
    const size_t half = rects.size() / 2;
    return Combine(FromRects(rects.first(half)), FromRects(rects.subspan(half)), Op::Or);
}

bool Region::Offset(int dx, int dy)
{
    if (IsEmpty())
        return true;
    // Checked in 64 bits before anything changes, so the sums cannot overflow and a refusal leaves
    // the region intact. The bounds enclose all bands and spans, so checking them covers
    // everything.
    const int64_t l = int64_t(m_bounds.left) + dx, r = int64_t(m_bounds.right) + dx;
    const int64_t t = int64_t(m_bounds.top) + dy, b = int64_t(m_bounds.bottom) + dy;
    if (l < kMinCoord || r > kMaxCoord || t < kMinCoord || b > kMaxCoord)
        return false;
    for (BandRec& band : m_bands)
    {
        band.top += dy;
        band.bottom += dy;
    }
    for (Span& s : m_spans)
    {
        s.left += dx;
        s.right += dx;
    }
    m_bounds = m_bounds.Offset(dx, dy);
    return true;
}

std::optional<Region> Region::Offsetted(int dx, int dy) const
{
    Region r = *this;
    if (!r.Offset(dx, dy))
        return std::nullopt;
    return r;
}

size_t Region::FindBand(int y) const
{
    // Finds the first band ending below y, which holds y unless it starts further down. With bands
    // 0..4 and 6..9, row 5 finds the second, whose top 6 lies past 5, so the result is
    // m_bands.size().
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                               [](int v, const BandRec& b) { return v < b.bottom; });
    if (it == m_bands.end() || it->top > y)
        return m_bands.size();
    return static_cast<size_t>(it - m_bands.begin());
}

std::span<const Span> Region::SpansAt(int y) const
{
    const size_t i = FindBand(y);
    if (i == m_bands.size())
        return {};
    // A view into m_spans, valid only while the region is unchanged.
    return SpansOf(m_bands[i]);
}

bool Region::Contains(int x, int y) const
{
    if (!m_bounds.Contains(x, y))
        return false;
    const std::span<const Span> spans = SpansAt(y);
    auto it =
        std::upper_bound(spans.begin(), spans.end(), x, [](int v, const Span& s) { return v < s.right; });
    return it != spans.end() && it->left <= x;
}

bool Region::Contains(const Rect& r) const
{
    if (r.IsEmpty())
        return true;
    if (!m_bounds.Contains(r))
        return false;
    size_t i = FindBand(r.top);
    int y = r.top;
    // Rows r.top .. y - 1 are already known to be covered; each pass extends this to the bottom of
    // one band.
    while (y < r.bottom)
    {
        if (i >= m_bands.size() || m_bands[i].top > y)
            return false; // a gap
        const std::span<const Span> spans = SpansOf(m_bands[i]);
        auto it = std::upper_bound(spans.begin(), spans.end(), r.left,
                                   [](int v, const Span& s) { return v < s.right; });
        // Spans of a band never touch, so a covered run must lie within a single span.
        if (it == spans.end() || it->left > r.left || it->right < r.right)
            return false;
        y = m_bands[i].bottom;
        ++i;
    }
    return true;
}

bool Region::Intersects(const Rect& r) const
{
    if (!m_bounds.Intersects(r))
        return false;
    auto it = std::upper_bound(m_bands.begin(), m_bands.end(), r.top,
                               [](int v, const BandRec& b) { return v < b.bottom; });
    for (; it != m_bands.end() && it->top < r.bottom; ++it)
    {
        const std::span<const Span> spans = SpansOf(*it);
        // The first span ending right of r.left is the only one to test: later spans start further
        // right, so if this one misses, they do too.
        auto s = std::upper_bound(spans.begin(), spans.end(), r.left,
                                  [](int v, const Span& sp) { return v < sp.right; });
        if (s != spans.end() && s->left < r.right)
            return true;
    }
    return false;
}

bool Region::operator==(const Region& other) const
{
    if (m_bands.size() != other.m_bands.size() || m_spans.size() != other.m_spans.size())
        return false;
    for (size_t i = 0; i < m_bands.size(); ++i)
    {
        const BandRec& a = m_bands[i];
        const BandRec& b = other.m_bands[i];
        // `first` needs no comparison: it is the sum of the preceding counts, so equal counts make
        // it equal.
        if (a.top != b.top || a.bottom != b.bottom || a.count != b.count)
            return false;
    }
    return m_spans == other.m_spans;
}

Region::Band Region::BandAt(size_t i) const
{
    if (i >= m_bands.size())
        return Band();
    const BandRec& b = m_bands[i];
    return Band{b.top, b.bottom, SpansOf(b)};
}

std::vector<Rect> Region::Rects() const
{
    std::vector<Rect> out;
    out.reserve(m_spans.size());
    ForEachRect([&](const Rect& r) { out.push_back(r); });
    return out;
}

} // namespace raster
