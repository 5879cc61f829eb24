#include "TFxColorizeDlg.h"

#include "FxColorize.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TLabel.h"

#include <memory>

namespace
{
const int kColorId = 49477;
// The glyph of the swatch button and the rectangle of colour on it.
const int kGlyphWidth = 25, kGlyphHeight = 17;
const TRect kSwatch(3, 2, 22, 15);

// 0x00RRGGBB to the window order, red in the low byte.
TColor WindowColour(uint32_t rgb)
{
    return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}
} // namespace

TFxColorizeDlg::TFxColorizeDlg(FxColorize* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 46);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetAutoSize(false);
    Label1->SetAlignment(taRightJustify);
    // Right edge at 89 as designed, wide enough for the caption in this font.
    Label1->SetBounds(19, 16, 70, 13);
    Label1->SetCaption(LoadRStr(kColorId) + ":");

    ColorButton = new TBitBtn(this);
    ColorButton->SetParent(this);
    ColorButton->SetBounds(96, 12, 29, 21);
    ColorButton->OnClick = [this](TObject*) { ColorButtonClick(); };
    DrawSwatch();
}

void TFxColorizeDlg::UpdateControls()
{
    DrawSwatch();
}

void TFxColorizeDlg::DrawSwatch()
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(kGlyphWidth, kGlyphHeight);
    TCanvas* canvas = glyph->GetCanvas();
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, kGlyphWidth, kGlyphHeight));
    canvas->GetBrush()->SetColor(WindowColour(GammaCorrectColor(m_effect->Color & 0x00FFFFFFu)));
    canvas->FillRect(kSwatch);
    ColorButton->SetGlyph(glyph.get());
}

void TFxColorizeDlg::ColorButtonClick()
{
    m_effect->Color = PickColor(m_effect->Color) & 0x00FFFFFFu;
    DrawSwatch();
    ParamsChanged();
}
