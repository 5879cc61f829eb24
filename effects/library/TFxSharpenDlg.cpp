#include "TFxSharpenDlg.h"

#include "FxSharpen.h"
#include "RStr.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kSlightlyId = 49672;
const int kMediumId = 49757;
const int kStrongId = 50048;

TLabel* MakeLabel(TFxSharpenDlg* panel, int left, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(left, 32, 50, 13);
    label->SetCaption(LoadRStr(stringId));
    return label;
}
} // namespace

TFxSharpenDlg::TFxSharpenDlg(FxSharpen* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 51);
    SetCaption(effect->GetDisplayName().GetData());

    SharpenBar = new TTrackBar(this);
    SharpenBar->SetParent(this);
    SharpenBar->SetBounds(24, 8, 153, 25);
    SharpenBar->SetMin(0);
    SharpenBar->SetMax(2);
    SharpenBar->SetFrequency(1);
    SharpenBar->SetPosition(0);
    Label1 = MakeLabel(this, 24, kSlightlyId);
    Label2 = MakeLabel(this, 88, kMediumId);
    Label3 = MakeLabel(this, 152, kStrongId);

    SharpenBar->OnChange = [this](TObject*) { SharpenBarChange(); };
    HideTrackBarSelection(SharpenBar->GetHandle());
}

void TFxSharpenDlg::UpdateControls()
{
    SharpenBar->SetPosition(m_effect->Sharp);
}

void TFxSharpenDlg::SharpenBarChange()
{
    m_effect->Sharp = SharpenBar->GetPosition();
    ParamsChanged();
}
