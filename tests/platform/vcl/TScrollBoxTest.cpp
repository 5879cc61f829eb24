// Scroll boxes: ranges and bars following the children, positions moving them, ScrollInView and
// the scroll bar's arrow clicked.
#include "TScrollBox.h"
#include "ExtCtrlsTestSupport.h"

#include <vector>

namespace
{

class ScrollBoxTest : public vcltest::SurfaceFixture
{
  protected:
    // 200 x 150 with a one-pixel border: 198 x 148 inside, less a bar's width when one shows.
    TScrollBox* Box()
    {
        TScrollBox* box = Add<TScrollBox>(Bounds(20, 20, 200, 150));
        Pump();
        return box;
    }
    static bool BarShown(TScrollBox* box, int bar)
    {
        return (GetWindowLongA(box->GetHandle(), GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) !=
               0;
    }
};

struct RangeCase
{
    TRect child;
    int hRange, vRange;
    bool hBar, vBar;
};

TEST_F(ScrollBoxTest, RangesAndBarsFollowTheChildren)
{
    const int sbW = GetSystemMetrics(SM_CXVSCROLL);
    const int sbH = GetSystemMetrics(SM_CYHSCROLL);
    TScrollBox* box = Box();
    EXPECT_FALSE(BarShown(box, SB_HORZ));
    EXPECT_FALSE(BarShown(box, SB_VERT));
    auto* child = new TPanel(box);
    child->SetParent(box);
    const std::vector<RangeCase> table = {
        {Bounds(10, 10, 100, 100), 110, 110, false, false},
        {Bounds(10, 10, 300, 100), 310, 110, true, false},
        {Bounds(10, 10, 100, 400), 110, 410, false, true},
        {Bounds(10, 10, 300, 400), 310, 410, true, true},
        // Just fitting until the other bar takes its room.
        {Bounds(0, 0, 198, 148), 198, 148, false, false},
        {Bounds(0, 0, 198 - sbW + 1, 300), 198 - sbW + 1, 300, true, true},
        {Bounds(0, 0, 198 - sbW, 300), 198 - sbW, 300, false, true},
        {Bounds(0, 0, 300, 148 - sbH), 300, 148 - sbH, true, false},
        {Bounds(10, 10, 20, 20), 30, 30, false, false},
    };
    for (const RangeCase& c : table)
    {
        SCOPED_TRACE(testing::Message() << c.child.left << "," << c.child.top << " " << c.child.Width()
                                        << " x " << c.child.Height());
        child->SetBoundsRect(c.child);
        Pump();
        UpdateWindow(box->GetHandle());
        EXPECT_EQ(box->GetHorzScrollBar()->GetRange(), c.hRange);
        EXPECT_EQ(box->GetVertScrollBar()->GetRange(), c.vRange);
        EXPECT_EQ(BarShown(box, SB_HORZ), c.hBar);
        EXPECT_EQ(BarShown(box, SB_VERT), c.vBar);
        EXPECT_EQ(box->GetClientWidth(), 198 - (c.vBar ? sbW : 0));
        EXPECT_EQ(box->GetClientHeight(), 148 - (c.hBar ? sbH : 0));
    }
}

TEST_F(ScrollBoxTest, PositionMovesTheChildrenWithinTheRange)
{
    TScrollBox* box = Box();
    auto* a = new TPanel(box);
    a->SetBounds(10, 20, 400, 50);
    a->SetParent(box);
    auto* b = new TPanel(box);
    b->SetBounds(30, 300, 50, 50);
    b->SetParent(box);
    Pump();
    TControlScrollBar* horz = box->GetHorzScrollBar();
    TControlScrollBar* vert = box->GetVertScrollBar();
    ASSERT_EQ(horz->GetRange(), 410);
    ASSERT_EQ(vert->GetRange(), 350);
    horz->SetPosition(50);
    EXPECT_EQ(a->GetLeft(), -40);
    EXPECT_EQ(b->GetLeft(), -20);
    EXPECT_EQ(a->GetTop(), 20);
    // Past the end: as far as the range allows.
    horz->SetPosition(10000);
    EXPECT_EQ(horz->GetPosition(), 410 - box->GetClientWidth());
    EXPECT_EQ(a->GetLeft() + a->GetWidth(), box->GetClientWidth());
    horz->SetPosition(-5);
    EXPECT_EQ(horz->GetPosition(), 0);
    EXPECT_EQ(a->GetLeft(), 10);
    // The range stays the unscrolled one while scrolled.
    vert->SetPosition(100);
    Pump();
    UpdateWindow(box->GetHandle());
    EXPECT_EQ(vert->GetRange(), 350);
    EXPECT_EQ(b->GetTop(), 200);

    // ScrollInView: the least scroll that shows all of b, then a back at the top.
    box->ScrollInView(b);
    EXPECT_EQ(b->GetTop() + b->GetHeight(), box->GetClientHeight());
    EXPECT_EQ(vert->GetPosition(), 350 - box->GetClientHeight());
    box->ScrollInView(a);
    EXPECT_EQ(a->GetTop(), 0);
    EXPECT_EQ(vert->GetPosition(), 20);
    // Already in view: nothing moves.
    box->ScrollInView(a);
    EXPECT_EQ(vert->GetPosition(), 20);
}

TEST_F(ScrollBoxTest, ClickingTheArrowScrollsByTheIncrement)
{
    TScrollBox* box = Box();
    auto* tall = new TPanel(box);
    tall->SetBounds(5, 5, 100, 500);
    tall->SetParent(box);
    Pump();
    ASSERT_TRUE(BarShown(box, SB_VERT));
    box->GetVertScrollBar()->SetIncrement(12);
    // The down arrow in the bottom right of the box (inside its border).
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int x = 20 + 200 - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int y = 20 + 150 - 1 - arrow / 2;
    Move(x, y);
    Pump();
    Click(x, y);
    Pump();
    EXPECT_EQ(box->GetVertScrollBar()->GetPosition(), 12);
    EXPECT_EQ(tall->GetTop(), 5 - 12);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "scrollbox");
}

} // namespace
