// The median blur and spot removal: the rank of the median among the opaque pixels of a window cut
// off at the borders, the same bytes in every tiling, the mask, alpha, parameters kept in range.
#include "FxMedian.h"
#include "FxRemoveSpots.h"

#include "ColourEffectCheck.h"
#include "RankFilterTesting.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{

using namespace tonetest;

// The medians of blue, green and red of pixel (x, y) straight from the definition: the opaque
// pixels of the cut window sorted, the value at rank max(n / 2, 1); 256 when none is opaque.
std::array<int, 3> ReferenceMedians(const PixMapARGB32& s, int x, int y, int rx, int ry)
{
    // Index 0 is blue, 1 green and 2 red, the order in which the shift by 8 * c reads them.
    std::array<std::vector<int>, 3> values;
    // The window is cut at the borders and not filled up with repeated edge pixels, so a corner
    // with radii 1 sees four pixels.
    for (int j = std::max(y - ry, 0); j <= std::min(y + ry, s.GetHeight() - 1); ++j)
        for (int i = std::max(x - rx, 0); i <= std::min(x + rx, s.GetWidth() - 1); ++i)
        {
            const uint32_t p = *s.GetPixelPtr(i, j);
            // Any alpha above 0 counts as opaque, and with the same weight.
            if (p >> 24)
                for (int c = 0; c < 3; ++c)
                    values[size_t(c)].push_back(int(p >> (8 * c) & 0xFF));
        }
    // 256 lies outside the byte range, so it cannot be mistaken for a real median.
    std::array<int, 3> out{256, 256, 256};
    // The three lists grow together, so the length of one serves for each of them.
    const int n = int(values[0].size());
    if (n == 0)
        return out;
    for (int c = 0; c < 3; ++c)
    {
        std::sort(values[size_t(c)].begin(), values[size_t(c)].end());
        // Ranks count from 1 and the index from 0: nine values take rank 4, index 3, and four take
        // rank 2. A single value has n / 2 = 0, which the max raises to rank 1; otherwise the
        // index would be negative.
        out[size_t(c)] = values[size_t(c)][size_t(std::max(n / 2, 1) - 1)];
    }
    return out;
}

// The whole picture as the median filter (threshold < 0) or spot removal should make it.
std::vector<uint32_t> Reference(const PixMapARGB32& s, int rx, int ry, int threshold)
{
    // The words carry no alpha, so they can only be compared with the lower 24 bits of a render.
    std::vector<uint32_t> out;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
        {
            const std::array<int, 3> m = ReferenceMedians(s, x, y, rx, ry);
            const uint32_t p = *s.GetPixelPtr(x, y);
            uint32_t c = 0;
            for (int k = 0; k < 3; ++k)
            {
                const int own = int(p >> (8 * k) & 0xFF);
                // The comparison is made per channel and includes the threshold itself. A negative
                // threshold never keeps the old byte, which makes this the plain median.
                const bool keep = threshold >= 0 && std::abs(own - m[size_t(k)]) <= threshold;
                // The mask turns the 256 of an empty window into 0, while a kept byte passes
                // unchanged.
                c |= uint32_t(keep ? own : m[size_t(k)] & 0xFF) << (8 * k);
            }
            out.push_back(c);
        }
    return out;
}

// Supplies a source with transparent places and a mask, so the reference is checked with windows
// that have lost some of their pixels.
class MedianFamilyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ranktest::FillWithHoles(source);
        FillMask(mask);
    }

    // Has to stay above the pictures: members are initialised in declaration order, and the pixel
    // memory must be chosen before the first buffer is made.
    bool m_memory = (testenv::UsePixelMemory(), true);
    PixMapARGB32 source{GPoint(150, 110)};
    PixChannel mask{GPoint(150, 110)};
};

TEST_F(MedianFamilyTest, TheMedianOfTheOpaquePixelsOfEachCutWindowInEveryTiling)
{
    // The radii differ between the axes, so exchanging them would show; 3,0 is a window of one row
    // of seven pixels and 0,2 one column of five.
    const struct
    {
        int rx, ry;
    } cases[] = {{1, 1}, {2, 2}, {3, 0}, {0, 2}, {4, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "radii " << c.rx << "," << c.ry);
        FxMedian effect, copy;
        effect.InitParams(false);
        copy.InitParams(false);
        effect.RadiusX = c.rx;
        effect.RadiusY = c.ry;
        // The threshold of -1 asks the reference for the plain median.
        ranktest::CheckAgainst(effect, copy, source, mask, Reference(source, c.rx, c.ry, -1));
    }
}

TEST_F(MedianFamilyTest, SpotRemovalKeepsBytesWithinTheThresholdOfTheMedian)
{
    for (const int radius : {1, 2})
        for (const int threshold : {0, 10, 60})
        {
            SCOPED_TRACE(testing::Message() << "radius " << radius << " threshold " << threshold);
            FxRemoveSpots effect, copy;
            effect.InitParams(false);
            copy.InitParams(false);
            effect.Radius = radius;
            effect.Threshold = threshold;
            // Spot removal has one radius, which the reference takes for both axes.
            ranktest::CheckAgainst(effect, copy, source, mask, Reference(source, radius, radius, threshold));
        }
}

