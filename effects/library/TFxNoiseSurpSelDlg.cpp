#include "TFxNoiseSurpSelDlg.h"

#include "FxNoiseSurpSel.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kStrengthId = 50049;
const int kVeryStrongId = 50003;
} // namespace

TFxNoiseSurpSelDlg::TFxNoiseSurpSelDlg(FxNoiseSurpSel* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    // 16 wider than the slider row needs: the check box's caption takes 214 pixels in the panel font.
    SetBounds(0, 0, 224, 78);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(8, 8, 150, 13);
    Label1->SetCaption(LoadRStr(kStrengthId) + ":");
    AmountBar = new TTrackBar(this);
    AmountBar->SetParent(this);
    AmountBar->SetBounds(0, 22, 177, 25);
    AmountBar->SetMin(0);
    AmountBar->SetMax(100);
    AmountBar->SetFrequency(10);
    AmountBar->SetPosition(50);
    AmountEdit = new TIntEdit(this);
    AmountEdit->SetParent(this);
    AmountEdit->SetBounds(176, 22, 25, 21);
    AmountEdit->SetTabOrder(1);
    AmountEdit->SetMax(100);
    AmountEdit->SetMin(0);
    HighBox = new TCheckBox(this);
    HighBox->SetParent(this);
    HighBox->SetBounds(8, 56, 216, 17);
    HighBox->SetCaption(LoadRStr(kVeryStrongId));

    AmountBar->OnChange = [this](TObject*) { AmountBarChange(); };
    AmountEdit->OnChange = [this](TObject*) { AmountEditChange(); };
    HighBox->OnClick = [this](TObject*) { HighBoxClick(); };
    HideTrackBarSelection(AmountBar->GetHandle());
}

void TFxNoiseSurpSelDlg::UpdateControls()
{
    m_updating = true;
    AmountEdit->SetPosition(m_effect->Amount);
    AmountBar->SetPosition(m_effect->Amount);
    HighBox->SetChecked(m_effect->HQ);
    m_updating = false;
}

void TFxNoiseSurpSelDlg::AmountBarChange()
{
    if (m_updating)
        return;
    m_effect->Amount = AmountBar->GetPosition();
    m_updating = true;
    AmountEdit->SetPosition(m_effect->Amount);
    m_updating = false;
    ParamsChanged();
}

// The edit fires only for what the user typed.
void TFxNoiseSurpSelDlg::AmountEditChange()
{
    if (m_updating)
        return;
    m_effect->Amount = AmountEdit->GetPosition();
    m_updating = true;
    AmountBar->SetPosition(m_effect->Amount);
    m_updating = false;
    ParamsChanged();
}

void TFxNoiseSurpSelDlg::HighBoxClick()
{
    if (m_updating)
        return;
    m_effect->HQ = HighBox->GetChecked();
    ParamsChanged();
}
