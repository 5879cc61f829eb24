#include "TFxZoomBlurDlg.h"

#include "FxZoomBlur.h"
#include "RStr.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kStrengthId = 50049;
const int kModeId = 49763;
const int kModeItemsId = 49291;
const int kCaptionId = 49619;

TLabel* MakeLabel(TFxZoomBlurDlg* panel, int top, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetLeft(16);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}
} // namespace

TFxZoomBlurDlg::TFxZoomBlurDlg(FxZoomBlur* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 92);
    SetCaption(LoadRStr(kCaptionId));

    Label1 = MakeLabel(this, 8, LoadRStr(kStrengthId) + ":");
    DistBar = new TTrackBar(this);
    DistBar->SetParent(this);
    DistBar->SetBounds(8, 24, 161, 25);
    DistBar->SetMax(100);
    DistBar->SetMin(1);
    DistBar->SetFrequency(5);
    DistBar->SetPosition(3);
    DistEdit = new TIntEdit(this);
    DistEdit->SetParent(this);
    DistEdit->SetBounds(168, 24, 33, 21);
    DistEdit->SetTabOrder(2);
    DistEdit->SetMax(100);
    DistEdit->SetMin(1);
    Label2 = MakeLabel(this, 68, LoadRStr(kModeId) + ":");
    ModeBox = new TComboBox(this);
    ModeBox->SetParent(this);
    ModeBox->SetStyle(csDropDownList);
    ModeBox->SetBounds(80, 64, 105, 21);
    // The string table keeps a list's items on one line, apart by "\n".
    ModeBox->GetItems()->SetText(LoadRStrGString(kModeItemsId).Replace("\\n", "\n").GetData());

    DistBar->OnChange = [this](TObject*) { DistBarChange(); };
    DistEdit->OnChange = [this](TObject*) { DistEditChange(); };
    ModeBox->OnChange = [this](TObject*) { ModeBoxChange(); };

    HideTrackBarSelection(DistBar->GetHandle());
}

void TFxZoomBlurDlg::UpdateControls()
{
    DistEdit->SetPosition(m_effect->Distance);
    DistBar->SetPosition(m_effect->Distance);
    ModeBox->SetItemIndex(m_effect->Mode);
}

void TFxZoomBlurDlg::DistBarChange()
{
    m_effect->Distance = DistBar->GetPosition();
    DistEdit->SetPosition(m_effect->Distance);
    ParamsChanged();
}

void TFxZoomBlurDlg::DistEditChange()
{
    m_effect->Distance = DistEdit->GetPosition();
    DistBar->SetPosition(m_effect->Distance);
    ParamsChanged();
}

void TFxZoomBlurDlg::ModeBoxChange()
{
    m_effect->Mode = ModeBox->GetItemIndex();
    ParamsChanged();
}
