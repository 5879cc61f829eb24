// A pixel-mask model of regions for the raster tests: the pixels of a small window, and checks
// that a region is in canonical form.
#pragma once
#include "raster/Region.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace raster
{
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace raster

namespace rastertest
{

// The pixels of [kMin, kMax) x [kMin, kMax).
class Mask
{
  public:
    static constexpr int kMin = -16;
    static constexpr int kMax = 48;
    static constexpr int kSize = kMax - kMin;

    Mask() : m_bits(size_t(kSize) * kSize, false) {}

    static Mask Of(const raster::Region& r)
    {
        Mask m;
        r.ForEachRect(
            [&](const raster::Rect& rc)
            {
                for (int y = rc.top; y < rc.bottom; ++y)
                    for (int x = rc.left; x < rc.right; ++x)
                        m.Set(x, y, true);
            });
        return m;
    }
    static Mask OfRect(const raster::Rect& rc)
    {
        Mask m;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                m.Set(x, y, true);
        return m;
    }
    // Rows of '#' and '.' from (left, top); '#' marks a pixel.
    static Mask FromPicture(int left, int top, const std::vector<std::string>& rows)
    {
        Mask m;
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                m.Set(left + int(x), top + int(y), rows[y][x] == '#');
        return m;
    }

    bool Get(int x, int y) const
    {
        return x >= kMin && x < kMax && y >= kMin && y < kMax && m_bits[Index(x, y)];
    }
    void Set(int x, int y, bool v)
    {
        ASSERT_TRUE(x >= kMin && x < kMax && y >= kMin && y < kMax)
            << "pixel outside the model: " << x << "," << y;
        m_bits[Index(x, y)] = v;
    }
    int Count() const
    {
        int n = 0;
        for (bool b : m_bits)
            n += b;
        return n;
    }
    bool operator==(const Mask& o) const { return m_bits == o.m_bits; }

    // The part with pixels, for failure messages.
    std::string Picture() const
    {
        std::string s;
        for (int y = kMin; y < kMax; ++y)
        {
            std::string row;
            bool any = false;
            for (int x = kMin; x < kMax; ++x)
            {
                row += Get(x, y) ? '#' : '.';
                any = any || Get(x, y);
            }
            if (any)
                s += std::to_string(y) + ": " + row + "\n";
        }
        return s;
    }

  private:
    static size_t Index(int x, int y) { return size_t(y - kMin) * kSize + size_t(x - kMin); }
    std::vector<bool> m_bits;
};

// The canonical form of Region.h: sorted bands that do not overlap, sorted spans that do not
// touch, touching bands with different spans, and bounds that fit.
inline void ExpectCanonical(const raster::Region& r)
{
    raster::Rect bounds;
    for (size_t i = 0; i < r.BandCount(); ++i)
    {
        const raster::Region::Band b = r.BandAt(i);
        ASSERT_LT(b.top, b.bottom) << "band " << i;
        ASSERT_FALSE(b.spans.empty()) << "band " << i;
        for (size_t k = 0; k < b.spans.size(); ++k)
        {
            ASSERT_LT(b.spans[k].left, b.spans[k].right) << "band " << i << " span " << k;
            if (k > 0)
            {
                ASSERT_LT(b.spans[k - 1].right, b.spans[k].left) << "band " << i << " span " << k;
            }
            bounds = bounds.Union(raster::Rect(b.spans[k].left, b.top, b.spans[k].right, b.bottom));
        }
        if (i > 0)
        {
            const raster::Region::Band p = r.BandAt(i - 1);
            ASSERT_LE(p.bottom, b.top) << "band " << i;
            if (p.bottom == b.top)
            {
                ASSERT_FALSE(std::ranges::equal(p.spans, b.spans))
                    << "bands " << i - 1 << " and " << i << " not merged";
            }
        }
    }
    EXPECT_EQ(r.Bounds(), bounds);
    EXPECT_EQ(r.IsEmpty(), r.BandCount() == 0);
}

} // namespace rastertest
