#include "TFxBiDirSharpenDlg.h"

#include "ComCtrls.h"
#include "FxBiDirSharpen.h"
#include "RStr.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kSoftId = 50176;
const int kSharpenId = 49976;
} // namespace

TFxBiDirSharpenDlg::TFxBiDirSharpenDlg(FxBiDirSharpen* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 51);
    SetCaption(effect->GetDisplayName().GetData());

    SharpenBar = new TTrackBar(this);
    SharpenBar->SetParent(this);
    SharpenBar->SetBounds(12, 8, 185, 25);
    SharpenBar->SetMin(FxBiDirSharpen::kMinSharp);
    SharpenBar->SetMax(FxBiDirSharpen::kMaxSharp);
    SharpenBar->SetFrequency(1);
    SharpenBar->SetTickStyle(tsNone);

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(8, 32, 74, 13);
    Label1->SetCaption(LoadRStr(kSoftId));
    Label3 = new TLabel(this);
    Label3->SetParent(this);
    Label3->SetBounds(158, 32, 43, 13);
    Label3->SetAlignment(taRightJustify);
    Label3->SetCaption(LoadRStr(kSharpenId));

    SharpenBar->OnChange = [this](TObject*) { SharpenBarChange(); };
    HideTrackBarSelection(SharpenBar->GetHandle());
}

void TFxBiDirSharpenDlg::UpdateControls()
{
    SharpenBar->SetPosition(m_effect->Sharp);
}

void TFxBiDirSharpenDlg::SharpenBarChange()
{
    m_effect->Sharp = SharpenBar->GetPosition();
    ParamsChanged();
}
