// The group box: a container on the platform's group box window that takes its own mouse
// messages and lays its aligned children inside the frame.
#include "TGroupBox.h"
#include "ControlTestSupport.h"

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

} // namespace
