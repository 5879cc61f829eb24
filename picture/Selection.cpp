#include "Selection.h"

#include "GStream.h"
#include "HSB.h"
#include "Layer.h"
#include "PixMapARGB32.h"
#include "ReportProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

// The Gaussian profile over -3.3 .. 3.3 in 1024 steps that the channel blur samples its kernel
// from; the soft-edged shapes use the very same kernel.
const double* GaussTable()
{
    static const struct Table
    {
        double t[1024];
        Table()
        {
            for (int i = 0; i < 1024; ++i)
            {
                const double x = i * 6.6 * (1.0 / 1024) - 3.3;
                t[i] = std::exp(-x * x / 2) * 0.15915494309189535;
            }
        }
    } table;
    return table.t;
}

// The blur kernel of n = 2r + 1 taps, tap i weighing t[trunc(i / n * 1024)]. Consecutive taps
// share a table entry, so sums over any run of taps come from the runs of equal weights in
// constant time, however large the radius.
class Kernel
{
  public:
    explicit Kernel(int64_t radius) : m_n(2 * radius + 1), m_t(GaussTable())
    {
        for (int q = 0; q <= 1024; ++q)
        {
            // The first tap whose table index reaches q (the index never falls as the tap grows).
            int64_t lo = 0, hi = m_n;
            while (lo < hi)
            {
                const int64_t mid = lo + (hi - lo) / 2;
                if (Index(mid) >= q)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            m_runStart[q] = lo;
        }
        m_runPrefix[0] = 0;
        for (int q = 0; q < 1024; ++q)
            m_runPrefix[q + 1] = m_runPrefix[q] + m_t[q] * double(m_runStart[q + 1] - m_runStart[q]);
    }

    double Weight(int64_t i) const { return m_t[Index(i)]; }
    // The sum of the taps 0 .. j - 1.
    double Prefix(int64_t j) const
    {
        if (j <= 0)
            return 0;
        if (j >= m_n)
            return m_runPrefix[1024];
        const int q = Index(j);
        return m_runPrefix[q] + m_t[q] * double(j - m_runStart[q]);
    }
    double Total() const { return m_runPrefix[1024]; }

  private:
    int Index(int64_t i) const { return static_cast<int>(double(i) / double(m_n) * 1024); }

    int64_t m_n;
    const double* m_t;
    int64_t m_runStart[1025];
    double m_runPrefix[1025];
};

// The ellipse test of a pixel (i, j) relative to the rectangle's top-left corner.
inline bool InsideEllipse(double i, double j, double rx, double ry)
{
    const double dx = i + 0.5 - rx;
    const double dy = (j + 0.5 - ry) * rx / ry;
    return dx * dx + dy * dy <= rx * rx - 0.5;
}

// The rows j (relative to the top) of column i inside the ellipse, as [*first, *last]; false when
// none. The test falls off monotonically on both sides of the centre row, so the ends are found
// by bisection.
bool EllipseColumn(double i, double rx, double ry, int64_t height, int64_t* first, int64_t* last)
{
    int64_t centre = static_cast<int64_t>(std::floor(ry - 0.5));
    centre = std::clamp<int64_t>(centre, 0, height - 1);
    if (!InsideEllipse(i, double(centre), rx, ry))
    {
        if (centre + 1 < height && InsideEllipse(i, double(centre + 1), rx, ry))
            ++centre;
        else
            return false;
    }
    int64_t lo = 0, hi = centre; // first inside row in lo .. hi
    while (lo < hi)
    {
        const int64_t mid = lo + (hi - lo) / 2;
        if (InsideEllipse(i, double(mid), rx, ry))
            hi = mid;
        else
            lo = mid + 1;
    }
    *first = lo;
    lo = centre, hi = height - 1; // last inside row in lo .. hi
    while (lo < hi)
    {
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (InsideEllipse(i, double(mid), rx, ry))
            lo = mid;
        else
            hi = mid - 1;
    }
    *last = lo;
    return true;
}

// Percentages at multiples of 5, each shown once.
class Progress
{
  public:
    explicit Progress(int64_t total) : m_total(total) { ReportProgressPercent(0); }
    void Step(int64_t done)
    {
        const int percent = m_total > 0 ? int(done * 100 / m_total) : 0;
        if (percent % 5 == 0 && percent != m_shown)
        {
            ReportProgressPercent(percent);
            m_shown = percent;
        }
    }
    ~Progress() { ReportProgressPercent(0); }

