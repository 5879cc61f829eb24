#include "TFxDentBumpDlg.h"

#include "ComCtrls.h"
#include "FxDentBump.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kCaptionId = 49369;
const int kBumpId = 49292;
const int kDentId = 49368;
const int kHighQualityId = 49578;
} // namespace

TFxDentBumpDlg::TFxDentBumpDlg(FxDentBump* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 78);
    SetCaption(LoadRStr(kCaptionId));

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetLeft(8);
    Label1->SetTop(2);
    Label1->SetCaption(LoadRStr(kBumpId));
    Label2 = new TLabel(this);
    Label2->SetParent(this);
    Label2->SetAlignment(taRightJustify);
    Label2->SetLeft(144);
    Label2->SetTop(2);
    Label2->SetCaption(LoadRStr(kDentId));
    FaktorBar = new TTrackBar(this);
    FaktorBar->SetParent(this);
    FaktorBar->SetBounds(0, 16, 177, 33);
    FaktorBar->SetMin(-100);
    FaktorBar->SetMax(100);
    FaktorBar->SetFrequency(10);
    FaktorBar->SetPageSize(10);
    FaktorBar->SetTickMarks(tmTopLeft);
    FaktorEdit = new TIntEdit(this);
    FaktorEdit->SetParent(this);
    FaktorEdit->SetBounds(176, 24, 33, 21);
    FaktorEdit->SetTabOrder(1);
    FaktorEdit->SetMax(100);
    FaktorEdit->SetMin(-100);
    HQBox = new TCheckBox(this);
    HQBox->SetParent(this);
    HQBox->SetBounds(8, 56, 153, 17);
    HQBox->SetCaption(LoadRStr(kHighQualityId));

    FaktorBar->OnChange = [this](TObject*) { FaktorBarChange(); };
    FaktorEdit->OnChange = [this](TObject*) { FaktorEditChange(); };
    HQBox->OnClick = [this](TObject*) { HQBoxClick(); };

    HideTrackBarSelection(FaktorBar->GetHandle());
}

void TFxDentBumpDlg::UpdateControls()
{
    FaktorBar->SetPosition(m_effect->Faktor);
    FaktorEdit->SetPosition(m_effect->Faktor);
    HQBox->SetChecked(m_effect->HQ);
}

void TFxDentBumpDlg::FaktorBarChange()
{
    m_effect->Faktor = FaktorBar->GetPosition();
    FaktorEdit->SetPosition(m_effect->Faktor);
    ParamsChanged();
}

void TFxDentBumpDlg::FaktorEditChange()
{
    m_effect->Faktor = FaktorEdit->GetPosition();
    FaktorBar->SetPosition(m_effect->Faktor);
    ParamsChanged();
}

void TFxDentBumpDlg::HQBoxClick()
{
    m_effect->HQ = HQBox->GetChecked();
    ParamsChanged();
}
