/*
 * Draws the effect's gradient as a button glyph and lets the user replace it. GlyphPixel computes
 * each pixel from the effect's Map, and DrawGlyph copies them into a bitmap for the button. The
 * glyph is redrawn at construction, on each refresh and after the gradient dialog, and it shows
 * Map as stored, whatever the reversal switch says.
 */
#include "TFxColorGradientDlg.h"

#include "FxColorGradient.h"
#include "RStr.h"
#include "StdCtrls.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TLabel.h"

#include <memory>

namespace
{
const int kSelectId = 49486;
const int kInvertId = 50135;
const int kDyeAfterId = 49434;
const int kModesId = 49559;

} // namespace

TFxColorGradientDlg::TFxColorGradientDlg(FxColorGradient* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 103);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = AddLabel(16, 8, 93, Caption(kSelectId));
    GradientButton = new TBitBtn(this);
    GradientButton->SetParent(this);
    GradientButton->SetBounds(8, 24, 140, 25);
    ReverseBox = AddCheckBox(16, 56, 113, kInvertId);
    Label2 = AddLabel(8, 80, 72, Caption(kDyeAfterId));
    ModeBox = AddComboBox(96, 76, 105, kModesId);

    GradientButton->OnClick = [this](TObject*) { GradientButtonClick(); };
    BindComboBox("Mode", ModeBox);
    BindCheckBox("Reverse", ReverseBox);
    DrawGlyph();
}

uint32_t TFxColorGradientDlg::GlyphPixel(int x, int y)
{
    // The bottom-left pixel of a button glyph sets its transparent colour, so it gets the button
    // face colour instead of a gradient colour.
    if (x == 0 && y == kGlyphHeight - 1)
    {
        const uint32_t face = ColorToRGB(clBtnFace);
        return (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF);
    }
    const uint32_t entry = m_effect->Map[x & 0xFF];
    // The top byte is the entry's transparency: 0 shows the colour alone, 255 the checkerboard
    // alone.
    const uint32_t t = entry >> 24;
    // The entry holds red low; the gamma tables take red high.
    const uint32_t shown = GammaCorrectColor((entry & 0xFF) << 16 | (entry & 0xFF00) | (entry >> 16 & 0xFF));
    const bool upper = y < 8;
    // In the upper half columns 0 to 7 are 136 and 8 to 15 are 255; the lower half swaps them.
    const uint32_t checker = ((x & 8) != 0) == upper ? 255 : 136;
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
    {
        const uint32_t c = shown >> shift & 0xFF;
        // The weights add up to 255, so a channel cannot spill into the next. With t 128, checker
        // 136 and c 200 the result is 42808 / 255 = 167.
        out |= ((checker * t + (255 - t) * c) / 255) << shift;
    }
    return out;
}

void TFxColorGradientDlg::DrawGlyph()
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetPixelFormat(pf24bit);
    glyph->SetSize(kGlyphWidth, kGlyphHeight);
    TCanvas* canvas = glyph->GetCanvas();
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
        {
            const uint32_t rgb = GlyphPixel(x, y);
            // TColor keeps red in the low byte, so red and blue trade places.
            canvas->SetPixels(x, y, TColor((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)));
        }
    GradientButton->SetGlyph(glyph.get());
}

void TFxColorGradientDlg::UpdateControls()
{
    DrawGlyph();
    InternEffectPanel::UpdateControls();
}

void TFxColorGradientDlg::GradientButtonClick()
{
    PickGradient(m_effect->Map);
    // Has to follow the dialog, because the glyph is computed from Map.
    DrawGlyph();
    ParamsChanged();
}