  private:
    int64_t m_total;
    int m_shown = 0;
};

} // namespace

Selection::Selection(const GPoint& size) : PixChannel(size) {}

Selection::Selection(const Selection& other)
    : PixChannel(other, !other.IsEmpty()), m_bounds(other.m_bounds), m_seedColor(other.m_seedColor),
      m_seedRed(other.m_seedRed), m_seedGreen(other.m_seedGreen), m_seedBlue(other.m_seedBlue),
      m_seedHue(other.m_seedHue), m_seedSaturation(other.m_seedSaturation),
      m_seedBrightness(other.m_seedBrightness), m_tolerance{other.m_tolerance[0], other.m_tolerance[1],
                                                            other.m_tolerance[2]},
      m_toleranceD{other.m_toleranceD[0], other.m_toleranceD[1], other.m_toleranceD[2]},
      m_hsbMode(other.m_hsbMode)
{
}

Selection::Selection(GStream& stream, bool* ok) : PixChannel(GPoint(1, 1))
{
    const bool read = Read(stream);
    if (ok)
        *ok = read;
}

Selection::~Selection() = default;

Selection* Selection::Clone() const
{
    return new Selection(*this);
}

bool Selection::Write(GStream& stream) const
{
    return m_bounds.WriteBE(stream) && PixChannel::Write(stream);
}

bool Selection::Read(GStream& stream)
{
    GRect stored;
    if (!stored.ReadBE(stream))
        return false;
    const bool read = PixChannel::Read(stream);
    // The bounds always come from the bytes: a damaged record must not leave bounds that point
    // outside the channel or hide selected bytes, and a short one may have cleared them.
    UpdateBounds();
    return read;
}

void Selection::UpdateBounds()
{
    m_bounds = GetBounds();
}

bool Selection::Clear()
{
    Fill(0);
    m_bounds = GRect(0, 0, 0, 0);
    return true;
}

bool Selection::ClearToSize(const GPoint& size)
{
    if (!MakeZero(size))
        return false;
    m_bounds = GRect(0, 0, 0, 0);
    return true;
}

bool Selection::SelectAll()
{
    Fill(255);
    UpdateBounds();
    return true;
}

bool Selection::Invert()
{
    unsigned char* bits = GetBits();
    const int64_t count = GetByteSize();
    if (bits)
        for (int64_t i = 0; i < count; ++i)
            bits[i] = static_cast<unsigned char>(255 - bits[i]);
    UpdateBounds();
    return true;
}

bool Selection::Blur(int radius, bool showProgress)
{
    if (!PixChannel::Blur(radius, showProgress))
        return false;
    UpdateBounds();
    return true;
}

bool Selection::Grow(int n)
{
    if (!PixChannel::Grow(n))
        return false;
    UpdateBounds();
    return true;
}

bool Selection::SelectRect(int mode, const GRect& rect, int feather)
{
    return SelectShape(mode, rect, feather, false);
}

bool Selection::SelectEllipse(int mode, const GRect& rect, int feather)
{
    return SelectShape(mode, rect, feather, true);
}

