// Progress bars: the position held in the range, stepping with its wrap, and the window's bar
// filled in proportion, across or upwards.
#include "TProgressBar.h"
#include "EInvalidOperation.h"
#include "ExtCtrlsTestSupport.h"
#include "commctrl.h"

#include <algorithm>

namespace
{

class ProgressBarTest : public vcltest::SurfaceFixture
{
};

TEST_F(ProgressBarTest, PositionStaysInTheRangeAndReachesTheWindow)
{
    auto* bar = Add<TProgressBar>(Bounds(10, 10, 200, 20));
    struct Case
    {
        int min, max, set, expected;
    };
    const Case cases[] = {
        {0, 100, 50, 50}, {0, 100, 150, 100}, {0, 100, -5, 0}, {20, 40, 10, 20}, {-50, 50, -10, -10}};
    for (const Case& c : cases)
    {
        // SetMax throws when given less than Min, so Min first drops to the lower of the old and
        // new values. Going from 0..100 to 20..40 keeps Min at 0, sets Max to 40 and only then
        // raises Min to 20.
        bar->SetMin(std::min(c.min, bar->GetMin()));
        bar->SetMax(c.max);
        bar->SetMin(c.min);
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->GetPosition(), c.expected) << c.min << ".." << c.max << " set " << c.set;
        // The window keeps a position of its own, which has to agree with the property.
        EXPECT_EQ(int(SendMessageA(bar->GetHandle(), PBM_GETPOS, 0, 0)), c.expected);
    }
    EXPECT_THROW(bar->SetMax(bar->GetMin() - 1), EInvalidOperation);
    // Narrowing the range pulls the position in.
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetPosition(90);
    bar->SetMax(60);
    EXPECT_EQ(bar->GetPosition(), 60);
}

TEST_F(ProgressBarTest, StepItWrapsAndStepByStopsAtTheEnds)
{
    auto* bar = Add<TProgressBar>(Bounds(10, 10, 200, 20));
    bar->SetPosition(80);
    bar->StepIt();
    EXPECT_EQ(bar->GetPosition(), 90);
    bar->StepIt();
    EXPECT_EQ(bar->GetPosition(), 100);
    bar->StepIt();
    // 100 + 10 is 10 beyond Max, and that excess is counted from Min: 0 + 10.
    EXPECT_EQ(bar->GetPosition(), 10) << "past the end it starts over from Min";
    bar->SetStep(-30);
    bar->StepIt();
    // 10 - 30 is 20 below Min, so it lands at 100 - 20.
    EXPECT_EQ(bar->GetPosition(), 80) << "back past Min it comes in from Max";
    bar->StepBy(50);
    // StepBy does not wrap: 80 + 50 is held at Max, and 100 - 500 below is held at Min.
    EXPECT_EQ(bar->GetPosition(), 100);
    bar->StepBy(-500);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(int(SendMessageA(bar->GetHandle(), PBM_GETPOS, 0, 0)), 0);
}

TEST_F(ProgressBarTest, TheBarFillsInProportionAcrossOrUp)
{
    auto* bar = Add<TProgressBar>(Bounds(10, 10, 200, 20));
    // A bar drawn in separate blocks would have gaps, and a sampled pixel could fall into one.
    bar->SetSmooth(true);
    bar->SetPosition(50);
    auto* tall = Add<TProgressBar>(Bounds(250, 10, 20, 200));
    tall->SetSmooth(true);
    tall->SetOrientation(pbVertical);
    tall->SetPosition(25);
    EXPECT_TRUE(GetWindowLongA(tall->GetHandle(), GWL_STYLE) & PBS_VERTICAL);
    raster::OwnedSurface shot = Shot();
    Save(shot, "progressbar");
    // At position 50 the fill should end near column 100 of 200, so offset 20 is well inside it
    // and offset 180 well beyond.
    const uint32_t fill = PixelAt(shot, 10 + 20, 20);
    const uint32_t empty = PixelAt(shot, 10 + 180, 20);
    EXPECT_NE(fill, empty);
    // Across: filled to about the middle.
    EXPECT_EQ(PixelAt(shot, 10 + 90, 20), fill);
    EXPECT_EQ(PixelAt(shot, 10 + 110, 20), empty);
    // Upwards: the bottom quarter filled.
    EXPECT_EQ(PixelAt(shot, 260, 10 + 190), fill);
    // The bar covers rows 10 to 209, and a quarter of 200 is 50 rows, so the fill begins near row
    // 160: row 170 is filled and row 140 is empty.
    EXPECT_EQ(PixelAt(shot, 260, 10 + 160), fill);
    EXPECT_EQ(PixelAt(shot, 260, 10 + 130), empty);
}

} // namespace
