#include "TFxHSBDlg.h"

#include "FxHSB.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kHueId = 49481;
const int kSaturationId = 49973;
const int kBrightnessId = 49556;

TTrackBar* MakeBar(TFxHSBDlg* panel, int top, int minimum, int maximum, int ticks)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(2, top, 167, 25);
    bar->SetMin(minimum);
    bar->SetMax(maximum);
    bar->SetPageSize(16);
    bar->SetFrequency(ticks);
    return bar;
}

TIntEdit* MakeEdit(TFxHSBDlg* panel, int top, int tabOrder, int minimum, int maximum)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(168, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(minimum);
    return edit;
}

TLabel* MakeLabel(TFxHSBDlg* panel, int left, int top, int width, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(left, top, width, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}
} // namespace

TFxHSBDlg::TFxHSBDlg(FxHSB* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 133);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 11, 4, 39, kHueId);
    Label2 = MakeLabel(this, 10, 50, 48, kSaturationId);
    Label3 = MakeLabel(this, 12, 92, 46, kBrightnessId);
    HueBar = MakeBar(this, 22, 0, 360, 30);
    SatBar = MakeBar(this, 66, -100, 100, 10);
    BrightBar = MakeBar(this, 106, -100, 100, 10);
    HueEdit = MakeEdit(this, 20, 1, 0, 360);
    SatEdit = MakeEdit(this, 64, 2, -100, 100);
    BrightEdit = MakeEdit(this, 104, 5, -100, 100);

    HueBar->OnChange = [this](TObject*) { HueBarChange(); };
    SatBar->OnChange = [this](TObject*) { SatBarChange(); };
    BrightBar->OnChange = [this](TObject*) { BrightBarChange(); };
    HueEdit->OnChange = [this](TObject*) { HueEditChange(); };
    SatEdit->OnChange = [this](TObject*) { SatEditChange(); };
    BrightEdit->OnChange = [this](TObject*) { BrightEditChange(); };

    HideTrackBarSelection(HueBar->GetHandle());
    HideTrackBarSelection(SatBar->GetHandle());
    HideTrackBarSelection(BrightBar->GetHandle());
}

void TFxHSBDlg::UpdateControls()
{
    HueBar->SetPosition(m_effect->Hue);
    SatBar->SetPosition(m_effect->Saturation);
    BrightBar->SetPosition(m_effect->Brightness);
    HueEdit->SetPosition(m_effect->Hue);
    SatEdit->SetPosition(m_effect->Saturation);
    BrightEdit->SetPosition(m_effect->Brightness);
}

void TFxHSBDlg::BarChanged(TTrackBar* bar, TIntEdit* edit, int& member)
{
    member = bar->GetPosition();
    edit->SetPosition(member);
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxHSBDlg::EditChanged(TIntEdit* edit, TTrackBar* bar, int& member)
{
    member = edit->GetPosition();
    bar->SetPosition(member);
    ParamsChanged();
}

void TFxHSBDlg::HueBarChange()
{
    BarChanged(HueBar, HueEdit, m_effect->Hue);
}

void TFxHSBDlg::SatBarChange()
{
    BarChanged(SatBar, SatEdit, m_effect->Saturation);
}

void TFxHSBDlg::BrightBarChange()
{
    BarChanged(BrightBar, BrightEdit, m_effect->Brightness);
}

void TFxHSBDlg::HueEditChange()
{
    EditChanged(HueEdit, HueBar, m_effect->Hue);
}

void TFxHSBDlg::SatEditChange()
{
    EditChanged(SatEdit, SatBar, m_effect->Saturation);
}

void TFxHSBDlg::BrightEditChange()
{
    EditChanged(BrightEdit, BrightBar, m_effect->Brightness);
}
