#include "TFxPerspectiveDlg.h"

#include "FxPerspective.h"
#include "RStr.h"
#include "SwatchGlyph.h"
#include "TBitBtn.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TTrackBar.h"

namespace
{
const int kToFrontId = 49778;
const int kToBackId = 49774;
const int kBackgroundId = 49568;

TLabel* MakeLabel(TFxPerspectiveDlg* panel, int left, int top, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(left, top, 8, 13);
    label->SetCaption(caption);
    return label;
}

TRadioButton* MakeRadio(TFxPerspectiveDlg* panel, int top, int stringId)
{
    TRadioButton* radio = new TRadioButton(panel);
    radio->SetParent(panel);
    radio->SetBounds(96, top, 105, 17);
    radio->SetCaption(LoadRStr(stringId));
    return radio;
}
} // namespace

TFxPerspectiveDlg::TFxPerspectiveDlg(FxPerspective* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 128);
    SetCaption(effect->GetDisplayName().GetData());

    RBar = new TTrackBar(this);
    RBar->SetParent(this);
    RBar->SetOrientation(trVertical);
    RBar->SetBounds(34, 8, 31, 89);
    RBar->SetMin(0);
    RBar->SetMax(45);
    RBar->SetPageSize(10);
    RBar->SetFrequency(5);
    RBar->SetPosition(45);

    REdit = new TIntEdit(this);
    REdit->SetParent(this);
    REdit->SetBounds(26, 98, 33, 21);
    REdit->SetTabOrder(1);
    REdit->SetMax(45);
    REdit->SetMin(0);

    Label1 = MakeLabel(this, 62, 102, "\xB0");
    FrontRadio = MakeRadio(this, 16, kToFrontId);
    BackRadio = MakeRadio(this, 40, kToBackId);
    FrontRadio->SetChecked(true);
    Label7 = MakeLabel(this, 104, 80, LoadRStr(kBackgroundId));
    Label7->SetAutoSize(true);

    BackButton = new TBitBtn(this);
    BackButton->SetParent(this);
    BackButton->SetBounds(120, 100, 29, 21);

    RBar->OnChange = [this](TObject*) { RBarChange(); };
    REdit->OnChange = [this](TObject*) { REditChange(); };
    FrontRadio->OnClick = [this](TObject*) { FrontRadioClick(); };
    BackRadio->OnClick = [this](TObject*) { FrontRadioClick(); };
    BackButton->OnClick = [this](TObject*) { BackButtonClick(); };

    HideTrackBarSelection(RBar->GetHandle());
    DrawSwatch();
}

void TFxPerspectiveDlg::UpdateControls()
{
    RBar->SetPosition(m_effect->Depth);
    REdit->SetPosition(m_effect->Depth);
    if (m_effect->ToFront)
        FrontRadio->SetChecked(true);
    else
        BackRadio->SetChecked(true);
    DrawSwatch();
}

void TFxPerspectiveDlg::DrawSwatch()
{
    swatch::Draw(BackButton, GammaCorrectColor(uint32_t(m_effect->BackgroundColor) & 0x00FFFFFFu));
}

void TFxPerspectiveDlg::RBarChange()
{
    m_effect->Depth = RBar->GetPosition();
    REdit->SetPosition(m_effect->Depth);
    ParamsChanged();
}

// Only what the user typed: setting the edit from the bar changes nothing here.
void TFxPerspectiveDlg::REditChange()
{
    if (!REdit->GetModified())
        return;
    REdit->SetModified(false);
    m_effect->Depth = REdit->GetPosition();
    RBar->SetPosition(m_effect->Depth);
    ParamsChanged();
}

void TFxPerspectiveDlg::FrontRadioClick()
{
    m_effect->ToFront = FrontRadio->GetChecked();
    ParamsChanged();
}

void TFxPerspectiveDlg::BackButtonClick()
{
    m_effect->BackgroundColor = int32_t(PickColor(uint32_t(m_effect->BackgroundColor)));
    DrawSwatch();
    ParamsChanged();
}
