// Speed buttons: clicks, groups staying down one at a time, glyph parts by state, flat frames.
#include "TSpeedButton.h"
#include "ExtCtrlsTestSupport.h"

#include <vector>

namespace
{

using vcltest::Rgb;

class SpeedButtonTest : public vcltest::SurfaceFixture
{
  protected:
    void ClickAt(TControl* c)
    {
        const int x = c->GetLeft() + c->GetWidth() / 2;
        const int y = c->GetTop() + c->GetHeight() / 2;
        Move(x, y);
        Pump();
        Click(x, y);
        Pump();
        // Away again, so that the next press is no double click.
        Move(390, 290);
        Pump();
    }
};

TEST_F(SpeedButtonTest, ClickFiresOnlyWhenReleasedOverTheButton)
{
    auto* button = Add<TSpeedButton>(Bounds(10, 10, 30, 22));
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ClickAt(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->GetDown()) << "an ungrouped button never stays down";
    // Pressed, then released away from it.
    Move(20, 20);
    Pump();
    Press(20, 20);
    Pump();
    Move(120, 100);
    Pump();
    Release(120, 100);
    Pump();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButtonTest, AGroupKeepsOneButtonDown)
{
    std::vector<TSpeedButton*> group;
    std::vector<int> clicks(3, 0);
    for (int i = 0; i < 3; ++i)
    {
        auto* b = Add<TSpeedButton>(Bounds(10 + i * 30, 10, 25, 22));
        b->SetGroupIndex(1);
        b->OnClick = [&clicks, i](TObject*) { ++clicks[i]; };
        group.push_back(b);
    }
    auto downs = [&]
    {
        std::vector<bool> d;
        for (auto* b : group)
            d.push_back(b->GetDown());
        return d;
    };
    ClickAt(group[0]);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
    ClickAt(group[2]);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 1}));
    // The one down, clicked again, stays down and makes no click.
    ClickAt(group[2]);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(clicks[2], 1);
    // Unless all may be up.
    group[2]->SetAllowAllUp(true);
    ClickAt(group[2]);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(clicks[2], 2);
    // Down in code lets the others up too.
    group[1]->SetDown(true);
    group[0]->SetDown(true);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
}

TEST_F(SpeedButtonTest, GlyphPartFollowsTheStateAndItsBackgroundShowsThrough)
{
    // Two 8 x 8 parts on magenta: a red square when up, a blue one when unavailable.
    TBitmap strip;
    strip.SetSize(16, 8);
    TCanvas* c = strip.GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Bounds(0, 0, 16, 8));
    c->GetBrush()->SetColor(clRed);
    c->FillRect(Bounds(2, 2, 4, 4));
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(Bounds(10, 2, 4, 4));
    auto* button = Add<TSpeedButton>(Bounds(20, 20, 28, 28));
    button->SetGlyph(&strip);
    button->SetNumGlyphs(2);
    TRect glyph, text;
    button->Arrange(glyph, text);
    EXPECT_EQ(glyph, Bounds(10, 10, 8, 8));
    raster::OwnedSurface shot = Shot();
    Save(shot, "speedbutton");
    EXPECT_EQ(PixelAt(shot, 20 + 13, 20 + 13), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 20 + 10, 20 + 10), Rgb(clBtnFace)) << "the glyph's magenta is see-through";
    button->SetEnabled(false);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 20 + 13, 20 + 13), 0x0000FFu);

    // A glyph that fixes its see-through colour keeps its bottom-left colour: here magenta is
    // drawn and red is see-through.
    button->SetEnabled(true);
    strip.SetTransparentColor(clRed);
    button->SetGlyph(&strip);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 20 + 10, 20 + 10), 0xFF00FFu);
    EXPECT_EQ(PixelAt(shot, 20 + 13, 20 + 13), Rgb(clBtnFace));
    button->SetEnabled(false);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 20 + 13, 20 + 13), 0x0000FFu);
    strip.SetTransparentColor(clDefault);
    button->SetGlyph(&strip);

    // A caption to the right of the glyph, the two centred together.
    button->SetEnabled(true);
    button->SetWidth(80);
    button->SetCaption("Go");
    button->Arrange(glyph, text);
    EXPECT_EQ(text.left, glyph.right + 4);
    EXPECT_NEAR(glyph.left, 80 - text.right, 1);
    button->SetMargin(3);
    button->Arrange(glyph, text);
    EXPECT_EQ(glyph.left, 3);
    button->SetLayout(blGlyphTop);
    button->SetMargin(-1);
    button->Arrange(glyph, text);
    EXPECT_EQ(text.top, glyph.bottom + 4);
}

TEST_F(SpeedButtonTest, FlatButtonsFrameOnlyUnderThePointer)
{
    auto* button = Add<TSpeedButton>(Bounds(40, 40, 30, 22));
    button->SetFlat(true);
    raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, 40, 50), Rgb(kBack)) << "no frame, the parent shows";
    Move(50, 50);
    Pump();
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 40, 50), Rgb(clBtnHighlight));
    EXPECT_EQ(PixelAt(shot, 69, 50), Rgb(clBtnShadow));
    Move(200, 200);
    Pump();
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 40, 50), Rgb(kBack));
}

} // namespace
