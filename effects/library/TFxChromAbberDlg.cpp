#include "TFxChromAbberDlg.h"

#include "FxChromAbber.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kEffectLabelId = 50195;
} // namespace

TFxChromAbberDlg::TFxChromAbberDlg(FxChromAbber* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 60);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(16, 12, 43, 13);
    Label1->SetCaption(LoadRStr(kEffectLabelId) + ":");
    ValBar = new TTrackBar(this);
    ValBar->SetParent(this);
    ValBar->SetBounds(4, 32, 205, 25);
    ValBar->SetMin(-100);
    ValBar->SetMax(100);
    ValBar->SetFrequency(16);
    ValEdit = new TIntEdit(this);
    ValEdit->SetParent(this);
    ValEdit->SetBounds(168, 8, 29, 21);
    ValEdit->SetTabOrder(1);
    ValEdit->SetMin(-100);
    ValEdit->SetMax(100);

    ValBar->OnChange = [this](TObject*) { ValBarChange(); };
    ValEdit->OnChange = [this](TObject*) { ValEditChange(); };

    HideTrackBarSelection(ValBar->GetHandle());
}

void TFxChromAbberDlg::UpdateControls()
{
    ValBar->SetPosition(m_effect->Value);
    ValEdit->SetPosition(m_effect->Value);
}

void TFxChromAbberDlg::ValBarChange()
{
    m_effect->Value = ValBar->GetPosition();
    ValEdit->SetPosition(m_effect->Value);
    ParamsChanged();
}

// The edit fires only for what the user typed.
void TFxChromAbberDlg::ValEditChange()
{
    m_effect->Value = ValEdit->GetPosition();
    ValBar->SetPosition(m_effect->Value);
    ParamsChanged();
}
