// Layout of aligned and anchored children as their parent is resized.
#include "ControlTestSupport.h"
#include "TWinControl.h"

#include <vector>

namespace
{

using vcltest::ControlFixture;

class Panel : public TWinControl
{
  public:
    Panel(TComponent* owner, TWinControl* parent, TAlign align, TRect bounds) : TWinControl(owner)
    {
        SetBoundsRect(bounds);
        SetAlign(align);
        SetParent(parent);
    }
};

class WinControlAlign : public ControlFixture
{
};

struct Expect
{
    int w, h; // the form's size
    TRect top1, top2, bottom, left, right, client, button, stretch;
};

TEST_F(WinControlAlign, TopBottomLeftRightClientAndAnchorsFollowEachResize)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    form.SetParentWindow(m_host);
    ASSERT_TRUE(form.HandleAllocated());

    // Made in an order unlike the layout's: the layout goes by kind, not by creation.
    auto* client = new Panel(&form, &form, alClient, Bounds(0, 0, 10, 10));
    auto* right = new Panel(&form, &form, alRight, Bounds(0, 0, 60, 10));
    auto* bottom = new Panel(&form, &form, alBottom, Bounds(0, 0, 10, 30));
    auto* left = new Panel(&form, &form, alLeft, Bounds(0, 0, 50, 10));
    auto* top1 = new Panel(&form, &form, alTop, Bounds(0, 0, 10, 40));
    auto* top2 = new Panel(&form, &form, alTop, Bounds(0, 100, 10, 10)); // placed below top1
    auto* hidden = new Panel(&form, &form, alTop, Bounds(0, 0, 10, 25));
    hidden->Hide(); // takes no room

    // In the client panel (290 x 220 now): a button keeping its distances to the right and
    // bottom edges, and a bar in the top panel stretching with it.
    auto* button = new Panel(&form, client, alNone, Bounds(200, 180, 60, 20));
    button->SetAnchors(TAnchors() << akRight << akBottom);
    auto* stretch = new Panel(&form, top1, alNone, Bounds(10, 5, 380, 30));
    stretch->SetAnchors(TAnchors() << akLeft << akTop << akRight);

