// Non-client buttons: where a point lies on them, their size from the phases, and the image each
// state draws.
#include "GButtonPhases.h"
#include "LoadSkin.h"
#include "NcGcButton.h"
#include "SkinFormTestSupport.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The empty Paint lets position, size and visibility be tested without a skin.
class TestButton : public NcButton
{
  public:
    void Paint(TCanvas*, bool, const GPoint&) override {}
};
} // namespace

TEST(NcButtonTest, ContainsTheHalfOpenRectangleWhileVisible)
{
    TestButton b;
    SetButtonPosition(&b, GPoint(10, 20));
    b.width = 5;
    b.height = 4;
    struct Case
    {
        int x, y;
        bool inside;
    };
    // From (10, 20) with width 5 and height 4 the button covers x 10 to 14 and y 20 to 23. So (14,
    // 23) is the last point inside, while (15, 20) and (10, 24) lie just past the right and bottom
    // edges.
    const Case cases[] = {{10, 20, true}, {14, 23, true},  {15, 20, false}, {10, 24, false},
                          {9, 21, false}, {12, 19, false}, {12, 22, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ButtonContains(&b, GPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
    // The point (12, 22) was inside a moment ago, so only the visibility can change the answer.
    SetButtonVisible(&b, false);
    EXPECT_FALSE(ButtonContains(&b, GPoint(12, 22)));
}

TEST(NcButtonTest, GcButtonTakesItsSizeFromTheNormalImageAndDrawsItsState)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GFormSkin> skin(LoadFormSkin(skinformtest::FormSkinFixture().c_str()));
    ASSERT_NE(skin, nullptr);
    GButtonPhases* close = skin->GetCaptionButton(GFormSkin::ButtonClose);
    ASSERT_NE(close, nullptr);
    NcGcButton button(close);
    EXPECT_EQ(button.width, 14);
    EXPECT_EQ(button.height, 12);
    EXPECT_TRUE(button.visible);
    EXPECT_EQ(button.state, NcButton::StateNormal);
    button.SetPhases(nullptr); // none changes nothing
    EXPECT_EQ(button.GetPhases(), close);
    // New phases resize the button at once, here from 14 to 10 wide.
    button.SetPhases(skin->GetCaptionButton(GFormSkin::ButtonMaxChildClose));
    EXPECT_EQ(button.width, 10);
    // The sheet positions used below belong to the first phases, so they are put back.
    button.SetPhases(close);

    TBitmap target;
    target.SetSize(40, 30);
    TCanvas* canvas = target.GetCanvas();
    canvas->GetBrush()->SetColor(static_cast<TColor>(0x000000));
    // Black makes an undrawn pixel read as 0, which the last check relies on.
    canvas->FillRect(TRect(0, 0, 40, 30));
    SetButtonPosition(&button, GPoint(5, 6));
    // Phases of "Close": normal at (0, 1000), mouse over at (20, 1000), pressed at (40, 1000).
    struct Case
    {
        uint8_t state;
        int sheetX;
    };
    for (const Case& c : {Case{NcButton::StateNormal, 0}, Case{NcButton::StateMouseOver, 20},
                          Case{NcButton::StatePressed, 40}})
    {
        button.state = c.state;
        // The offset is added to the button's position: 5 + 10 = 15 across and 6 + 2 = 8 down.
        button.Paint(canvas, false, GPoint(10, 2));
        // Drawn at (left + 10, top + 2); the image's pixel (3, 4).
        const TColor drawn = canvas->GetPixels(15 + 3, 8 + 4);
        const uint32_t expected = skinformtest::SheetColor(c.sheetX + 3, 1004);
        // The sheet colour is 0xRRGGBB and a TColor is 0xBBGGRR, so red and blue swap: 0x123456
        // becomes 0x563412.
        const uint32_t asTColor = (expected >> 16 & 0xFF) | (expected & 0xFF00) | (expected & 0xFF) << 16;
        EXPECT_EQ(static_cast<uint32_t>(drawn), asTColor) << int(c.state);
    }
    // A hidden button draws nothing.
    canvas->FillRect(TRect(0, 0, 40, 30));
    button.visible = false;
    button.Paint(canvas, true, GPoint(0, 0));
    // With no offset, (8, 10) is again the image's pixel (3, 4), so black here means that nothing
    // was painted.
    EXPECT_EQ(static_cast<uint32_t>(canvas->GetPixels(8, 10)), 0u);
}