// Nine opaque pixels whose blue bytes are 1..9: the centre takes the 4th smallest, not the 5th; the
// corner's window is cut to 2 x 2 and takes the 2nd of its four. Green and red run the other way.
TEST(FxMedian, ThreeByThreeTakesTheFourthOfNine)
{
    testenv::UsePixelMemory();
    // Row by row this is 9 1 8, 2 7 3, 6 4 5, so the values are not sorted along either axis.
    const int blue[9] = {9, 1, 8, 2, 7, 3, 6, 4, 5};
    PixMapARGB32 source(GPoint(3, 3)), destination(GPoint(3, 3));
    for (int i = 0; i < 9; ++i)
    {
        // Green rises with blue and red falls, so the medians of one window come from different
        // pixels. A filter that ranked whole pixels instead of channels would fail.
        const uint32_t b = uint32_t(blue[i]);
        *source.GetPixelPtr(i % 3, i / 3) = 0xFF000000u | (100 - 10 * b) << 16 | (200 + b) << 8 | b;
        *destination.GetPixelPtr(i % 3, i / 3) = 0x42000000u;
    }
    FxMedian effect;
    effect.InitParams(false);
    effect.RadiusX = 1;
    effect.RadiusY = 1;
    ASSERT_EQ(effect.Apply(GRect(0, 0, 3, 3), destination, source, nullptr), kEffectDone);
    // Centre: blue 4, green 204, red the 4th smallest of 100 - 10 b: b = 6 gives 40.
    EXPECT_EQ(*destination.GetPixelPtr(1, 1), 0x42000000u | 40u << 16 | 204u << 8 | 4u);
    // Top-left: blue 9, 1, 2, 7 -> 2; red 10, 90, 80, 30 -> 30; green 209, 201, 202, 207 -> 202.
    EXPECT_EQ(*destination.GetPixelPtr(0, 0), 0x42000000u | 30u << 16 | 202u << 8 | 2u);
}

TEST(FxMedian, TransparentWindowsGiveZeroAndSpotRemovalComparesWith256)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(5, 5)), destination(GPoint(5, 5));
    // The pixels are fully transparent but carry colours, so a filter that ignored alpha would
    // return those colours instead of 0.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            *source.GetPixelPtr(x, y) = x == 2 && y == 2 ? 0x00FFF5EEu : 0x00808080u;
    FxMedian median;
    median.InitParams(false);
    median.RadiusX = median.RadiusY = 1;
    ASSERT_EQ(median.Apply(GRect(0, 0, 5, 5), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(*destination.GetPixelPtr(2, 2) & 0xFFFFFF, 0u);
    // The corner's cut window is empty too, and its grey must not come through.
    EXPECT_EQ(*destination.GetPixelPtr(4, 0) & 0xFFFFFF, 0u);

    // Red 255 lies within 1 of 256, green 245 within 11, blue 238 only within 18.
    FxRemoveSpots spots;
    spots.InitParams(false);
    spots.Radius = 1;
    // The threshold equals green's distance of 11, so green is kept only if the limit itself
    // counts as within.
    spots.Threshold = 11;
    ASSERT_EQ(spots.Apply(GRect(0, 0, 5, 5), destination, source, nullptr), kEffectDone);
    // Blue is 18 away and takes the median instead, 256 cut to a byte, which is 0.
    EXPECT_EQ(*destination.GetPixelPtr(2, 2) & 0xFFFFFF, 0xFFF500u);
}

// A flat grey 100 with one white pixel: the white pixel becomes 100, its neighbours stay.
TEST(FxRemoveSpots, AWhiteSpotOnGreyBecomesGrey)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(9, 9)), destination(GPoint(9, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            *source.GetPixelPtr(x, y) = x == 4 && y == 3 ? 0xFFFFFFFFu : 0xFF646464u;
            *destination.GetPixelPtr(x, y) = 0xFF000000u;
        }
    FxRemoveSpots effect;
    effect.InitParams(false);
    effect.Radius = 2;
    // The white pixel is 155 away from the median of 100, well past the threshold. At most one
    // value in a window is white, so the middle rank stays grey throughout.
    effect.Threshold = 10;
    ASSERT_EQ(effect.Apply(GRect(0, 0, 9, 9), destination, source, nullptr), kEffectDone);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(*destination.GetPixelPtr(x, y), 0xFF646464u) << x << "," << y;
}

