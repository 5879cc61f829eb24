#include "TFxReliefDlg.h"

#include "FxRelief.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioGroup.h"
#include "TTrackBar.h"

namespace
{
const int kDepthId = 50078;
const int kDirectionId = 49956;
const int kDegreeId = 49152;
const int kModesId = 49627;

TLabel* MakeLabel(TFxReliefDlg* panel, int left, int top, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

TTrackBar* MakeBar(TFxReliefDlg* panel, int top, int maximum, int frequency)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(8, top, 169, 25);
    bar->SetMax(maximum);
    bar->SetMin(0);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* MakeEdit(TFxReliefDlg* panel, int top, int maximum, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    // Wide enough for three digits in the panel's font.
    edit->SetBounds(176, top, 28, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(0);
    return edit;
}
} // namespace

TFxReliefDlg::TFxReliefDlg(FxRelief* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 211, 166);
    SetCaption(effect->GetDisplayName().GetData());

    DistLabel = MakeLabel(this, 16, 2, LoadRStr(kDepthId) + ":");
    DistBar = MakeBar(this, 16, FxRelief::kMaxDistance, 1);
    DistBar->SetPosition(2);
    DistEdit = MakeEdit(this, 16, FxRelief::kMaxDistance, 3);
    DirLabel = MakeLabel(this, 16, 44, LoadRStr(kDirectionId) + ":");
    DirBar = MakeBar(this, 56, 359, 45);
    DirEdit = MakeEdit(this, 56, 359, 4);
    DegLabel = MakeLabel(this, 205, 58, LoadRStr(kDegreeId));

    ModeGroup = new TRadioGroup(this);
    ModeGroup->SetParent(this);
    ModeGroup->SetBounds(4, 86, 205, 75);
    // The items are the lines of one string, its line breaks written as "\n" in the string table.
    GString items = LoadRStrGString(kModesId);
    items.UnescapeNewlines();
    ModeGroup->GetItems()->SetText(items.GetData());
    ModeGroup->SetItemIndex(0);

    DistBar->OnChange = [this](TObject*) { DistBarChange(); };
    DistEdit->OnChange = [this](TObject*) { DistEditChange(); };
    DirBar->OnChange = [this](TObject*) { DirBarChange(); };
    DirEdit->OnChange = [this](TObject*) { DirEditChange(); };
    ModeGroup->OnClick = [this](TObject*) { ModeGroupClick(); };

    HideTrackBarSelection(DistBar->GetHandle());
    HideTrackBarSelection(DirBar->GetHandle());
}

void TFxReliefDlg::UpdateControls()
{
    DistBar->SetPosition(m_effect->Distance);
    DistEdit->SetPosition(m_effect->Distance);
    DirBar->SetPosition(m_effect->Direction);
    DirEdit->SetPosition(m_effect->Direction);
    ModeGroup->SetItemIndex(m_effect->Mode);
}

void TFxReliefDlg::DistBarChange()
{
    m_effect->Distance = DistBar->GetPosition();
    DistEdit->SetPosition(m_effect->Distance);
    ParamsChanged();
}

void TFxReliefDlg::DistEditChange()
{
    m_effect->Distance = DistEdit->GetPosition();
    DistBar->SetPosition(m_effect->Distance);
    ParamsChanged();
}

void TFxReliefDlg::DirBarChange()
{
    m_effect->Direction = DirBar->GetPosition();
    DirEdit->SetPosition(m_effect->Direction);
    ParamsChanged();
}

void TFxReliefDlg::DirEditChange()
{
    m_effect->Direction = DirEdit->GetPosition();
    DirBar->SetPosition(m_effect->Direction);
    ParamsChanged();
}

void TFxReliefDlg::ModeGroupClick()
{
    // A group without a checked item leaves the mode as it is.
    if (ModeGroup->GetItemIndex() < 0)
        return;
    m_effect->Mode = ModeGroup->GetItemIndex();
    ParamsChanged();
}