bool Selection::SelectShape(int mode, const GRect& shapeRect, int feather, bool ellipse)
{
    if (mode == ModeNew)
        Fill(0);
    unsigned char* bits = GetBits();
    const int w = m_size.x;
    const int h = m_size.y;
    const GRect rect = ellipse ? shapeRect.Normalized() : shapeRect;
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    if (!bits || w <= 0 || h <= 0 || (ellipse && (right == left || bottom == top)))
    {
        UpdateBounds();
        return true;
    }
    const double rx = double(right - left) / 2;
    const double ry = double(bottom - top) / 2;

    if (feather <= 0)
    {
        const unsigned char v = mode == ModeSubtract ? 0 : 255;
        const int x0 = int(std::clamp<int64_t>(left, 0, w));
        const int x1 = int(std::clamp<int64_t>(right, 0, w));
        const int y0 = int(std::clamp<int64_t>(top, 0, h));
        const int y1 = int(std::clamp<int64_t>(bottom, 0, h));
        for (int y = y0; y < y1; ++y)
        {
            unsigned char* row = bits + size_t(y) * w;
            if (!ellipse)
            {
                std::fill(row + x0, row + std::max(x0, x1), v);
                continue;
            }
            const double j = double(y - top);
            for (int x = x0; x < x1; ++x)
                if (InsideEllipse(double(x - left), j, rx, ry))
                    row[x] = v;
        }
        UpdateBounds();
        return true;
    }

    // Soft edge: the ideal shape (255 inside, 0 outside, sampled at coordinates held to the
    // channel so a shape touching an edge does not fade there) convolved with the blur kernel.
    // Every column of the shape is 255 on one run of rows, so the vertical sum of a column is a
    // difference of two kernel prefix sums; the horizontal pass weights the columns in reach
    // and lets the columns beyond the channel's edges weigh as the edge columns. Buffers are one
    // row long, so any radius works.
    const int64_t r = feather;
    const int64_t waLeft = std::max<int64_t>(left - r - 2, 0);
    const int64_t waRight = std::min<int64_t>(right + r + 2, w - 1);
    const int64_t waTop = std::max<int64_t>(top - r - 2, 0);
    const int64_t waBottom = std::min<int64_t>(bottom + r + 2, h - 1);
    if (waLeft > waRight || waTop > waBottom)
    {
        UpdateBounds();
        return true;
    }
    const int64_t n = 2 * r + 1;
    const Kernel kernel(r);
    const double sum2 = kernel.Total() * kernel.Total();
    const int64_t reach = std::min<int64_t>(r, w - 1);
    const int64_t colFirst = std::max<int64_t>(waLeft - r, 0);
    const int64_t colLast = std::min<int64_t>(waRight + r, w - 1);
    const int64_t waWidth = waRight - waLeft + 1;

    std::vector<double> weights, columnSum, tailLeft, tailRight;
    std::vector<int64_t> runFirst, runLast, notFull, notEmpty;
    try
    {
        weights.resize(size_t(2 * reach + 1));
        columnSum.assign(size_t(w), 0.0);
        notFull.assign(size_t(w) + 1, 0);
        notEmpty.assign(size_t(w) + 1, 0);
        tailLeft.resize(size_t(waWidth));
        tailRight.resize(size_t(waWidth));
        runFirst.assign(size_t(w), 1);
        runLast.assign(size_t(w), 0);
    }
    catch (const std::bad_alloc&)
    {
        UpdateBounds();
        return false;
    }
    for (int64_t d = -reach; d <= reach; ++d)
        weights[size_t(d + reach)] = kernel.Weight(d + r);
    for (int64_t x = waLeft; x <= waRight; ++x)
    {
        // Taps left of column 0 and right of column w - 1 sample the edge columns.
        tailLeft[size_t(x - waLeft)] = kernel.Prefix(r - x);
        tailRight[size_t(x - waLeft)] = kernel.Total() - kernel.Prefix(r + w - x);
    }
    // The run of rows inside the shape for each column in reach, held to the channel.
    for (int64_t c = colFirst; c <= colLast; ++c)
    {
        int64_t first = 0, last = -1;
        if (!ellipse)
        {
            if (c >= left && c <= right)
                first = top, last = bottom;
        }
        else if (!EllipseColumn(double(c - left), rx, ry, bottom - top, &first, &last))
            continue;
        else
            first += top, last += top;
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, h - 1);
        runFirst[size_t(c)] = first;
        runLast[size_t(c)] = last;
    }

    Progress progress(waBottom - waTop + 1);
    for (int64_t y = waTop; y <= waBottom; ++y)
    {
        progress.Step(y - waTop);
        if (sum2 <= 0.001)
            break;
        // Tap i samples row y - r + i (held to the channel). Counts of the columns that are not
        // wholly inside (or not wholly outside) for all their taps let pixels whose every
        // sample is inside (outside) skip the convolution: they are 255 (0).
        for (int64_t c = colFirst; c <= colLast; ++c)
        {
            const int64_t ya = runFirst[size_t(c)], yb = runLast[size_t(c)];
            double sum = 0;
            bool full = false;
            if (ya <= yb)
            {
                const int64_t ia = ya == 0 ? 0 : std::clamp<int64_t>(ya - (y - r), 0, n);
                const int64_t ib = yb == h - 1 ? n - 1 : std::clamp<int64_t>(yb - (y - r), -1, n - 1);
                full = ia == 0 && ib == n - 1;
                sum = ib >= ia ? 255.0 * (kernel.Prefix(ib + 1) - kernel.Prefix(ia)) : 0.0;
            }
            columnSum[size_t(c)] = sum;
            notFull[size_t(c + 1)] = notFull[size_t(c)] + (full ? 0 : 1);
            notEmpty[size_t(c + 1)] = notEmpty[size_t(c)] + (sum != 0 ? 1 : 0);
        }
        unsigned char* row = bits + size_t(y) * w;
        for (int64_t x = waLeft; x <= waRight; ++x)
        {
            const int64_t lo = std::max<int64_t>(x - r, 0), hi = std::min<int64_t>(x + r, w - 1);
            int s;
            if (notFull[size_t(hi + 1)] == notFull[size_t(lo)])
                s = 255;
            else if (notEmpty[size_t(hi + 1)] == notEmpty[size_t(lo)])
                s = 0;
            else
            {
                double acc = tailLeft[size_t(x - waLeft)] * columnSum[0] +
                             tailRight[size_t(x - waLeft)] * columnSum[size_t(w - 1)];
                const double* k = weights.data() + (reach + lo - x);
                for (int64_t c = lo; c <= hi; ++c)
                    acc += k[c - lo] * columnSum[size_t(c)];
                // The tiny allowance keeps a fully covered pixel from truncating 254.99999 to 254.
                const double v = acc / sum2 + 1e-7;
                s = v >= 255 ? 255 : v > 0 ? int(v) : 0;
            }
            if (mode == ModeSubtract)
                row[x] = static_cast<unsigned char>(std::max(row[x] - s, 0));
            else
                row[x] = static_cast<unsigned char>(std::min(row[x] + s, 255));
        }
    }
    UpdateBounds();
    return true;
}

