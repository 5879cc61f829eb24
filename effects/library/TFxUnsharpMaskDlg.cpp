#include "TFxUnsharpMaskDlg.h"

#include "FxUnsharpMask.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kRadiusId = 49921;
const int kThresholdId = 49541;

TTrackBar* MakeBar(TFxUnsharpMaskDlg* panel, int top, int maximum, int frequency)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 177, 25);
    bar->SetMin(0);
    bar->SetMax(maximum);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* MakeEdit(TFxUnsharpMaskDlg* panel, int top, int maximum, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(176, top, 29, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(0);
    return edit;
}

TLabel* MakeLabel(TFxUnsharpMaskDlg* panel, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(12, top, 100, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}
} // namespace

TFxUnsharpMaskDlg::TFxUnsharpMaskDlg(FxUnsharpMask* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 83);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 2, kRadiusId);
    ValueBar = MakeBar(this, 16, 30, 2);
    ValueBar->SetPageSize(16);
    ValueBar->SetPosition(2);
    Label2 = MakeLabel(this, 40, kThresholdId);
    ThresBar = MakeBar(this, 56, 255, 16);
    ValueEdit = MakeEdit(this, 16, 30, 2);
    ThresEdit = MakeEdit(this, 56, 255, 3);

    ValueBar->OnChange = [this](TObject*) { ValueBarChange(); };
    ThresBar->OnChange = [this](TObject*) { ThresBarChange(); };
    ValueEdit->OnChange = [this](TObject*) { ValueEditChange(); };
    ThresEdit->OnChange = [this](TObject*) { ThresEditChange(); };

    HideTrackBarSelection(ValueBar->GetHandle());
    HideTrackBarSelection(ThresBar->GetHandle());
}

void TFxUnsharpMaskDlg::UpdateControls()
{
    ThresEdit->SetPosition(m_effect->Threshold);
    ThresBar->SetPosition(m_effect->Threshold);
    ValueEdit->SetPosition(int(m_effect->Sigma));
    ValueBar->SetPosition(int(m_effect->Sigma));
}

void TFxUnsharpMaskDlg::ValueBarChange()
{
    ValueEdit->SetPosition(ValueBar->GetPosition());
    m_effect->Sigma = float(ValueBar->GetPosition());
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxUnsharpMaskDlg::ValueEditChange()
{
    ValueBar->SetPosition(ValueEdit->GetPosition());
    m_effect->Sigma = float(ValueBar->GetPosition());
    ParamsChanged();
}

void TFxUnsharpMaskDlg::ThresBarChange()
{
    m_effect->Threshold = ThresBar->GetPosition();
    ThresEdit->SetPosition(m_effect->Threshold);
    ParamsChanged();
}

void TFxUnsharpMaskDlg::ThresEditChange()
{
    m_effect->Threshold = ThresEdit->GetPosition();
    ThresBar->SetPosition(m_effect->Threshold);
    ParamsChanged();
}