    const std::vector<Expect> table = {
        {400, 300, Bounds(0, 0, 400, 40), Bounds(0, 40, 400, 10), Bounds(0, 270, 400, 30),
         Bounds(0, 50, 50, 220), Bounds(340, 50, 60, 220), Bounds(50, 50, 290, 220), Bounds(200, 180, 60, 20),
         Bounds(10, 5, 380, 30)},
        {500, 350, Bounds(0, 0, 500, 40), Bounds(0, 40, 500, 10), Bounds(0, 320, 500, 30),
         Bounds(0, 50, 50, 270), Bounds(440, 50, 60, 270), Bounds(50, 50, 390, 270), Bounds(300, 230, 60, 20),
         Bounds(10, 5, 480, 30)},
        {300, 200, Bounds(0, 0, 300, 40), Bounds(0, 40, 300, 10), Bounds(0, 170, 300, 30),
         Bounds(0, 50, 50, 120), Bounds(240, 50, 60, 120), Bounds(50, 50, 190, 120), Bounds(100, 80, 60, 20),
         Bounds(10, 5, 280, 30)},
        {400, 300, Bounds(0, 0, 400, 40), Bounds(0, 40, 400, 10), Bounds(0, 270, 400, 30),
         Bounds(0, 50, 50, 220), Bounds(340, 50, 60, 220), Bounds(50, 50, 290, 220), Bounds(200, 180, 60, 20),
         Bounds(10, 5, 380, 30)},
    };
    for (const Expect& e : table)
    {
        SCOPED_TRACE(testing::Message() << e.w << " x " << e.h);
        form.SetBounds(0, 0, e.w, e.h);
        Pump();
        EXPECT_EQ(top1->GetBoundsRect(), e.top1);
        EXPECT_EQ(top2->GetBoundsRect(), e.top2);
        EXPECT_EQ(bottom->GetBoundsRect(), e.bottom);
        EXPECT_EQ(left->GetBoundsRect(), e.left);
        EXPECT_EQ(right->GetBoundsRect(), e.right);
        EXPECT_EQ(client->GetBoundsRect(), e.client);
        EXPECT_EQ(button->GetBoundsRect(), e.button);
        EXPECT_EQ(stretch->GetBoundsRect(), e.stretch);
        // The windows themselves are where the controls say.
        RECT r;
        GetWindowRect(client->GetHandle(), &r);
        MapWindowPoints(nullptr, form.GetHandle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(TRect(r), e.client);
    }

    // Each window fills itself with its colour: the layout as it shows.
    const std::vector<std::pair<TWinControl*, TColor>> colours = {
        {top1, clRed},     {top2, clMaroon},   {bottom, clGreen}, {left, clBlue},
        {right, clYellow}, {client, clSilver}, {button, clBlack}};
    for (auto [panel, colour] : colours)
        panel->SetColor(colour);
    raster::OwnedSurface shot = Shot();
    Save(shot, "aligned-panels");
    for (auto [panel, colour] : colours)
    {
        TRect r = panel->GetBoundsRect();
        TPoint p = panel->GetParent()->ClientToScreen(TPoint(r.left + r.Width() / 2, r.bottom - 1));
        const COLORREF rgb = ColorToRGB(colour);
        EXPECT_EQ(PixelAt(shot, p.x - kHostX, p.y - kHostY),
                  uint32_t(GetRValue(rgb)) << 16 | uint32_t(GetGValue(rgb)) << 8 | GetBValue(rgb))
            << panel->GetBoundsRect().left << "," << panel->GetBoundsRect().top;
    }
    // The stretched bar took the colour of the panel it lies in.
    EXPECT_EQ(stretch->GetColor(), clRed);

    // Shown again, the hidden panel takes its room below the two others.
    hidden->Show();
    EXPECT_EQ(hidden->GetBoundsRect(), Bounds(0, 50, 400, 25));
    EXPECT_EQ(client->GetBoundsRect(), Bounds(50, 75, 290, 195));
}

TEST_F(WinControlAlign, ConstraintsBorderWidthAndDisabledAlign)
{
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetBorderWidth(5);
    form.SetParentWindow(m_host);
    EXPECT_EQ(form.GetClientRect(), Rect(0, 0, 290, 190));

    auto* left = new Panel(&form, &form, alLeft, Bounds(0, 0, 40, 10));
    left->GetConstraints()->SetMaxHeight(100);
    auto* bottom = new Panel(&form, &form, alBottom, Bounds(0, 0, 10, 80));
    bottom->GetConstraints()->SetMaxWidth(200);
    auto* client = new Panel(&form, &form, alClient, Bounds(0, 0, 10, 10));
    client->GetConstraints()->SetMinWidth(260);

    EXPECT_EQ(bottom->GetBoundsRect(), Bounds(0, 110, 200, 80));
    EXPECT_EQ(left->GetBoundsRect(), Bounds(0, 0, 40, 100));
    EXPECT_EQ(client->GetBoundsRect(), Bounds(40, 0, 260, 110));
    // The window's client area starts inside the border.
    POINT origin{0, 0};
    ClientToScreen(client->GetHandle(), &origin);
    EXPECT_EQ(origin.x, kHostX + 5 + 40);
    EXPECT_EQ(origin.y, kHostY + 5);

    form.DisableAlign();
    form.SetBounds(0, 0, 400, 300);
    EXPECT_EQ(bottom->GetBoundsRect(), Bounds(0, 110, 200, 80)); // not yet
    form.EnableAlign();
    EXPECT_EQ(bottom->GetBoundsRect(), Bounds(0, 210, 200, 80));
    EXPECT_EQ(client->GetBoundsRect(), Bounds(40, 0, 350, 210));
}

TEST_F(WinControlAlign, LayoutWithoutWindows)
{
    // No handle anywhere: the layout still follows the sizes.
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* top = new Panel(&form, &form, alTop, Bounds(0, 0, 10, 20));
    auto* right = new Panel(&form, &form, alRight, Bounds(0, 0, 30, 10));
    auto* corner = new Panel(&form, &form, alNone, Bounds(150, 70, 20, 20));
    corner->SetAnchors(TAnchors() << akRight << akBottom);
    form.SetBounds(0, 0, 260, 150);
    EXPECT_FALSE(form.HandleAllocated());
    EXPECT_EQ(top->GetBoundsRect(), Bounds(0, 0, 260, 20));
    EXPECT_EQ(right->GetBoundsRect(), Bounds(230, 20, 30, 130));
    EXPECT_EQ(corner->GetBoundsRect(), Bounds(210, 120, 20, 20));
}

} // namespace