bool Selection::SelectPolygon(int mode, GPolygon& points)
{
    if (!points.empty())
        points.push_back(points.front());
    const unsigned char v = mode == ModeSubtract ? 0 : 255;
    if (mode == ModeNew)
        Fill(0);
    unsigned char* bits = GetBits();
    const int w = m_size.x;
    const int h = m_size.y;
    if (points.size() < 2 || !bits || w <= 0 || h <= 0)
    {
        UpdateBounds();
        return true;
    }

    // Edges in 64-bit fixed point with 16 fraction bits: any int coordinates fit, and within
    // the 16.16 range the crossings are exactly those of 32-bit arithmetic.
    struct Edge
    {
        int64_t top, bottom, x, slope;
    };
    std::vector<Edge> edges;
    std::vector<size_t> active;
    std::vector<int64_t> crossings;
    try
    {
        edges.reserve(points.size());
        active.reserve(points.size());
        crossings.reserve(points.size());
    }
    catch (const std::bad_alloc&)
    {
        UpdateBounds();
        return false;
    }
    int64_t firstRow = INT64_MAX, lastRow = INT64_MIN;
    for (size_t k = 0; k + 1 < points.size(); ++k)
    {
        const GPoint& a = points[k];
        const GPoint& b = points[k + 1];
        if (a.y == b.y)
            continue;
        const GPoint& upper = a.y < b.y ? a : b;
        const GPoint& lower = a.y < b.y ? b : a;
        Edge e;
        e.top = upper.y;
        e.bottom = lower.y;
        e.x = int64_t(upper.x) * 65536;
        e.slope = (int64_t(b.x) - a.x) * 65536 / (int64_t(b.y) - a.y);
        edges.push_back(e);
        firstRow = std::min(firstRow, e.top);
        lastRow = std::max(lastRow, e.bottom);
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.top < q.top; });

    // Rows above the channel write nothing: start at row 0 with each edge's x advanced by whole
    // slopes, which equals adding the slope row by row.
    const int64_t startRow = std::clamp<int64_t>(firstRow, 0, h);
    const int64_t endRow = std::min<int64_t>(lastRow, h);
    size_t next = 0;
    for (; next < edges.size() && edges[next].top <= startRow; ++next)
        if (edges[next].bottom > startRow)
        {
            edges[next].x += edges[next].slope * (startRow - edges[next].top);
            active.push_back(next);
        }

    for (int64_t y = startRow; y < endRow; ++y)
    {
        crossings.clear();
        for (size_t e : active)
            // A crossing left of the channel still opens its span at column 0.
            crossings.push_back(std::clamp<int64_t>(edges[e].x >> 16, 0, w));
        std::sort(crossings.begin(), crossings.end());
        unsigned char* row = bits + size_t(y) * w;
        for (size_t k = 0; k < crossings.size(); k += 2)
        {
            const int64_t from = crossings[k];
            const int64_t to = k + 1 < crossings.size() ? crossings[k + 1] : w;
            std::fill(row + from, row + to, v);
        }

        // Next row: edges ending there leave, the others step, edges starting there join.
        const int64_t nextRow = y + 1;
        size_t kept = 0;
        for (size_t e : active)
            if (edges[e].bottom != nextRow)
            {
                edges[e].x += edges[e].slope;
                active[kept++] = e;
            }
        active.resize(kept);
        for (; next < edges.size() && edges[next].top == nextRow; ++next)
            active.push_back(next);
    }
    UpdateBounds();
    return true;
}

