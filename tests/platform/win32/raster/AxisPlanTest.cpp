// The plan of one blit axis for a copy pixel for pixel: the run drawn is where the destination
// extent, the clip and the source all overlap, and each destination pixel takes the source pixel
// at the same offset — checked against the pixels counted one by one, for every sampling.
#include "raster/AxisPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(AxisPlan, ACopyPixelForPixelDrawsTheOverlapOfExtentClipAndSource)
{
    struct Case
    {
        int dstPos, ext, srcPos, clipLo, clipHi, srcSize;
    };
    const Case cases[] = {
        {0, 10, 0, 0, 100, 10},   // all of it
        {5, 10, 0, 0, 8, 10},     // clipped on the right
        {5, 10, 0, 7, 100, 10},   // clipped on the left
        {0, 10, -3, 0, 100, 10},  // the source starts before its first pixel
        {0, 10, 4, 0, 100, 10},   // the source ends after its last pixel
        {-20, 30, 0, 0, 100, 30}, // the destination starts before the surface
        {0, 10, 20, 0, 100, 10},  // nothing of the source
        {50, 10, 0, 0, 40, 10},   // nothing inside the clip
        {3, 1, 2, 0, 100, 5},     // one pixel
    };
    for (raster::Sampling sampling :
         {raster::Sampling::Nearest, raster::Sampling::Average, raster::Sampling::And, raster::Sampling::Or})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.dstPos << " " << c.ext << " " << c.srcPos << " [" << c.clipLo
                                            << ", " << c.clipHi << ") of " << c.srcSize);
            std::vector<int> wanted; // source pixel of each destination pixel drawn
            int first = -1;
            for (int d = c.dstPos; d < c.dstPos + c.ext; ++d)
            {
                const int s = d - c.dstPos + c.srcPos;
                if (d >= c.clipLo && d < c.clipHi && s >= 0 && s < c.srcSize)
                {
                    if (first < 0)
                        first = d;
                    wanted.push_back(s);
                }
            }
            raster::AxisPlan p;
            const bool drawn = raster::PlanAxis(c.dstPos, c.ext, c.srcPos, c.ext, c.clipLo, c.clipHi,
                                                c.srcSize, sampling, p);
            ASSERT_EQ(drawn, !wanted.empty());
            if (!drawn)
                continue;
            EXPECT_TRUE(p.identity);
            EXPECT_EQ(p.d0, first);
            EXPECT_EQ(p.d1, first + int(wanted.size()));
            EXPECT_EQ(p.nearest, wanted);
            EXPECT_EQ(p.s0, wanted.front());
            EXPECT_EQ(p.s1, wanted.back() + 1);
            if (sampling != raster::Sampling::Nearest)
            {
                EXPECT_EQ(p.taps, wanted);
                ASSERT_EQ(p.first.size(), wanted.size() + 1);
                EXPECT_EQ(p.first.back(), int(wanted.size()));
            }
        }
}

} // namespace
