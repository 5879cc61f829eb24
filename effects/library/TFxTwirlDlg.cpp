#include "TFxTwirlDlg.h"

#include "FxTwirl.h"
#include "RStr.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kLeftId = 49695;
const int kRightId = 49947;
} // namespace

TFxTwirlDlg::TFxTwirlDlg(FxTwirl* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 59);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(8, 8, 68, 13);
    Label1->SetCaption(LoadRStr(kLeftId));
    Label2 = new TLabel(this);
    Label2->SetParent(this);
    Label2->SetAutoSize(false);
    Label2->SetAlignment(taRightJustify);
    // Right edge at 204 as designed, wide enough for the caption in this font.
    Label2->SetBounds(112, 8, 92, 13);
    Label2->SetCaption(LoadRStr(kRightId));
    FaktorBar = new TTrackBar(this);
    FaktorBar->SetParent(this);
    FaktorBar->SetBounds(8, 26, 193, 33);
    FaktorBar->SetMin(-500);
    FaktorBar->SetMax(500);
    FaktorBar->SetPageSize(10);
    FaktorBar->SetFrequency(50);
    FaktorBar->SetPosition(100);

    FaktorBar->OnChange = [this](TObject*) { FaktorBarChange(); };

    HideTrackBarSelection(FaktorBar->GetHandle());
}

void TFxTwirlDlg::UpdateControls()
{
    FaktorBar->SetPosition(m_effect->Factor);
}

void TFxTwirlDlg::FaktorBarChange()
{
    m_effect->Factor = FaktorBar->GetPosition();
    ParamsChanged();
}
