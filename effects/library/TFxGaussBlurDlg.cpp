#include "TFxGaussBlurDlg.h"

#include "FxGaussBlur.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kRadiusId = 49921;
const int kMaxRadius = int(FxGaussBlur::kMaxSigma);
} // namespace

TFxGaussBlurDlg::TFxGaussBlurDlg(FxGaussBlur* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 53);
    SetCaption(effect->GetDisplayName().GetData());

    RadiusLabel = new TLabel(this);
    RadiusLabel->SetParent(this);
    RadiusLabel->SetBounds(16, 8, 33, 13);
    RadiusLabel->SetCaption(LoadRStr(kRadiusId));

    ValueBar = new TTrackBar(this);
    ValueBar->SetParent(this);
    ValueBar->SetBounds(0, 24, 161, 25);
    ValueBar->SetMin(0);
    ValueBar->SetMax(kMaxRadius);
    ValueBar->SetPageSize(16);
    ValueBar->SetFrequency(5);

    ValueEdit = new TIntEdit(this);
    ValueEdit->SetParent(this);
    ValueEdit->SetBounds(168, 24, 33, 21);
    ValueEdit->SetTabOrder(0);
    ValueEdit->SetMax(kMaxRadius);
    ValueEdit->SetMin(0);

    ValueBar->OnChange = [this](TObject*) { ValueBarChange(); };
    ValueEdit->OnChange = [this](TObject*) { ValueEditChange(); };
    HideTrackBarSelection(ValueBar->GetHandle());
}

void TFxGaussBlurDlg::UpdateControls()
{
    const int radius = FxGaussBlur::RadiusOf(m_effect->Sigma);
    ValueBar->SetPosition(radius);
    ValueEdit->SetPosition(radius);
}

void TFxGaussBlurDlg::ValueBarChange()
{
    ValueEdit->SetPosition(ValueBar->GetPosition());
    m_effect->Sigma = float(ValueBar->GetPosition());
    ParamsChanged();
}

// The edits fire only for what the user typed; the bar keeps the value within its range.
void TFxGaussBlurDlg::ValueEditChange()
{
    ValueBar->SetPosition(ValueEdit->GetPosition());
    m_effect->Sigma = float(ValueBar->GetPosition());
    ParamsChanged();
}
