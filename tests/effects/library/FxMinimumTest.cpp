// The local minimum and maximum: each colour byte the extreme of its window cut off at the borders,
// the same bytes in every tiling, and ImageMagick's minimum and maximum statistic with repeated edges.
#include "FxMinimum.h"
#include "FxMaximum.h"

#include "ColourEffectCheck.h"
#include "RankFilterTesting.h"

#include <algorithm>
#include <vector>

namespace
{

using namespace tonetest;

// Alpha plays no part: every pixel of the window counts.
std::vector<uint32_t> Reference(const PixMapARGB32& s, int rx, int ry, bool maximum)
{
    // Entries are added row by row from the top, so y * width + x is the entry of pixel (x, y).
    // The top byte of each entry stays 0.
    std::vector<uint32_t> out;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
        {
            uint32_t c = 0;
            for (int k = 0; k < 3; ++k)
            {
                // The start value is the weakest possible one, so the first byte seen replaces or
                // equals it. With radii of 0 or more the window holds at least the pixel itself,
                // so v ends as a real source byte.
                int v = maximum ? 0 : 255;
                // The limits cut the window instead of repeating the edge: with rx = 2 and a width
                // of 150, x = 0 looks at columns 0 to 2 and x = 149 at columns 147 to 149.
                for (int j = std::max(y - ry, 0); j <= std::min(y + ry, s.GetHeight() - 1); ++j)
                    for (int i = std::max(x - rx, 0); i <= std::min(x + rx, s.GetWidth() - 1); ++i)
                    {
                        const int b = int(*s.GetPixelPtr(i, j) >> (8 * k) & 0xFF);
                        v = maximum ? std::max(v, b) : std::min(v, b);
                    }
                c |= uint32_t(v) << (8 * k);
            }
            out.push_back(c);
        }
    return out;
}

TEST(FxMinimum, TheExtremeOfEachCutWindowInEveryTiling)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(150, 110));
    PixChannel mask(GPoint(150, 110));
    ranktest::FillWithHoles(source);
    FillMask(mask);
    const struct
    {
        // Unequal radii would reveal swapped axes. A radius of 0 leaves one column (1 x 5 for {0,
        // 2}) or one row (7 x 1 for {3, 0}).
        int rx, ry;
    } cases[] = {{1, 1}, {2, 3}, {0, 2}, {3, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "radii " << c.rx << "," << c.ry);
        // New objects for each case, so that nothing kept from the previous radii can influence
        // the next render.
        FxMinimum minimum, minimumCopy;
        FxMaximum maximum, maximumCopy;
        for (MedianEffect* e : {(MedianEffect*)&minimum, (MedianEffect*)&minimumCopy, (MedianEffect*)&maximum,
                                (MedianEffect*)&maximumCopy})
        {
            e->InitParams(false);
            e->SetHorzValue(c.rx);
            e->SetVertValue(c.ry);
        }
        ranktest::CheckAgainst(minimum, minimumCopy, source, mask, Reference(source, c.rx, c.ry, false));
        ranktest::CheckAgainst(maximum, maximumCopy, source, mask, Reference(source, c.rx, c.ry, true));
    }
}

// Repeating the edge pixels does not change an extreme, so ImageMagick's statistic with repeated
// edges equals the cut window.
TEST(FxMinimumImageMagick, EqualsTheMinimumAndMaximumStatistic)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string rgb = ImageMagickRgb("rose:");
    ASSERT_EQ(rgb.size(), size_t(70 * 46 * 3));
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(70, 46));
    FromRgb(source, rgb);
    for (const bool maximum : {false, true})
    {
        // The statistic is given the full window, not radii: 2 * 3 + 1 = 7 wide and 2 * 1 + 1 = 3
        // high.
        const std::string want = ImageMagickRgb("rose:", std::string("-virtual-pixel edge -statistic ") +
                                                             (maximum ? "Maximum" : "Minimum") + " 7x3");
        // The loop below reads three bytes of want for each pixel, so a short or empty output has
        // to end the test here.
        ASSERT_EQ(want.size(), rgb.size());
        FxMinimum minimum;
        FxMaximum maximumEffect;
        // Both arms are cast to the common base so that the conditional yields a reference to the
        // chosen object itself.
        MedianEffect& effect = maximum ? (MedianEffect&)maximumEffect : (MedianEffect&)minimum;
        effect.InitParams(false);
        effect.SetHorzValue(3);
        effect.SetVertValue(1);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        int differing = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            // The bytes arrive as red, green, blue and are packed with red in bits 16 to 23.
            // Without the unsigned cast a byte of 128 or more could be negative and spread its
            // sign over the higher bits.
            const uint32_t w = uint32_t((unsigned char)want[i * 3]) << 16 |
                               uint32_t((unsigned char)want[i * 3 + 1]) << 8 | (unsigned char)want[i * 3 + 2];
            differing += (out[i] & 0xFFFFFF) != w;
        }
        EXPECT_EQ(differing, 0) << (maximum ? "maximum" : "minimum");
    }
}

TEST(FxMinimum, ProgressOnLargeRectanglesAndCancel)
{
    colourcheck::CheckRowProgress<FxMinimum>([](FxMinimum& e) { e.RadiusX = 1; });
    colourcheck::CheckRowProgress<FxMaximum>([](FxMaximum& e) { e.RadiusY = 1; });
}

TEST(FxMinimum, NamesPresetsRangesAndDescriptors)
{
    testenv::UsePixelMemory();
    FxMinimum minimum;
    FxMaximum maximum;
    minimum.InitParams(false);
    maximum.InitParams(false);
    for (MedianEffect* e : {(MedianEffect*)&minimum, (MedianEffect*)&maximum})
    {
        EXPECT_EQ(e->GetHorzValue(), 2);
        // Moved off the default first, otherwise the preset's 2 could not be told from a preset
        // that does nothing.
        e->SetHorzValue(9);
        e->SelectPreset(0);
        EXPECT_EQ(e->GetHorzValue(), 2);
        EXPECT_EQ(e->GetVertValue(), 2);
        GParamSet params;
        // One above the largest radius and one below the smallest: stored values are clamped to 0
        // to 63, not refused.
        params.SetInt("RadiusX", 64);
        params.SetInt("RadiusY", -1);
        e->LoadParamsFromSet(params);
        EXPECT_EQ(e->GetHorzValue(), 63);
        EXPECT_EQ(e->GetVertValue(), 0);
        // A single radius above 0 is enough to make the effect count as active.
        EXPECT_FALSE(e->IsNeutral());
        e->SetNeutralParams();
        EXPECT_TRUE(e->IsNeutral());
    }
    // The third number of an entry is the default, the 2 that InitParams sets, although maximum
    // was made neutral just before.
    EXPECT_EQ(ReadDescriptors(maximum, "maximum-table"), "size=176 version=1 id=20 count=2\n"
                                                         "int 0 63 2 Horizontal\n"
                                                         "int 0 63 2 Vertical\n");
}

} // namespace
