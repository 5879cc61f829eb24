#include "TFxAddNoiseDlg.h"

#include "FxAddNoise.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kStrengthId = 50049;
const int kDensityId = 49378;
const int kColoredId = 49478;

TTrackBar* MakeBar(TFxAddNoiseDlg* panel, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(56, top, 121, 25);
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetFrequency(10);
    return bar;
}

TIntEdit* MakeEdit(TFxAddNoiseDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(176, top, 25, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(100);
    edit->SetMin(0);
    return edit;
}

TLabel* MakeLabel(TFxAddNoiseDlg* panel, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(4, top, 34, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}
} // namespace

TFxAddNoiseDlg::TFxAddNoiseDlg(FxAddNoise* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 84);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 8, kStrengthId);
    Label2 = MakeLabel(this, 40, kDensityId);
    AmountBar = MakeBar(this, 6);
    DensityBar = MakeBar(this, 38);
    AmountEdit = MakeEdit(this, 6, 1);
    DensityEdit = MakeEdit(this, 34, 2);
    ColorBox = new TCheckBox(this);
    ColorBox->SetParent(this);
    ColorBox->SetBounds(8, 66, 81, 17);
    ColorBox->SetCaption(LoadRStr(kColoredId));

    AmountBar->OnChange = [this](TObject*) { AmountBarChange(); };
    DensityBar->OnChange = [this](TObject*) { DensityBarChange(); };
    AmountEdit->OnChange = [this](TObject*) { AmountEditChange(); };
    DensityEdit->OnChange = [this](TObject*) { DensityEditChange(); };
    ColorBox->OnClick = [this](TObject*) { ColorBoxClick(); };

    HideTrackBarSelection(AmountBar->GetHandle());
    HideTrackBarSelection(DensityBar->GetHandle());
}

void TFxAddNoiseDlg::UpdateControls()
{
    AmountBar->SetPosition(m_effect->Amount);
    DensityBar->SetPosition(m_effect->Density);
    AmountEdit->SetPosition(m_effect->Amount);
    DensityEdit->SetPosition(m_effect->Density);
    ColorBox->SetChecked(m_effect->Color);
}

void TFxAddNoiseDlg::AmountBarChange()
{
    m_effect->Amount = AmountBar->GetPosition();
    AmountEdit->SetPosition(m_effect->Amount);
    ParamsChanged();
}

void TFxAddNoiseDlg::DensityBarChange()
{
    m_effect->Density = DensityBar->GetPosition();
    DensityEdit->SetPosition(m_effect->Density);
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxAddNoiseDlg::AmountEditChange()
{
    m_effect->Amount = AmountEdit->GetPosition();
    AmountBar->SetPosition(m_effect->Amount);
    ParamsChanged();
}

void TFxAddNoiseDlg::DensityEditChange()
{
    m_effect->Density = DensityEdit->GetPosition();
    DensityBar->SetPosition(m_effect->Density);
    ParamsChanged();
}

void TFxAddNoiseDlg::ColorBoxClick()
{
    m_effect->Color = ColorBox->GetChecked();
    ParamsChanged();
}
