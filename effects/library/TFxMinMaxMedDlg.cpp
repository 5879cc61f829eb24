#include "TFxMinMaxMedDlg.h"

#include "MedianEffect.h"
#include "MedianRender.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kHorizontalRadiusId = 49592;
const int kVerticalRadiusId = 50154;

TTrackBar* MakeBar(TFxMinMaxMedDlg* panel, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(0, top, 177, 25);
    bar->SetMin(0);
    bar->SetMax(kMedianMaxRadius);
    bar->SetFrequency(4);
    bar->SetPosition(2);
    return bar;
}

TIntEdit* MakeEdit(TFxMinMaxMedDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(178, top, 25, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(kMedianMaxRadius);
    edit->SetMin(0);
    return edit;
}

TLabel* MakeLabel(TFxMinMaxMedDlg* panel, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetBounds(16, top, 150, 13);
    label->SetCaption(LoadRStr(stringId));
    return label;
}
} // namespace

TFxMinMaxMedDlg::TFxMinMaxMedDlg(MedianEffect* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 92);

    Label2 = MakeLabel(this, 4, kHorizontalRadiusId);
    HorzBar = MakeBar(this, 20);
    Label1 = MakeLabel(this, 46, kVerticalRadiusId);
    VertBar = MakeBar(this, 60);
    VertEdit = MakeEdit(this, 60, 2);
    HorzEdit = MakeEdit(this, 20, 3);

    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };
    VertBar->OnChange = [this](TObject*) { VertBarChange(); };
    VertEdit->OnChange = [this](TObject*) { VertEditChange(); };

    HideTrackBarSelection(HorzBar->GetHandle());
    HideTrackBarSelection(VertBar->GetHandle());
}

void TFxMinMaxMedDlg::UpdateControls()
{
    m_updating = true;
    HorzEdit->SetPosition(m_effect->GetHorzValue());
    HorzBar->SetPosition(m_effect->GetHorzValue());
    VertEdit->SetPosition(m_effect->GetVertValue());
    VertBar->SetPosition(m_effect->GetVertValue());
    m_updating = false;
}

// The edits fire only for what the user typed.
void TFxMinMaxMedDlg::HorzEditChange()
{
    if (m_updating)
        return;
    m_effect->SetHorzValue(HorzEdit->GetPosition());
    m_updating = true;
    HorzBar->SetPosition(m_effect->GetHorzValue());
    m_updating = false;
    ParamsChanged();
}

void TFxMinMaxMedDlg::VertEditChange()
{
    if (m_updating)
        return;
    m_effect->SetVertValue(VertEdit->GetPosition());
    m_updating = true;
    VertBar->SetPosition(m_effect->GetVertValue());
    m_updating = false;
    ParamsChanged();
}

void TFxMinMaxMedDlg::HorzBarChange()
{
    if (m_updating)
        return;
    m_effect->SetHorzValue(HorzBar->GetPosition());
    m_updating = true;
    HorzEdit->SetPosition(m_effect->GetHorzValue());
    m_updating = false;
    ParamsChanged();
}

void TFxMinMaxMedDlg::VertBarChange()
{
    if (m_updating)
        return;
    m_effect->SetVertValue(VertBar->GetPosition());
    m_updating = true;
    VertEdit->SetPosition(m_effect->GetVertValue());
    m_updating = false;
    ParamsChanged();
}
