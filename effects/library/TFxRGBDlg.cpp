#include "TFxRGBDlg.h"

#include "FxRGB.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kRedId = 49960;
const int kGreenId = 49549;
const int kBlueId = 49338;
const int kLimit = 255;

TTrackBar* MakeBar(TFxRGBDlg* panel, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 169, 25);
    bar->SetMin(-kLimit);
    bar->SetMax(kLimit);
    bar->SetPageSize(16);
    bar->SetFrequency(32);
    bar->SetPosition(0);
    return bar;
}

TIntEdit* MakeEdit(TFxRGBDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(169, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(kLimit);
    edit->SetMin(-kLimit);
    return edit;
}

TLabel* MakeLabel(TFxRGBDlg* panel, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(12, top, 60, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}
} // namespace

TFxRGBDlg::TFxRGBDlg(FxRGB* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 211, 127);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 4, kRedId);
    Label2 = MakeLabel(this, 44, kGreenId);
    Label3 = MakeLabel(this, 84, kBlueId);
    RedBar = MakeBar(this, 16);
    GreenBar = MakeBar(this, 56);
    BlueBar = MakeBar(this, 96);
    RedEdit = MakeEdit(this, 16, 5);
    GreenEdit = MakeEdit(this, 56, 4);
    BlueEdit = MakeEdit(this, 96, 3);

    RedBar->OnChange = [this](TObject*) { RedBarChange(); };
    GreenBar->OnChange = [this](TObject*) { GreenBarChange(); };
    BlueBar->OnChange = [this](TObject*) { BlueBarChange(); };
    RedEdit->OnChange = [this](TObject*) { RedEditChange(); };
    GreenEdit->OnChange = [this](TObject*) { GreenEditChange(); };
    BlueEdit->OnChange = [this](TObject*) { BlueEditChange(); };

    HideTrackBarSelection(RedBar->GetHandle());
    HideTrackBarSelection(GreenBar->GetHandle());
    HideTrackBarSelection(BlueBar->GetHandle());
}

void TFxRGBDlg::UpdateControls()
{
    RedBar->SetPosition(m_effect->Red);
    GreenBar->SetPosition(m_effect->Green);
    BlueBar->SetPosition(m_effect->Blue);
    RedEdit->SetPosition(m_effect->Red);
    GreenEdit->SetPosition(m_effect->Green);
    BlueEdit->SetPosition(m_effect->Blue);
}

void TFxRGBDlg::BarChanged(TTrackBar* bar, TIntEdit* edit, int& member)
{
    member = bar->GetPosition();
    edit->SetPosition(member);
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxRGBDlg::EditChanged(TIntEdit* edit, TTrackBar* bar, int& member)
{
    member = edit->GetPosition();
    bar->SetPosition(member);
    ParamsChanged();
}

void TFxRGBDlg::RedBarChange()
{
    BarChanged(RedBar, RedEdit, m_effect->Red);
}

void TFxRGBDlg::GreenBarChange()
{
    BarChanged(GreenBar, GreenEdit, m_effect->Green);
}

void TFxRGBDlg::BlueBarChange()
{
    BarChanged(BlueBar, BlueEdit, m_effect->Blue);
}

void TFxRGBDlg::RedEditChange()
{
    EditChanged(RedEdit, RedBar, m_effect->Red);
}

void TFxRGBDlg::GreenEditChange()
{
    EditChanged(GreenEdit, GreenBar, m_effect->Green);
}

void TFxRGBDlg::BlueEditChange()
{
    EditChanged(BlueEdit, BlueBar, m_effect->Blue);
}