TEST(FxMedian, RadiiBeyondTheRangeAreClampedWhenStoredAndWhenRendered)
{
    testenv::UsePixelMemory();
    FxMedian effect;
    effect.InitParams(false);
    GParamSet params;
    params.SetInt("RadiusX", 500);
    params.SetInt("RadiusY", -3);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.RadiusX, 63);
    EXPECT_EQ(effect.RadiusY, 0);

    // Wider than the largest window, so that a radius past 63 would read more columns.
    PixMapARGB32 source(GPoint(300, 3));
    ranktest::FillWithHoles(source);
    FxMedian clamped;
    clamped.InitParams(false);
    clamped.RadiusX = 63;
    clamped.RadiusY = 1;
    // Written directly, the radius passes by the limits applied on loading, so the render has to
    // limit it itself.
    effect.RadiusX = 1000;
    effect.RadiusY = 1;
    const std::vector<uint32_t> want = RenderWhole(clamped, source, nullptr);
    EXPECT_EQ(RenderWhole(effect, source, nullptr), want);
    // Rendering again with the same object must give the same bytes, so nothing may be left over
    // from the first run.
    EXPECT_EQ(want, RenderWhole(clamped, source, nullptr));
    // The two effects could agree and both be wrong, so the picture is also compared with the
    // definition.
    std::vector<uint32_t> expected = Reference(source, 63, 1, -1);
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(want[i] & 0xFFFFFF, expected[i]) << i;

    FxRemoveSpots spots;
    params.SetInt("Radius", 64);
    params.SetInt("Threshold", 900);
    // The values are loaded without InitParams before; 64 and 900 each lie past the upper end of
    // their range.
    spots.LoadParamsFromSet(params);
    EXPECT_EQ(spots.Radius, 63);
    EXPECT_EQ(spots.Threshold, 255);
}

TEST(FxMedian, ZeroRadiiAreNeutralAndCopyThePicture)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(40, 30));
    ranktest::FillWithHoles(source);
    FxMedian median;
    median.InitParams(false);
    // The initial radii are 2, so the effect starts out as a real filter and SetNeutralParams has
    // something to change.
    EXPECT_FALSE(median.IsNeutral());
    ASSERT_TRUE(median.SetNeutralParams());
    EXPECT_TRUE(median.IsNeutral());
    FxRemoveSpots spots;
    spots.InitParams(false);
    ASSERT_TRUE(spots.SetNeutralParams());
    EXPECT_TRUE(spots.IsNeutral());
    for (Effect* effect : {(Effect*)&median, (Effect*)&spots})
    {
        // A neutral effect hands each colour through whatever its alpha, whereas the window rule
        // would turn a lone transparent pixel into 0.
        const std::vector<uint32_t> out = RenderWhole(*effect, source, nullptr);
        const std::vector<uint32_t> in = Pixels(source);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << i;
    }
}

TEST(FxMedian, ProgressOnLargeRectanglesAndCancel)
{
    colourcheck::CheckRowProgress<FxMedian>([](FxMedian& e) { e.RadiusX = e.RadiusY = 1; });
    colourcheck::CheckRowProgress<FxRemoveSpots>([](FxRemoveSpots& e) { e.Radius = 1; });
}

TEST(FxMedian, NamesParametersPresetsAndDescriptors)
{
    testenv::UsePixelMemory();
    FxMedian median;
    median.InitParams(false);
    EXPECT_EQ(median.RadiusX, 2);
    EXPECT_EQ(median.RadiusY, 2);
    median.SelectPreset(0);
    EXPECT_EQ(median.RadiusX, 5);
    EXPECT_EQ(median.RadiusY, 5);
    // Two different values show that horizontal goes to RadiusX and vertical to RadiusY.
    median.SetHorzValue(7);
    median.SetVertValue(9);
    EXPECT_EQ(median.GetHorzValue(), 7);
    EXPECT_EQ(median.GetVertValue(), 9);
    GParamSet stored;
    median.SaveParamsToSet(stored);
    FxMedian back;
    back.LoadParamsFromSet(stored);
    EXPECT_EQ(back.RadiusX, 7);
    EXPECT_EQ(back.RadiusY, 9);
    // After the type come the lowest value, the highest, a default and the name. The 2 is the
    // default and not the current radius, which is 7 or 9 by now.
    EXPECT_EQ(ReadDescriptors(median, "median-table"), "size=176 version=1 id=19 count=2\n"
                                                       "int 0 63 2 Horizontal\n"
                                                       "int 0 63 2 Vertical\n");
    std::optional<EffectParamTable> table = median.GetParamDescriptors();
    // The table is optional, so it must be present before it is used below.
    ASSERT_TRUE(table);
    // Entry 0 is the horizontal radius. The 80 is past its limit and has to be brought to 63 when
    // the effect takes the values.
    table->SetValue(0, 80);
    table->SetValue(1, 11);
    median.TakeDescriptorValues(*table);
    EXPECT_EQ(median.RadiusX, 63);
    EXPECT_EQ(median.RadiusY, 11);

    FxRemoveSpots spots;
    spots.InitParams(false);
    EXPECT_EQ(spots.Radius, 5);
    EXPECT_EQ(spots.Threshold, 10);
    spots.SelectPreset(0);
    EXPECT_EQ(spots.Radius, 5);
    // The descriptor's default radius of 16 is separate from the 5 that InitParams and the preset
    // set.
    EXPECT_EQ(ReadDescriptors(spots, "spots-table"), "size=176 version=1 id=22 count=2\n"
                                                     "int 1 63 16 Radius\n"
                                                     "int 0 255 10 Threshold\n");
}

} // namespace