bool Selection::ColorMatches(const unsigned char* bgra) const
{
    if (!m_hsbMode)
        return std::abs(bgra[2] - m_seedRed) <= m_tolerance[0] &&
               std::abs(bgra[1] - m_seedGreen) <= m_tolerance[1] &&
               std::abs(bgra[0] - m_seedBlue) <= m_tolerance[2];
    const HSB c(GColor(bgra[2], bgra[1], bgra[0], bgra[3]));
    if (std::fabs(c.saturation - m_seedSaturation) > m_toleranceD[1] ||
        std::fabs(c.brightness - m_seedBrightness) > m_toleranceD[2])
        return false;
    // Hue wraps around.
    const double d = std::fabs(c.hue - m_seedHue);
    return d <= m_toleranceD[0] || 1 - d <= m_toleranceD[0];
}

bool Selection::SelectByColor(const BV::Layer& layer, bool add, const GPoint& seed,
                              const MagicWandParams& params)
{
    const PixMapARGB32* pixels = layer.GetPixels(false);
    if (pixels)
        return SelectByColor(*pixels, add, seed, params);
    if (!add)
        Clear();
    return true;
}

bool Selection::SelectByColor(const PixMapARGB32& pixels, bool add, const GPoint& seed,
                              const MagicWandParams& params)
{
    if (!add)
        Clear();
    m_tolerance[0] = params.tolerance1;
    m_tolerance[1] = params.tolerance2;
    m_tolerance[2] = params.tolerance3;
    m_toleranceD[0] = params.tolerance1 / 360.0;
    m_toleranceD[1] = params.tolerance2 * 0.01;
    m_toleranceD[2] = params.tolerance3 * 0.01;
    m_hsbMode = params.hsb ? 1 : 0;

    // The fill stays inside both the selection and the pixels.
    const int w = std::min(m_size.x, pixels.GetWidth());
    const int h = std::min(m_size.y, pixels.GetHeight());
    unsigned char* mask = GetBits();
    const unsigned char* source = pixels.GetBits();
    if (seed.x < 0 || seed.y < 0 || seed.x >= w || seed.y >= h || !mask || !source)
        return true;

    m_seedColor = pixels.GetColorAt(seed);
    m_seedRed = m_seedColor.red >> 8;
    m_seedGreen = m_seedColor.green >> 8;
    m_seedBlue = m_seedColor.blue >> 8;
    if (m_hsbMode)
    {
        const HSB hsb(m_seedColor);
        m_seedHue = hsb.hue;
        m_seedSaturation = hsb.saturation;
        m_seedBrightness = hsb.brightness;
    }

    const size_t maskStride = size_t(m_size.x);
    const size_t pixelStride = size_t(pixels.GetWidth()) * 4;
    // Areas are mostly of few colours: the last answer is kept.
    uint32_t lastColor = 0;
    bool lastAnswer = false, haveLast = false;
    auto fillable = [&](int x, int y)
    {
        if (mask[size_t(y) * maskStride + x])
            return false;
        const unsigned char* p = source + size_t(y) * pixelStride + size_t(x) * 4;
        const uint32_t color = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        if (!haveLast || color != lastColor)
        {
            lastAnswer = ColorMatches(p);
            lastColor = color;
            haveLast = true;
        }
        return lastAnswer;
    };

    // A first-in, first-out ring of pixel indices that grows as needed. Every pixel is queued at
    // most twice (from above and below) and the seed once, so it never holds more than
    // 2 * w * h + 1 entries; 32-bit indices serve any map a block can hold.
    const uint64_t bound = 2 * uint64_t(w) * uint64_t(h) + 1;
    std::vector<uint32_t> ring;
    size_t head = 0, count = 0;
    try
    {
        ring.resize(size_t(std::min<uint64_t>(bound, 1 << 16)));
    }
    catch (const std::bad_alloc&)
    {
        UpdateBounds();
        return false;
    }
    bool ok = true;
    auto push = [&](uint32_t index)
    {
        if (count == ring.size())
        {
            std::vector<uint32_t> bigger;
            try
            {
                bigger.resize(std::min<size_t>(ring.size() * 2, size_t(bound)));
            }
            catch (const std::bad_alloc&)
            {
                ok = false;
                return;
            }
            for (size_t k = 0; k < count; ++k)
                bigger[k] = ring[(head + k) % ring.size()];
            ring.swap(bigger);
            head = 0;
        }
        ring[(head + count) % ring.size()] = index;
        ++count;
    };
    auto queueNeighbours = [&](int x, int y)
    {
        if (y > 0 && !mask[size_t(y - 1) * maskStride + x])
            push(uint32_t(size_t(y - 1) * size_t(w) + x));
        if (y + 1 < h && !mask[size_t(y + 1) * maskStride + x])
            push(uint32_t(size_t(y + 1) * size_t(w) + x));
    };

    push(uint32_t(size_t(seed.y) * size_t(w) + seed.x));
    while (count > 0 && ok)
    {
        const uint32_t index = ring[head];
        head = (head + 1) % ring.size();
        --count;
        const int x = int(index % uint32_t(w));
        const int y = int(index / uint32_t(w));
        // Only a pixel that is itself fillable starts walks: walking on from a pixel that is not
        // would reach areas that touch this one only at a corner.
        if (!fillable(x, y))
            continue;
        unsigned char* row = mask + size_t(y) * maskStride;
        for (int xl = x; xl >= 0 && fillable(xl, y); --xl)
        {
            row[xl] = 255;
            queueNeighbours(xl, y);
        }
        for (int xr = x + 1; xr < w && fillable(xr, y); ++xr)
        {
            row[xr] = 255;
            queueNeighbours(xr, y);
        }
    }
    UpdateBounds();
    return ok;
}
