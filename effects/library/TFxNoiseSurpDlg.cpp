#include "TFxNoiseSurpDlg.h"

#include "FxNoiseSurp.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kStrengthId = 50049;
} // namespace

TFxNoiseSurpDlg::TFxNoiseSurpDlg(FxNoiseSurp* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 51);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(8, 8, 150, 13);
    Label1->SetCaption(LoadRStr(kStrengthId) + ":");
    AmountBar = new TTrackBar(this);
    AmountBar->SetParent(this);
    AmountBar->SetBounds(4, 22, 173, 25);
    AmountBar->SetMin(0);
    AmountBar->SetMax(100);
    AmountBar->SetFrequency(10);
    AmountBar->SetPosition(50);
    AmountEdit = new TIntEdit(this);
    AmountEdit->SetParent(this);
    AmountEdit->SetBounds(180, 16, 25, 21);
    AmountEdit->SetTabOrder(1);
    AmountEdit->SetMax(100);
    AmountEdit->SetMin(0);

    AmountBar->OnChange = [this](TObject*) { AmountBarChange(); };
    AmountEdit->OnChange = [this](TObject*) { AmountEditChange(); };
    HideTrackBarSelection(AmountBar->GetHandle());
}

void TFxNoiseSurpDlg::UpdateControls()
{
    m_updating = true;
    AmountEdit->SetPosition(m_effect->Amount);
    AmountBar->SetPosition(m_effect->Amount);
    m_updating = false;
}

void TFxNoiseSurpDlg::AmountBarChange()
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
void TFxNoiseSurpDlg::AmountEditChange()
{
    if (m_updating)
        return;
    m_effect->Amount = AmountEdit->GetPosition();
    m_updating = true;
    AmountBar->SetPosition(m_effect->Amount);
    m_updating = false;
    ParamsChanged();
}
