#include "TFxRandomizeDlg.h"

#include "FxRandomize.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kHorizontalId = 49582;
const int kVerticalId = 50144;

TTrackBar* MakeBar(TFxRandomizeDlg* panel, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 177, 25);
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetPageSize(10);
    bar->SetFrequency(10);
    bar->SetPosition(5);
    return bar;
}

TIntEdit* MakeEdit(TFxRandomizeDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(178, top, 25, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(100);
    edit->SetMin(0);
    return edit;
}

TLabel* MakeLabel(TFxRandomizeDlg* panel, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(8, top, 160, 13);
    label->SetCaption(LoadRStr(stringId));
    return label;
}
} // namespace

TFxRandomizeDlg::TFxRandomizeDlg(FxRandomize* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 93);
    SetCaption(effect->GetDisplayName().GetData());

    Label1 = MakeLabel(this, 4, kHorizontalId);
    Label2 = MakeLabel(this, 46, kVerticalId);
    HorzBar = MakeBar(this, 20);
    VertBar = MakeBar(this, 60);
    HorzEdit = MakeEdit(this, 20, 2);
    VertEdit = MakeEdit(this, 60, 3);

    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    VertBar->OnChange = [this](TObject*) { VertBarChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };
    VertEdit->OnChange = [this](TObject*) { VertEditChange(); };

    HideTrackBarSelection(HorzBar->GetHandle());
    HideTrackBarSelection(VertBar->GetHandle());
}

void TFxRandomizeDlg::UpdateControls()
{
    HorzBar->SetPosition(m_effect->X);
    VertBar->SetPosition(m_effect->Y);
    HorzEdit->SetPosition(m_effect->X);
    VertEdit->SetPosition(m_effect->Y);
}

void TFxRandomizeDlg::HorzBarChange()
{
    m_effect->X = HorzBar->GetPosition();
    HorzEdit->SetPosition(m_effect->X);
    ParamsChanged();
}

void TFxRandomizeDlg::VertBarChange()
{
    m_effect->Y = VertBar->GetPosition();
    VertEdit->SetPosition(m_effect->Y);
    ParamsChanged();
}

// The edits fire only for what the user typed.
void TFxRandomizeDlg::HorzEditChange()
{
    m_effect->X = HorzEdit->GetPosition();
    HorzBar->SetPosition(m_effect->X);
    ParamsChanged();
}

void TFxRandomizeDlg::VertEditChange()
{
    m_effect->Y = VertEdit->GetPosition();
    VertBar->SetPosition(m_effect->Y);
    ParamsChanged();
}
