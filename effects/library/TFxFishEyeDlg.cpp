#include "TFxFishEyeDlg.h"

#include "FxFishEye.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kEffectLabelId = 50195;
} // namespace

TFxFishEyeDlg::TFxFishEyeDlg(FxFishEye* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 59);
    SetCaption(effect->GetDisplayName().GetData());

    Label5 = new TLabel(this);
    Label5->SetParent(this);
    Label5->SetAutoSize(false);
    Label5->SetAlignment(taRightJustify);
    Label5->SetBounds(12, 4, 43, 13);
    Label5->SetCaption(LoadRStr(kEffectLabelId) + ":");
    HorzBar = new TTrackBar(this);
    HorzBar->SetParent(this);
    HorzBar->SetBounds(2, 20, 167, 31);
    HorzBar->SetMin(0);
    HorzBar->SetMax(100);
    HorzBar->SetPageSize(10);
    HorzBar->SetFrequency(10);
    HorzEdit = new TIntEdit(this);
    HorzEdit->SetParent(this);
    HorzEdit->SetBounds(168, 20, 33, 21);
    HorzEdit->SetTabOrder(1);
    HorzEdit->SetMin(0);
    HorzEdit->SetMax(100);

    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };

    HideTrackBarSelection(HorzBar->GetHandle());
}

void TFxFishEyeDlg::UpdateControls()
{
    // A negative strength (from the descriptor table or a stored set) lies below the bar's range:
    // the bar shows 0, and its change event must not overwrite the strength with that.
    const int value = m_effect->Value;
    HorzBar->SetPosition(value);
    HorzEdit->SetPosition(value);
    m_effect->Value = value;
}

void TFxFishEyeDlg::HorzBarChange()
{
    m_effect->Value = HorzBar->GetPosition();
    HorzEdit->SetPosition(m_effect->Value);
    ParamsChanged();
}

// The edit fires only for what the user typed.
void TFxFishEyeDlg::HorzEditChange()
{
    m_effect->Value = HorzEdit->GetPosition();
    HorzBar->SetPosition(m_effect->Value);
    ParamsChanged();
}
