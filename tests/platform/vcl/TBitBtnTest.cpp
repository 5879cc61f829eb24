// Bitmap buttons: the kinds' captions and results, the owner-drawn glyph part by state, the
// glyph placed with the caption, clicks and Escape reaching the button.
#include "TBitBtn.h"
#include "ExtCtrlsTestSupport.h"
#include "TForm.h"

#include <utility>
#include <vector>

namespace
{

using vcltest::Rgb;

class BitBtnTest : public vcltest::SurfaceFixture
{
  protected:
    // Three 8 x 8 parts on magenta: red when up, blue when unavailable, lime when pressed.
    static void Strip(TBitmap& strip)
    {
        strip.SetSize(24, 8);
        TCanvas* c = strip.GetCanvas();
        c->GetBrush()->SetColor(clFuchsia);
        c->FillRect(Bounds(0, 0, 24, 8));
        const TColor colours[] = {clRed, clBlue, clLime};
        for (int i = 0; i < 3; ++i)
        {
            c->GetBrush()->SetColor(colours[i]);
            c->FillRect(Bounds(i * 8 + 2, 2, 4, 4));
        }
    }
};

TEST_F(BitBtnTest, KindsGiveCaptionResultDefaultAndCancel)
{
    struct Case
    {
        TBitBtnKind kind;
        const char* caption;
        int result;
        bool isDefault;
        bool isCancel;
    };
    const Case cases[] = {
        {bkOK, "OK", 1, true, false},           {bkCancel, "Cancel", 2, false, true},
        {bkHelp, "&Help", 0, false, false},     {bkYes, "&Yes", 6, true, false},
        {bkNo, "&No", 7, false, true},          {bkClose, "&Close", 0, false, false},
        {bkAbort, "Abort", 3, false, false},    {bkRetry, "&Retry", 4, false, false},
        {bkIgnore, "&Ignore", 5, false, false}, {bkAll, "&All", 8, false, false},
    };
    for (const Case& c : cases)
    {
        auto* button = Add<TBitBtn>(Bounds(10, 10, 75, 25));
        button->SetKind(c.kind);
        EXPECT_EQ(button->GetKind(), c.kind);
        EXPECT_EQ(button->GetCaption(), AnsiString(c.caption)) << c.caption;
        EXPECT_EQ(button->GetModalResult(), c.result) << c.caption;
        EXPECT_EQ(button->GetDefault(), c.isDefault) << c.caption;
        EXPECT_EQ(button->GetCancel(), c.isCancel) << c.caption;
        delete button;
    }
    // Custom keeps what the program set.
    auto* button = Add<TBitBtn>(Bounds(10, 10, 75, 25));
    button->SetCaption("Mine");
    button->SetModalResult(9);
    button->SetKind(bkCustom);
    EXPECT_EQ(button->GetCaption(), AnsiString("Mine"));
    EXPECT_EQ(button->GetModalResult(), 9);
}

TEST_F(BitBtnTest, GlyphPartFollowsTheStateAndItsBackgroundShowsThrough)
{
    auto* button = Add<TBitBtn>(Bounds(20, 20, 28, 28));
    TBitmap strip;
    Strip(strip);
    button->SetGlyph(&strip);
    button->SetNumGlyphs(3);
    TRect glyph, text;
    button->Arrange(glyph, text);
    EXPECT_EQ(glyph, Bounds(10, 10, 8, 8));
    raster::OwnedSurface shot = Shot();
    Save(shot, "bitbtn");
    EXPECT_EQ(PixelAt(shot, 20 + 13, 20 + 13), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 20 + 10, 20 + 10), Rgb(clBtnFace)) << "the glyph's magenta is see-through";
    // Held down, the pressed part, a pixel down and right.
    Move(34, 34);
    Pump();
    Press(34, 34);
    Pump();
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 20 + 14, 20 + 14), 0x00FF00u);
    Release(34, 34);
    Pump();
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 20 + 13, 20 + 13), 0xFF0000u);
    button->SetEnabled(false);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, 20 + 13, 20 + 13), 0x0000FFu);
}

