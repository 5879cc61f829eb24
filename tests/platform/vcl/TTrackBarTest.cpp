// Track bars: OnChange from the keys and the mouse (through the reflected scroll messages) and
// from the program, the range holding the position, ticks and orientation in the window.
#include "TTrackBar.h"
#include "EInvalidOperation.h"
#include "ExtCtrlsTestSupport.h"
#include "commctrl.h"

#include <vector>

namespace
{

// Each test makes its bar with MakeBar and drives it by input or by setters; the positions
// reported through OnChange gather in changes, so both the values and the number of events can be
// compared.
class TrackBarTest : public vcltest::SurfaceFixture
{
  protected:
    TTrackBar* MakeBar()
    {
        auto* bar = Add<TTrackBar>(Bounds(10, 10, 200, 40));
        bar->OnChange = [this, bar](TObject* sender)
        {
            EXPECT_EQ(sender, bar);
            changes.push_back(bar->GetPosition());
        };
        return bar;
    }
    std::vector<int> changes;
};

TEST_F(TrackBarTest, KeysMoveByLineAndPageAndFireOnChange)
{
    TTrackBar* bar = MakeBar();
    bar->SetMax(20);
    bar->SetLineSize(2);
    bar->SetPageSize(5);
    bar->SetFocus();
    Pump();
    Key(VK_RIGHT);
    Pump();
    Key(VK_NEXT);
    Pump();
    Key(VK_END);
    Pump();
    Key(VK_RIGHT);
    Pump();
    Key(VK_HOME);
    Pump();
    // From 0: a line of 2 gives 2, a page of 5 gives 7, End gives 20, the next line is held at 20
    // and stays silent, and Home gives 0.
    EXPECT_EQ(changes, (std::vector<int>{2, 7, 20, 0})) << "no change at the end, no event";
    EXPECT_EQ(bar->GetPosition(), 0);
}

TEST_F(TrackBarTest, AClickBesideTheThumbMovesAPage)
{
    TTrackBar* bar = MakeBar();
    bar->SetPageSize(3);
    Move(200, 20);
    Pump();
    // The bar spans 10 to 210 across, so this point is near its right end while the thumb is at 0
    // on the left. The first step is one page, 0 to 3.
    Click(200, 20);
    Pump();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(), 3);
    EXPECT_EQ(bar->GetPosition(), int(SendMessageA(bar->GetHandle(), TBM_GETPOS, 0, 0)));
}

TEST_F(TrackBarTest, PositionInCodeIsHeldInTheRangeAndReported)
{
    TTrackBar* bar = MakeBar();
    bar->SetPosition(4);
    bar->SetPosition(4);
    bar->SetPosition(50);
    EXPECT_EQ(int(SendMessageA(bar->GetHandle(), TBM_GETPOS, 0, 0)), 10);
    bar->SetMax(6);
    // The repeated 4 is silent, 50 is held at the maximum of 10, and lowering the maximum to 6
    // pulls the position down and reports it.
    EXPECT_EQ(changes, (std::vector<int>{4, 10, 6}));
    // The maximum is 6 by now, so a minimum of 7 would turn the range round.
    EXPECT_THROW(bar->SetMin(7), EInvalidOperation);
    bar->SetMin(-5);
    bar->SetPosition(-9);
    EXPECT_EQ(bar->GetPosition(), -5);
}

TEST_F(TrackBarTest, TicksSelectionAndOrientationReachTheWindow)
{
    TTrackBar* bar = MakeBar();
    bar->SetFrequency(2);
    // Range 0..10, a tick every 2: 2, 4, 6, 8 and the two ends.
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETNUMTICS, 0, 0), 6);
    bar->SetTickStyle(tsNone);
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETNUMTICS, 0, 0), 0);
    bar->SetTickStyle(tsManual);
    bar->SetTick(3);
    bar->SetTick(3);
    bar->SetTick(10);
    // The ticks are 0, 3 and 10: setting 3 twice makes one tick, and 10 already has its own as an
    // end.
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETNUMTICS, 0, 0), 3) << "one tick; the ends have theirs";
    bar->SetSelStart(2);
    bar->SetSelEnd(5);
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETSELSTART, 0, 0), 2);
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETSELEND, 0, 0), 5);
    bar->SetTickMarks(tmBoth);
    EXPECT_TRUE(GetWindowLongA(bar->GetHandle(), GWL_STYLE) & TBS_BOTH);
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETSELEND, 0, 0), 5) << "kept across a new window";
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETNUMTICS, 0, 0), 3) << "the program's tick too";
    bar->SetPosition(5);
    bar->SetOrientation(trVertical);
    EXPECT_TRUE(GetWindowLongA(bar->GetHandle(), GWL_STYLE) & TBS_VERT);
    // Turning the bar swaps its sides, 200 x 40 to 40 x 200, and the position survives.
    EXPECT_EQ(bar->GetWidth(), 40);
    EXPECT_EQ(bar->GetHeight(), 200);
    EXPECT_EQ(SendMessageA(bar->GetHandle(), TBM_GETPOS, 0, 0), 5);
    auto* flat = Add<TTrackBar>(Bounds(100, 10, 200, 40));
    flat->SetSelEnd(4);
    flat->SetPosition(7);
    raster::OwnedSurface shot = Shot();
    Save(shot, "trackbar");
}

} // namespace
