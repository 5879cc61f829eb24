#include "TFxThresholdDlg.h"

#include "FxThreshold.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kMinimumId = 49749;
const int kMaximumId = 49741;
const int kThresholdId = 49541;

TTrackBar* MakeBar(TFxThresholdDlg* panel, int top, int maximum, int position)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(-2, top, 171, 25);
    bar->SetMin(0);
    bar->SetMax(maximum);
    bar->SetFrequency(16);
    bar->SetPosition(position);
    return bar;
}

// Every edit takes 0..255: only the threshold's bar reaches 256.
TIntEdit* MakeEdit(TFxThresholdDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(168, top, 29, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(255);
    edit->SetMin(0);
    return edit;
}

TLabel* MakeLabel(TFxThresholdDlg* panel, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(12, top, 100, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}
} // namespace

TFxThresholdDlg::TFxThresholdDlg(FxThreshold* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 133);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 8, kMinimumId);
    MinBar = MakeBar(this, 22, 255, 0);
    Label2 = MakeLabel(this, 50, kMaximumId);
    MaxBar = MakeBar(this, 64, 255, 255);
    ThresholdLabel = MakeLabel(this, 92, kThresholdId);
    ThresholdBar = MakeBar(this, 106, 256, 127);
    MinEdit = MakeEdit(this, 22, 3);
    MaxEdit = MakeEdit(this, 64, 4);
    ThresholdEdit = MakeEdit(this, 106, 5);

    MinBar->OnChange = [this](TObject*) { MinBarChange(); };
    MinEdit->OnChange = [this](TObject*) { MinEditChange(); };
    MaxBar->OnChange = [this](TObject*) { MaxBarChange(); };
    MaxEdit->OnChange = [this](TObject*) { MaxEditChange(); };
    ThresholdBar->OnChange = [this](TObject*) { ThresholdBarChange(); };
    ThresholdEdit->OnChange = [this](TObject*) { ThresholdEditChange(); };

    HideTrackBarSelection(MinBar->GetHandle());
    HideTrackBarSelection(MaxBar->GetHandle());
    HideTrackBarSelection(ThresholdBar->GetHandle());
}

void TFxThresholdDlg::UpdateControls()
{
    m_updating = true;
    MinBar->SetPosition(m_effect->Min);
    MinEdit->SetPosition(m_effect->Min);
    MaxBar->SetPosition(m_effect->Max);
    MaxEdit->SetPosition(m_effect->Max);
    ThresholdBar->SetPosition(m_effect->Threshold);
    ThresholdEdit->SetPosition(m_effect->Threshold);
    m_updating = false;
}

void TFxThresholdDlg::BarChange(TTrackBar* bar, TIntEdit* edit, int& value)
{
    if (m_updating)
        return;
    value = bar->GetPosition();
    edit->SetPosition(value);
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxThresholdDlg::EditChange(TIntEdit* edit, TTrackBar* bar, int& value)
{
    if (m_updating)
        return;
    value = edit->GetPosition();
    m_updating = true;
    bar->SetPosition(value);
    m_updating = false;
    ParamsChanged();
}

void TFxThresholdDlg::MinBarChange()
{
    BarChange(MinBar, MinEdit, m_effect->Min);
}

void TFxThresholdDlg::MinEditChange()
{
    EditChange(MinEdit, MinBar, m_effect->Min);
}

void TFxThresholdDlg::MaxBarChange()
{
    BarChange(MaxBar, MaxEdit, m_effect->Max);
}

void TFxThresholdDlg::MaxEditChange()
{
    EditChange(MaxEdit, MaxBar, m_effect->Max);
}

void TFxThresholdDlg::ThresholdBarChange()
{
    BarChange(ThresholdBar, ThresholdEdit, m_effect->Threshold);
}

void TFxThresholdDlg::ThresholdEditChange()
{
    EditChange(ThresholdEdit, ThresholdBar, m_effect->Threshold);
}