TEST_F(BitBtnTest, GlyphAndCaptionArrangedByLayoutMarginAndSpacing)
{
    auto* button = Add<TBitBtn>(Bounds(10, 60, 120, 40));
    TBitmap strip;
    Strip(strip);
    button->SetGlyph(&strip);
    button->SetNumGlyphs(3);
    button->SetKind(bkOK);
    TRect glyph, text;
    button->Arrange(glyph, text);
    EXPECT_EQ(text.left, glyph.right + 4);
    EXPECT_NEAR(glyph.left, 120 - text.right, 1) << "centred together";
    button->SetSpacing(10);
    button->SetMargin(5);
    button->Arrange(glyph, text);
    EXPECT_EQ(glyph.left, 5);
    EXPECT_EQ(text.left, glyph.right + 10);
    button->SetLayout(blGlyphRight);
    button->Arrange(glyph, text);
    EXPECT_EQ(glyph.right, 120 - 5);
    EXPECT_EQ(glyph.left, text.right + 10);
    button->SetLayout(blGlyphBottom);
    button->SetMargin(-1);
    button->Arrange(glyph, text);
    EXPECT_EQ(glyph.top, text.bottom + 10);
    // The caption is drawn where it was placed: some dark text pixel inside its box.
    button->SetLayout(blGlyphLeft);
    button->Arrange(glyph, text);
    raster::OwnedSurface shot = Shot();
    Save(shot, "bitbtn-ok");
    int dark = 0;
    for (int y = text.top; y < text.bottom; ++y)
    {
        for (int x = text.left; x < text.right; ++x)
        {
            dark += (PixelAt(shot, 10 + x, 60 + y) & 0xFF) < 0x60 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 5);
    EXPECT_LT(dark, text.Width() * text.Height() / 2);
    EXPECT_EQ(PixelAt(shot, 10 + glyph.left + 3, 60 + glyph.top + 3), 0xFF0000u);
}

TEST_F(BitBtnTest, ClickHandsTheKindsResultToTheFormAndFiresOnClick)
{
    // On a form: the kind's result reaches the form before OnClick runs.
    {
        TForm form(nullptr);
        auto* onForm = new TBitBtn(&form);
        onForm->SetParent(&form);
        onForm->SetKind(bkCancel);
        TModalResult seen = mrNone;
        onForm->OnClick = [&](TObject*) { seen = form.GetModalResult(); };
        onForm->Click();
        EXPECT_EQ(seen, mrCancel);
    }
    auto* button = Add<TBitBtn>(Bounds(10, 10, 75, 25));
    button->SetKind(bkCancel);
    std::vector<int> log;
    button->OnClick = [&](TObject*) { log.push_back(-1); };
    Move(30, 20);
    Pump();
    Click(30, 20);
    Pump();
    EXPECT_EQ(log, (std::vector<int>{-1}));
    // Default after creation keeps the button owner-drawn: its glyph still shows.
    TBitmap strip;
    Strip(strip);
    button->SetGlyph(&strip);
    button->SetNumGlyphs(3);
    button->SetCaption("");
    button->SetDefault(true);
    raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, 10 + 33 + 3, 10 + 8 + 3), 0xFF0000u);
}

TEST_F(BitBtnTest, AGlyphRedrawnAndSetAgainShowsAtOnce)
{
    // A colour swatch: a filled rectangle on the glyph, painted anew when the colour changes.
    auto* button = Add<TBitBtn>(Bounds(120, 100, 29, 21));
    TBitmap swatch;
    swatch.SetSize(24, 17);
    auto paint = [&](TColor colour)
    {
        TCanvas* c = swatch.GetCanvas();
        c->GetBrush()->SetColor(clBtnFace);
        c->FillRect(Bounds(0, 0, 24, 17));
        c->GetBrush()->SetColor(colour);
        c->FillRect(TRect{3, 2, 22, 15});
        button->SetGlyph(&swatch);
    };
    paint(clRed);
    raster::OwnedSurface shot = Shot();
    TRect glyph, text;
    button->Arrange(glyph, text);
    const int x = 120 + glyph.left + 12;
    const int y = 100 + glyph.top + 8;
    EXPECT_EQ(PixelAt(shot, x, y), 0xFF0000u);
    paint(clBlue);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, x, y), 0x0000FFu);
    Save(shot, "bitbtn-swatch");
}

TEST_F(BitBtnTest, TwoQuickClicksAreTwoClicks)
{
    // An owner-drawn platform button reports a double click instead of a second press.
    auto* button = Add<TBitBtn>(Bounds(10, 10, 75, 25));
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    Move(30, 20);
    Pump();
    Click(30, 20);
    Pump();
    Click(30, 20);
    Pump();
    EXPECT_EQ(clicks, 2);
}

} // namespace

namespace
{

// The "&" of a caption marks its mnemonic: it is not drawn and takes no room, so the letters of
// "&Hello" lie where those of "Hello" do (only the underline is added, below them).
TEST_F(BitBtnTest, AnAmpersandMarksTheMnemonicAndIsNotDrawn)
{
    auto* marked = Add<TBitBtn>(Bounds(10, 10, 90, 26));
    marked->SetCaption("&Hello");
    auto* plain = Add<TBitBtn>(Bounds(10, 50, 90, 26));
    plain->SetCaption("Hello");
    Pump();
    const raster::OwnedSurface shot = Shot();
    int textRows = 0;
    for (int dy = 4; dy < 22; ++dy)
    {
        bool text = false;
        for (int x = 14; x < 96; ++x)
            text = text || PixelAt(shot, x, 50 + dy) != Rgb(clBtnFace);
        if (!text)
            continue;
        ++textRows;
        for (int x = 14; x < 96; ++x)
            ASSERT_EQ(PixelAt(shot, x, 10 + dy), PixelAt(shot, x, 50 + dy)) << x << ", " << dy;
    }
    EXPECT_GT(textRows, 5);
}

} // namespace
