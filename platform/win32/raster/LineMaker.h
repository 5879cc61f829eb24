// The source line under each destination row of a stretch: source rows read through a
// RowSource, taken at the planned columns or combined as the sampling says.
#pragma once
#include "AxisPlan.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster
{

// Rows of 32-bit source pixels, as the plan's columns s0 .. s1 - 1 (index 0 is pixel s0).
class RowSource
{
  public:
    virtual ~RowSource() = default;
    // The row of image row y; null when the row is not there.
    virtual const uint32_t* Row(int y) = 0;
};

// The source line under each destination row, for destination columns d0 .. d1 - 1.
class LineMaker
{
  public:
    LineMaker(RowSource& src, const AxisPlan& x, const AxisPlan& y, Sampling sampling)
        : m_src(src), m_x(x), m_y(y), m_sampling(sampling), m_multi(x.multi || y.multi)
    {
        m_line.resize(size_t(x.d1 - x.d0));
    }

    // The line under destination row d0 + j; null when the source has no such row.
    const uint32_t* Line(int j);

  private:
    // Several source pixels per destination pixel: the source rows of the destination row are
    // combined column by column first, then the columns of each destination pixel.
    const uint32_t* Combined(int j);

    RowSource& m_src;
    const AxisPlan& m_x;
    const AxisPlan& m_y;
    Sampling m_sampling;
    bool m_multi;
    std::vector<uint32_t> m_line;
    std::vector<uint64_t> m_columns;
    std::vector<uint32_t> m_combined;
    int m_cachedRow = INT_MIN;
    const uint32_t* m_cachedLine = nullptr;
};

} // namespace raster
