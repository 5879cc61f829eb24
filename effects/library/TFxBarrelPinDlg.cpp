#include "TFxBarrelPinDlg.h"

#include "FxBarrelPin.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

#include <memory>

namespace
{
const int kEffectLabelId = 50195;
const int kAvoidBordersId = 49928;
const int kBackgroundId = 49568;
// The glyph of the swatch button and the rectangle of colour on it.
const int kGlyphWidth = 25, kGlyphHeight = 17;
const TRect kSwatch(3, 2, 22, 15);

// 0x00RRGGBB to the window order, red in the low byte.
TColor WindowColour(uint32_t rgb)
{
    return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

TLabel* MakeRightLabel(TFxBarrelPinDlg* panel, int left, int top, int width, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetAutoSize(false);
    label->SetAlignment(taRightJustify);
    label->SetBounds(left, top, width, 13);
    label->SetCaption(caption);
    return label;
}
} // namespace

TFxBarrelPinDlg::TFxBarrelPinDlg(FxBarrelPin* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 102);
    SetCaption(effect->GetDisplayName().GetData());

    Label5 = MakeRightLabel(this, 12, 4, 43, LoadRStr(kEffectLabelId) + ":");
    HorzBar = new TTrackBar(this);
    HorzBar->SetParent(this);
    HorzBar->SetBounds(2, 20, 167, 31);
    HorzBar->SetMin(-100);
    HorzBar->SetMax(100);
    HorzBar->SetPageSize(10);
    HorzBar->SetFrequency(10);
    HorzEdit = new TIntEdit(this);
    HorzEdit->SetParent(this);
    HorzEdit->SetBounds(168, 20, 33, 21);
    HorzEdit->SetTabOrder(1);
    HorzEdit->SetMin(-100);
    HorzEdit->SetMax(100);
    BorderBox = new TCheckBox(this);
    BorderBox->SetParent(this);
    BorderBox->SetBounds(8, 48, 185, 17);
    BorderBox->SetCaption(LoadRStr(kAvoidBordersId));
    // Right edge at 97 as designed, wide enough for the caption in this font.
    Label7 = MakeRightLabel(this, 9, 80, 88, LoadRStr(kBackgroundId));
    BackButton = new TBitBtn(this);
    BackButton->SetParent(this);
    BackButton->SetBounds(104, 76, 29, 21);

    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };
    BorderBox->OnClick = [this](TObject*) { BorderBoxClick(); };
    BackButton->OnClick = [this](TObject*) { BackButtonClick(); };

    HideTrackBarSelection(HorzBar->GetHandle());
    DrawSwatch();
}

void TFxBarrelPinDlg::UpdateControls()
{
    HorzBar->SetPosition(m_effect->Value);
    HorzEdit->SetPosition(m_effect->Value);
    // The box says whether borders may show: the negation of the switch.
    BorderBox->SetChecked(!m_effect->AvoidBorders);
    DrawSwatch();
}

void TFxBarrelPinDlg::DrawSwatch()
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(kGlyphWidth, kGlyphHeight);
    TCanvas* canvas = glyph->GetCanvas();
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, kGlyphWidth, kGlyphHeight));
    canvas->GetBrush()->SetColor(WindowColour(GammaCorrectColor(m_effect->Color & 0x00FFFFFFu)));
    canvas->FillRect(kSwatch);
    BackButton->SetGlyph(glyph.get());
}

void TFxBarrelPinDlg::HorzBarChange()
{
    m_effect->Value = HorzBar->GetPosition();
    HorzEdit->SetPosition(m_effect->Value);
    ParamsChanged();
}

// The edit fires only for what the user typed.
void TFxBarrelPinDlg::HorzEditChange()
{
    m_effect->Value = HorzEdit->GetPosition();
    HorzBar->SetPosition(m_effect->Value);
    ParamsChanged();
}

void TFxBarrelPinDlg::BorderBoxClick()
{
    m_effect->AvoidBorders = !BorderBox->GetChecked();
    ParamsChanged();
}

void TFxBarrelPinDlg::BackButtonClick()
{
    m_effect->Color = PickColor(m_effect->Color) & 0x00FFFFFFu;
    DrawSwatch();
    ParamsChanged();
}
