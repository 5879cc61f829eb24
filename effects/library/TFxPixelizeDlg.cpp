#include "TFxPixelizeDlg.h"

#include "FxPixelize.h"
#include "RStr.h"
#include "TIntEdit.h"
#include "TLabel.h"

namespace
{
const int kColumnWidthId = 50030;
const int kLineHeightId = 50209;

// A right-aligned caption whose right edge stays where the layout puts it.
TLabel* MakeLabel(TFxPixelizeDlg* panel, int right, int top, int stringId)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    label->SetAutoSize(false);
    label->SetAlignment(taRightJustify);
    label->SetBounds(right - 100, top, 100, 13);
    label->SetCaption(LoadRStr(stringId) + ":");
    return label;
}

TIntEdit* MakeEdit(TFxPixelizeDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(112, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(200);
    edit->SetMin(1);
    return edit;
}
} // namespace

TFxPixelizeDlg::TFxPixelizeDlg(FxPixelize* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 64);
    SetCaption(effect->GetDisplayName().GetData());

    // The designed labels end just left of the edits (at 106).
    ColumnLabel = MakeLabel(this, 106, 12, kColumnWidthId);
    xEdit = MakeEdit(this, 8, 0);
    RowLabel = MakeLabel(this, 106, 36, kLineHeightId);
    yEdit = MakeEdit(this, 32, 1);

    xEdit->OnChange = [this](TObject*) { xEditChange(); };
    yEdit->OnChange = [this](TObject*) { yEditChange(); };
}

void TFxPixelizeDlg::UpdateControls()
{
    xEdit->SetPosition(m_effect->X);
    yEdit->SetPosition(m_effect->Y);
}

void TFxPixelizeDlg::xEditChange()
{
    m_effect->X = xEdit->GetPosition();
    ParamsChanged();
}

void TFxPixelizeDlg::yEditChange()
{
    m_effect->Y = yEdit->GetPosition();
    ParamsChanged();
}
