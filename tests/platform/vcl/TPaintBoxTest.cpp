// Paint boxes: OnPaint draws on Canvas at the box's own origin.
#include "TPaintBox.h"
#include "ExtCtrlsTestSupport.h"

namespace
{

using vcltest::Rgb;

class PaintBoxTest : public vcltest::SurfaceFixture
{
};

TEST_F(PaintBoxTest, OnPaintDrawsAtTheBoxOriginAndInvalidateRunsItAgain)
{
    TPaintBox* box = Add<TPaintBox>(Bounds(30, 40, 50, 50));
    // The handler captures these two by reference, so the colour set further down reaches the next
    // paint without OnPaint being assigned again.
    TColor colour = clBlue;
    int calls = 0;
    box->OnPaint = [&](TObject* sender)
    {
        ++calls;
        TCanvas* canvas = static_cast<TPaintBox*>(sender)->GetCanvas();
        canvas->GetBrush()->SetColor(colour);
        canvas->FillRect(Bounds(0, 0, 10, 10));
    };
    raster::OwnedSurface shot = Shot();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(PixelAt(shot, 30, 40), 0x0000FFu);
    // The 10 by 10 fill starts at host pixel (30, 40), so (39, 49) is its last pixel and (40, 50)
    // the first one outside.
    EXPECT_EQ(PixelAt(shot, 39, 49), 0x0000FFu);
    EXPECT_EQ(PixelAt(shot, 40, 50), Rgb(kBack));
    EXPECT_EQ(PixelAt(shot, 29, 40), Rgb(kBack));

    colour = clRed;
    // The number of paints is not fixed, so only growth over this count is checked.
    const int before = calls;
    box->Invalidate();
    shot = Shot();
    EXPECT_GT(calls, before);
    EXPECT_EQ(PixelAt(shot, 30, 40), 0xFF0000u);
}

} // namespace
