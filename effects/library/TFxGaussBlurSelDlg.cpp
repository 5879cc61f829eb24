#include "TFxGaussBlurSelDlg.h"

#include "FxGaussBlurSel.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kRadiusId = 49921;
const int kThresholdId = 49541;

TLabel* MakeLabel(TFxGaussBlurSelDlg* panel, int top, int width, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(16, top, width, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}

TTrackBar* MakeBar(TFxGaussBlurSelDlg* panel, int top, int maximum, int frequency)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(4, top, 165, 25);
    bar->SetMin(0);
    bar->SetMax(maximum);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* MakeEdit(TFxGaussBlurSelDlg* panel, int top, int tabOrder, int minimum, int maximum)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(173, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(minimum);
    return edit;
}
} // namespace

TFxGaussBlurSelDlg::TFxGaussBlurSelDlg(FxGaussBlurSel* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 94);
    SetCaption(effect->GetDisplayName().GetData());

    const int maxRadius = int(FxGaussBlurSel::kMaxSigma);
    Label1 = MakeLabel(this, 4, 36, kRadiusId);
    ValueBar = MakeBar(this, 20, maxRadius, 1);
    ValueBar->SetPageSize(16);
    Label2 = MakeLabel(this, 48, 51, kThresholdId);
    ThresBar = MakeBar(this, 64, 255, 16);
    ValueEdit = MakeEdit(this, 20, 1, 1, maxRadius);
    ThresEdit = MakeEdit(this, 64, 3, 0, 255);

    ValueBar->OnChange = [this](TObject*) { ValueBarChange(); };
    ValueEdit->OnChange = [this](TObject*) { ValueEditChange(); };
    ThresBar->OnChange = [this](TObject*) { ThresBarChange(); };
    ThresEdit->OnChange = [this](TObject*) { ThresEditChange(); };
    HideTrackBarSelection(ValueBar->GetHandle());
    HideTrackBarSelection(ThresBar->GetHandle());
}

void TFxGaussBlurSelDlg::UpdateControls()
{
    const int radius = FxGaussBlurSel::RadiusOf(m_effect->Sigma);
    ValueEdit->SetPosition(radius);
    ValueBar->SetPosition(radius);
    ThresEdit->SetPosition(m_effect->Threshold);
    ThresBar->SetPosition(m_effect->Threshold);
}

void TFxGaussBlurSelDlg::ValueBarChange()
{
    ValueEdit->SetPosition(ValueBar->GetPosition());
    m_effect->Sigma = float(ValueBar->GetPosition());
    ParamsChanged();
}

// The edits fire only for what the user typed; the bar keeps the radius within its range.
void TFxGaussBlurSelDlg::ValueEditChange()
{
    ValueBar->SetPosition(ValueEdit->GetPosition());
    m_effect->Sigma = float(ValueBar->GetPosition());
    ParamsChanged();
}

void TFxGaussBlurSelDlg::ThresBarChange()
{
    m_effect->Threshold = ThresBar->GetPosition();
    ThresEdit->SetPosition(m_effect->Threshold);
    ParamsChanged();
}

void TFxGaussBlurSelDlg::ThresEditChange()
{
    m_effect->Threshold = ThresEdit->GetPosition();
    ThresBar->SetPosition(m_effect->Threshold);
    ParamsChanged();
}
