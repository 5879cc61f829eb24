// The group box: a container on the platform's group box window that takes its own mouse
// messages and lays its aligned children inside the frame.
#include "TGroupBox.h"
#include "ControlTestSupport.h"
#include "TLabel.h"

namespace
{

using GroupBoxTest = vcltest::ControlFixture;

TEST_F(GroupBoxTest, HoldsChildrenAndTakesItsClicks)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, kHostW, kHostH);
    form.SetParentWindow(m_host);
    auto* group = new TGroupBox(&form);
    group->SetBounds(20, 20, 200, 120);
    group->SetCaption("Options");
    group->SetParent(&form);
    EXPECT_TRUE(group->GetControlStyle() & csAcceptsControls);
    HWND h = group->GetHandle();
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK, LONG(BS_GROUPBOX));
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_CLIPCHILDREN);

    auto* inner = new TWinControl(&form);
    inner->SetAlign(alClient);
    inner->SetParent(group);
    // Inside the frame and under the caption.
    EXPECT_GT(inner->GetTop(), 5);
    EXPECT_GT(inner->GetLeft(), 0);
    EXPECT_LT(inner->GetTop() + inner->GetHeight(), 120);
    EXPECT_EQ(::GetParent(inner->GetHandle()), h);
    inner->SetAlign(alNone);
    inner->SetBounds(100, 60, 20, 20);

    int downs = 0;
    group->OnMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int x, int y)
    {
        EXPECT_EQ(sender, group);
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 40);
        ++downs;
    };
    Click(50, 60);
    Pump();
    EXPECT_EQ(downs, 1);
}

// A label is drawn by the box itself, so the box paints on its own DC: the platform's frame and caption
// must still come out, and the inside takes the box's colour whatever lies below.
TEST_F(GroupBoxTest, AWindowlessChildKeepsTheFrameAndTheBoxFillsItsInside)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, kHostW, kHostH);
    form.SetControlStyle(form.GetControlStyle() | csAcceptsControls);
    form.SetColor(clBlack);
    form.SetParentWindow(m_host);
    auto* group = new TGroupBox(&form);
    group->SetBounds(20, 20, 200, 120);
    group->SetCaption("Options");
    group->SetColor(clYellow);
    group->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetBounds(10, 30, 60, 16);
    label->SetCaption("Name:");
    label->SetParent(group);
    Pump();
    UpdateWindow(group->GetHandle());

    const raster::OwnedSurface shot = Shot();
    Save(shot, "groupbox-label");
    // Inside the frame, clear of the label: the box's colour (the box lies at 20, 20 of the host).
    EXPECT_EQ(PixelAt(shot, 20 + 150, 20 + 100), 0xFFFF00u);
    // The frame's left edge runs down the box (not the box's colour), and so does its bottom edge.
    int frameLeft = 0;
    for (int x = 0; x < 6; ++x)
        frameLeft += PixelAt(shot, 20 + x, 20 + 80) != 0xFFFF00u;
    EXPECT_GT(frameLeft, 0);
    int frameBottom = 0;
    for (int y = 112; y < 120; ++y)
        frameBottom += PixelAt(shot, 20 + 100, 20 + y) != 0xFFFF00u;
    EXPECT_GT(frameBottom, 0);
}

} // namespace
