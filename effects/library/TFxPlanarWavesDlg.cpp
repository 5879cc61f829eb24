#include "TFxPlanarWavesDlg.h"

#include "ComCtrls.h"
#include "FxPlanarWaves.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

namespace
{
const int kCaptionId = 49415;
const int kHorizontalId = 49591;
const int kVerticalId = 50153;
const int kFrequencyId = 50466;
const int kAmplitudeId = 49224;
const int kPhaseId = 49889;
const int kBorderPixelsId = 49930;
const int kBorderItemsId = 49999;
const int kHighQualityId = 49578;

TGroupBox* MakeGroup(TFxPlanarWavesDlg* panel, int top, int height, int stringId)
{
    TGroupBox* group = new TGroupBox(panel);
    group->SetParent(panel);
    group->SetBounds(4, top, 201, height);
    group->SetCaption(LoadRStr(stringId));
    return group;
}

TLabel* MakeLabel(TFxPlanarWavesDlg* panel, TGroupBox* group, int top, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(group);
    label->SetLeft(8);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

TTrackBar* MakeBar(TFxPlanarWavesDlg* panel, TGroupBox* group, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(group);
    bar->SetBounds(64, top, 105, 25);
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetPageSize(5);
    bar->SetFrequency(10);
    return bar;
}

TIntEdit* MakeEdit(TFxPlanarWavesDlg* panel, TGroupBox* group, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(group);
    edit->SetBounds(169, top, 25, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(100);
    edit->SetMin(0);
    return edit;
}
} // namespace

TFxPlanarWavesDlg::TFxPlanarWavesDlg(FxPlanarWaves* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 208, 289);
    SetCaption(LoadRStr(kCaptionId));

    GroupBox1 = MakeGroup(this, 2, 115, kHorizontalId);
    HorzBar = MakeBar(this, GroupBox1, 16);
    HorzEdit = MakeEdit(this, GroupBox1, 16, 1);
    Horizontal = MakeLabel(this, GroupBox1, 20, LoadRStr(kFrequencyId) + ":");
    HorzABar = MakeBar(this, GroupBox1, 48);
    HorzAEdit = MakeEdit(this, GroupBox1, 48, 3);
    Label2 = MakeLabel(this, GroupBox1, 52, LoadRStr(kAmplitudeId) + ":");
    HorzOffsetBar = MakeBar(this, GroupBox1, 80);
    HorzOffsetEdit = MakeEdit(this, GroupBox1, 80, 5);
    Label5 = MakeLabel(this, GroupBox1, 84, LoadRStr(kPhaseId) + ":");

    GroupBox2 = MakeGroup(this, 120, 113, kVerticalId);
    VertBar = MakeBar(this, GroupBox2, 16);
    VertEdit = MakeEdit(this, GroupBox2, 16, 1);
    Label1 = MakeLabel(this, GroupBox2, 20, LoadRStr(kFrequencyId));
    VertABar = MakeBar(this, GroupBox2, 48);
    VertAEdit = MakeEdit(this, GroupBox2, 48, 3);
    Label3 = MakeLabel(this, GroupBox2, 52, LoadRStr(kAmplitudeId) + ":");
    VertOffsetBar = MakeBar(this, GroupBox2, 80);
    VertOffsetEdit = MakeEdit(this, GroupBox2, 80, 5);
    Offset = MakeLabel(this, GroupBox2, 84, LoadRStr(kPhaseId) + ":");

    Label4 = new TLabel(this);
    Label4->SetParent(this);
    Label4->SetAutoSize(false);
    Label4->SetAlignment(taRightJustify);
    // Right edge at 104 as designed, wide enough for the caption in this font.
    Label4->SetBounds(8, 244, 96, 13);
    Label4->SetCaption(LoadRStr(kBorderPixelsId) + ":");
    BorderPixels = new TComboBox(this);
    BorderPixels->SetParent(this);
    BorderPixels->SetStyle(csDropDownList);
    BorderPixels->SetBounds(108, 240, 93, 21);
    // The string table keeps a list's items on one line, apart by "\n".
    BorderPixels->GetItems()->SetText(LoadRStrGString(kBorderItemsId).Replace("\\n", "\n").GetData());
    HQBox = new TCheckBox(this);
    HQBox->SetParent(this);
    HQBox->SetBounds(12, 268, 150, 17);
    HQBox->SetCaption(LoadRStr(kHighQualityId));
    HQBox->SetChecked(true);

    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    HorzABar->OnChange = [this](TObject*) { HorzABarChange(); };
    HorzOffsetBar->OnChange = [this](TObject*) { HorzOffsetBarChange(); };
    VertBar->OnChange = [this](TObject*) { VertBarChange(); };
    VertABar->OnChange = [this](TObject*) { VertABarChange(); };
    VertOffsetBar->OnChange = [this](TObject*) { VertOffsetBarChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };
    HorzAEdit->OnChange = [this](TObject*) { HorzAEditChange(); };
    HorzOffsetEdit->OnChange = [this](TObject*) { HorzOffsetEditChange(); };
    VertEdit->OnChange = [this](TObject*) { VertEditChange(); };
    VertAEdit->OnChange = [this](TObject*) { VertAEditChange(); };
    VertOffsetEdit->OnChange = [this](TObject*) { VertOffsetEditChange(); };
    BorderPixels->OnChange = [this](TObject*) { BorderPixelsChange(); };
    HQBox->OnClick = [this](TObject*) { HQBoxClick(); };

    for (TTrackBar* bar : {HorzBar, HorzABar, HorzOffsetBar, VertBar, VertABar, VertOffsetBar})
        HideTrackBarSelection(bar->GetHandle());
}

void TFxPlanarWavesDlg::UpdateControls()
{
    HorzEdit->SetPosition(m_effect->HWL);
    HorzBar->SetPosition(m_effect->HWL);
    VertEdit->SetPosition(m_effect->VWL);
    VertBar->SetPosition(m_effect->VWL);
    HorzAEdit->SetPosition(m_effect->HA);
    HorzABar->SetPosition(m_effect->HA);
    VertAEdit->SetPosition(m_effect->VA);
    VertABar->SetPosition(m_effect->VA);
    HorzOffsetEdit->SetPosition(m_effect->HOffset);
    HorzOffsetBar->SetPosition(m_effect->HOffset);
    VertOffsetEdit->SetPosition(m_effect->VOffset);
    VertOffsetBar->SetPosition(m_effect->VOffset);
    BorderPixels->SetItemIndex(m_effect->Border);
    HQBox->SetChecked(m_effect->HQ);
}

void TFxPlanarWavesDlg::BarChanged(TTrackBar* bar, TIntEdit* edit, int& value)
{
    value = bar->GetPosition();
    edit->SetPosition(value);
    ParamsChanged();
}

void TFxPlanarWavesDlg::EditChanged(TIntEdit* edit, TTrackBar* bar, int& value)
{
    if (!edit->GetModified())
        return;
    value = edit->GetPosition();
    bar->SetPosition(value);
    ParamsChanged();
}

void TFxPlanarWavesDlg::HorzBarChange()
{
    BarChanged(HorzBar, HorzEdit, m_effect->HWL);
}

void TFxPlanarWavesDlg::HorzABarChange()
{
    BarChanged(HorzABar, HorzAEdit, m_effect->HA);
}

void TFxPlanarWavesDlg::HorzOffsetBarChange()
{
    BarChanged(HorzOffsetBar, HorzOffsetEdit, m_effect->HOffset);
}

void TFxPlanarWavesDlg::VertBarChange()
{
    BarChanged(VertBar, VertEdit, m_effect->VWL);
}

void TFxPlanarWavesDlg::VertABarChange()
{
    BarChanged(VertABar, VertAEdit, m_effect->VA);
}

void TFxPlanarWavesDlg::VertOffsetBarChange()
{
    BarChanged(VertOffsetBar, VertOffsetEdit, m_effect->VOffset);
}

void TFxPlanarWavesDlg::HorzEditChange()
{
    EditChanged(HorzEdit, HorzBar, m_effect->HWL);
}

void TFxPlanarWavesDlg::HorzAEditChange()
{
    EditChanged(HorzAEdit, HorzABar, m_effect->HA);
}

void TFxPlanarWavesDlg::HorzOffsetEditChange()
{
    EditChanged(HorzOffsetEdit, HorzOffsetBar, m_effect->HOffset);
}

void TFxPlanarWavesDlg::VertEditChange()
{
    EditChanged(VertEdit, VertBar, m_effect->VWL);
}

void TFxPlanarWavesDlg::VertAEditChange()
{
    EditChanged(VertAEdit, VertABar, m_effect->VA);
}

void TFxPlanarWavesDlg::VertOffsetEditChange()
{
    EditChanged(VertOffsetEdit, VertOffsetBar, m_effect->VOffset);
}

void TFxPlanarWavesDlg::BorderPixelsChange()
{
    m_effect->Border = BorderPixels->GetItemIndex();
    ParamsChanged();
}

void TFxPlanarWavesDlg::HQBoxClick()
{
    m_effect->HQ = HQBox->GetChecked();
    ParamsChanged();
}
