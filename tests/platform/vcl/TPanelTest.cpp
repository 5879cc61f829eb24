// Panels: layout of aligned panels and of children inside a panel's bevels, and the bevel pixels.
#include "TPanel.h"
#include "ControlTestSupport.h"

#include <vector>

namespace
{

using vcltest::ControlFixture;

// A system colour as the pixels hold it (0xRRGGBB).
uint32_t Rgb(TColor color)
{
    // ColorToRGB turns a system colour index into a real colour first. A COLORREF keeps red in its
    // low byte, so the channels are swapped here: clRed, 0x0000FF, becomes 0xFF0000.
    const COLORREF c = ColorToRGB(color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class PanelTest : public ControlFixture
{
  protected:
    // A panel hosted at (left, top) in the host window.
    TPanel* Hosted(TRect bounds)
    {
        // No component owns the panel, so m_panels is what frees it. The returned pointer is good
        // until TearDown.
        auto* panel = new TPanel(nullptr);
        m_panels.emplace_back(panel);
        panel->SetBoundsRect(bounds);
        panel->SetParentWindow(m_host);
        return panel;
    }
    std::vector<std::unique_ptr<TPanel>> m_panels;
    void TearDown() override
    {
        // The panels are parented to m_host, so they go before the base fixture takes down what it
        // set up.
        m_panels.clear();
        ControlFixture::TearDown();
    }
};

TEST_F(PanelTest, DefaultsAreARaisedContainer)
{
    TPanel panel(nullptr);
    EXPECT_EQ(panel.GetWidth(), 185);
    EXPECT_EQ(panel.GetHeight(), 41);
    EXPECT_EQ(panel.GetBevelOuter(), bvRaised);
    EXPECT_EQ(panel.GetBevelInner(), bvNone);
    EXPECT_EQ(panel.GetAlignment(), taCenter);
    EXPECT_TRUE(panel.GetFullRepaint());
    EXPECT_FALSE(panel.GetLocked());
    EXPECT_EQ(panel.GetColor(), clBtnFace);
    EXPECT_TRUE(panel.GetControlStyle() & csAcceptsControls);
    // A bevel width of 0 is not kept: the width still reads 1.
    panel.SetBevelWidth(0);
    EXPECT_EQ(panel.GetBevelWidth(), 1);
}

// One size for the form and the bounds expected at that size. Bounds are relative to the direct
// parent, so inner is measured from the client panel's corner and not from the form's.
struct LayoutRow
{
    int w, h;
    TRect top, left, client, inner;
};

TEST_F(PanelTest, AlignedPanelsAndChildrenInsideTheBevelsFollowEachResize)
{
    TPanel* form = Hosted(Bounds(0, 0, 300, 200));
    // With the default raised bevel the aligned children would start at (1, 1) instead of (0, 0).
    form->SetBevelOuter(bvNone);
    // This and the panels below are owned by the form, which frees them; only the form itself is
    // in m_panels.
    auto* top = new TPanel(form);
    top->SetHeight(30);
    top->SetAlign(alTop);
    top->SetParent(form);
    auto* left = new TPanel(form);
    left->SetWidth(60);
    left->SetAlign(alLeft);
    left->SetParent(form);
    auto* client = new TPanel(form);
    client->SetAlign(alClient);
    client->SetParent(form);
    // Inside the client panel: 2 pixels of raised and lowered bevel plus a border of 3 on each side.
    client->SetBevelInner(bvLowered);
    client->SetBevelWidth(1);
    client->SetBorderWidth(3);
    auto* inner = new TPanel(form);
    inner->SetAlign(alClient);
    inner->SetParent(client);

    // At 300 x 200 the top panel takes 30 rows, leaving 170 for the left one; the client panel
    // gets 300 - 60 = 240 columns, and inner loses 5 on each side: 230 x 160. The 100 x 50 row
    // squeezes inner to 30 x 10, and the last row repeats the first to show that nothing of the
    // smaller layouts sticks.
    const std::vector<LayoutRow> table = {
        {300, 200, Bounds(0, 0, 300, 30), Bounds(0, 30, 60, 170), Bounds(60, 30, 240, 170),
         Bounds(5, 5, 230, 160)},
        {400, 250, Bounds(0, 0, 400, 30), Bounds(0, 30, 60, 220), Bounds(60, 30, 340, 220),
         Bounds(5, 5, 330, 210)},
        {100, 50, Bounds(0, 0, 100, 30), Bounds(0, 30, 60, 20), Bounds(60, 30, 40, 20), Bounds(5, 5, 30, 10)},
        {300, 200, Bounds(0, 0, 300, 30), Bounds(0, 30, 60, 170), Bounds(60, 30, 240, 170),
         Bounds(5, 5, 230, 160)},
    };
    for (const LayoutRow& row : table)
    {
        SCOPED_TRACE(testing::Message() << row.w << " x " << row.h);
        form->SetBounds(0, 0, row.w, row.h);
        Pump();
        EXPECT_EQ(top->GetBoundsRect(), row.top);
        EXPECT_EQ(left->GetBoundsRect(), row.left);
        EXPECT_EQ(client->GetBoundsRect(), row.client);
        EXPECT_EQ(inner->GetBoundsRect(), row.inner);
    }
    // Taking the bevels away gives the room back.
    client->SetBevelInner(bvNone);
    client->SetBevelOuter(bvNone);
    client->SetBorderWidth(0);
    Pump();
    // The form is still 300 x 200 from the last row, so inner now fills the whole 240 x 170 client
    // panel.
    EXPECT_EQ(inner->GetBoundsRect(), Bounds(0, 0, 240, 170));
}

TEST_F(PanelTest, BevelsAreDrawnLightAndDarkAsRaisedOrLowered)
{
    const uint32_t light = Rgb(clBtnHighlight);
    const uint32_t dark = Rgb(clBtnShadow);
    const uint32_t face = Rgb(clBtnFace);
    // If the two colours were equal, raised and lowered bevels would look the same and the checks
    // below would prove nothing.
    ASSERT_NE(light, dark);
    // Each panel is 60 x 40, so its last column is at offset 59 and its last row at offset 39.
    Hosted(Bounds(10, 10, 60, 40)); // raised by default
    TPanel* lowered = Hosted(Bounds(100, 10, 60, 40));
    lowered->SetBevelOuter(bvLowered);
    TPanel* both = Hosted(Bounds(200, 10, 60, 40));
    both->SetBevelInner(bvLowered);
    both->SetBevelWidth(2);
    both->SetBorderWidth(2);
    TPanel* flat = Hosted(Bounds(10, 100, 60, 40));
    flat->SetBevelOuter(bvNone);
    flat->SetColor(clRed);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "panel-bevels");

    EXPECT_EQ(PixelAt(shot, 10, 10), light);
    EXPECT_EQ(PixelAt(shot, 10 + 30, 10), light);
    EXPECT_EQ(PixelAt(shot, 10, 10 + 20), light);
    EXPECT_EQ(PixelAt(shot, 10 + 59, 10 + 20), dark);
    EXPECT_EQ(PixelAt(shot, 10 + 30, 10 + 39), dark);
    EXPECT_EQ(PixelAt(shot, 10 + 1, 10 + 1), face);
    EXPECT_EQ(PixelAt(shot, 10 + 30, 10 + 3), face);

    EXPECT_EQ(PixelAt(shot, 100 + 30, 10), dark);
    EXPECT_EQ(PixelAt(shot, 100, 10 + 20), dark);
    EXPECT_EQ(PixelAt(shot, 100 + 59, 10 + 20), light);
    EXPECT_EQ(PixelAt(shot, 100 + 30, 10 + 39), light);

    // Outer raised 2, border 2 of face, inner lowered 2, then the face.
    const int x = 200 + 30;
    // This column runs through the middle of the panel, clear of the side bevels. From the top,
    // offsets 0-1 are the outer bevel, 2-3 the border, 4-5 the inner bevel and 6 the face; from
    // the bottom the same widths give 39-38, 37-36 and 35-34, with light and dark exchanged.
    EXPECT_EQ(PixelAt(shot, x, 10 + 0), light);
    EXPECT_EQ(PixelAt(shot, x, 10 + 1), light);
    EXPECT_EQ(PixelAt(shot, x, 10 + 2), face);
    EXPECT_EQ(PixelAt(shot, x, 10 + 3), face);
    EXPECT_EQ(PixelAt(shot, x, 10 + 4), dark);
    EXPECT_EQ(PixelAt(shot, x, 10 + 5), dark);
    EXPECT_EQ(PixelAt(shot, x, 10 + 6), face);
    EXPECT_EQ(PixelAt(shot, x, 10 + 39), dark);
    EXPECT_EQ(PixelAt(shot, x, 10 + 38), dark);
    EXPECT_EQ(PixelAt(shot, x, 10 + 37), face);
    EXPECT_EQ(PixelAt(shot, x, 10 + 35), light);

    EXPECT_EQ(PixelAt(shot, 10, 100), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 10 + 59, 100 + 39), 0xFF0000u);
}

// The first and last columns of the area's row holding pixels other than the face colour.
std::pair<int, int> InkSpan(const raster::Surface& s, uint32_t face, int x0, int x1, int y0, int y1)
{
    // Both stay -1 when the area holds nothing but the face colour. x1 and y1 are excluded, and
    // the pixel's top byte is masked off before comparing.
    int first = -1;
    int last = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((s.Row(y)[x] & 0xFFFFFFu) != face)
            {
                // A lower row may start further left than the ones above it, so the minimum is
                // kept over all rows.
                if (first < 0 || x < first)
                    first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(PanelTest, CaptionFollowsAlignmentAndTextChanges)
{
    const uint32_t face = Rgb(clBtnFace);
    TPanel* panel = Hosted(Bounds(0, 0, 200, 40));
    // InkSpan covers the whole panel here, so a bevel would count as ink.
    panel->SetBevelOuter(bvNone);
    raster::OwnedSurface shot = Shot();
    EXPECT_EQ(InkSpan(shot, face, 0, 200, 0, 40).first, -1) << "no caption, no ink";

    panel->SetCaption("Ok");
    shot = Shot();
    auto centred = InkSpan(shot, face, 0, 200, 0, 40);
    // Without ink the span is {-1, -1}, and its middle would say nothing about centring.
    ASSERT_GE(centred.first, 0);
    EXPECT_NEAR((centred.first + centred.second) / 2, 100, 4);

    panel->SetAlignment(taLeftJustify);
    shot = Shot();
    EXPECT_LT(InkSpan(shot, face, 0, 200, 0, 40).first, 5);

    panel->SetAlignment(taRightJustify);
    shot = Shot();
    // The last column is 199, so the ink has to end within five columns of the right edge.
    EXPECT_GT(InkSpan(shot, face, 0, 200, 0, 40).second, 194);
}

TEST_F(PanelTest, OnPaintRunsAfterThePanelDrawsItself)
{
    TPanel* panel = Hosted(Bounds(0, 0, 50, 50));
    int calls = 0;
    panel->OnPaint = [&](TObject* sender)
    {
        EXPECT_EQ(sender, panel);
        ++calls;
        panel->GetCanvas()->GetBrush()->SetColor(clBlue);
        panel->GetCanvas()->FillRect(Bounds(0, 0, 10, 10));
    };
    const raster::OwnedSurface shot = Shot();
    EXPECT_GE(calls, 1);
    // Blue over the corner, where the panel's light bevel would be, shows that the handler ran
    // last; the dark pixel at (49, 49) shows that the panel drew its own bevel as well.
    EXPECT_EQ(PixelAt(shot, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelAt(shot, 49, 49), Rgb(clBtnShadow));
}

TEST_F(PanelTest, GrowingRepaintsTheWholePanelLeavingNoOldBevelOrCaption)
{
    const uint32_t face = Rgb(clBtnFace);
    TPanel* panel = Hosted(Bounds(0, 0, 100, 40));
    panel->SetCaption("Ok");
    raster::OwnedSurface shot = Shot();
    // Starting at 2 and stopping before 98 and 38 leaves the one-pixel bevel out of the span.
    const auto before = InkSpan(shot, face, 2, 98, 2, 38);
    ASSERT_GE(before.first, 0);
    panel->SetBounds(0, 0, 200, 60);
    shot = Shot();
    // Inside the new bevels only the caption at its new centre is ink: not the old right and
    // bottom edges at 99 and 39, nor the old caption.
    const auto after = InkSpan(shot, face, 2, 198, 2, 58);
    EXPECT_NEAR((after.first + after.second) / 2, 100, 4);
    // The caption's centre moves from about 50 to 100. Any old letters left behind would pull the
    // new span's start back to the old one.
    EXPECT_GT(after.first, before.second);
    EXPECT_EQ(PixelAt(shot, 99, 10), face);
    EXPECT_EQ(PixelAt(shot, 150, 39), face);
    EXPECT_EQ(PixelAt(shot, 199, 30), Rgb(clBtnShadow));
}

} // namespace
