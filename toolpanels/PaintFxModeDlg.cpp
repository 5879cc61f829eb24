/*
 * Builds the mix-operation list and the strength field and reads them back on request, keeping no
 * copy of either value.
 */
#include "PaintFxModeDlg.h"

#include "GcComboBox.h"
#include "GcNumEdit.h"
#include "ToolParamsDlg.h"

#include <cmath>

PaintFxModeDlg::PaintFxModeDlg()
    : m_mixOpCombo(ToolParamsDlg::NewComboBox(49810, 110, 21, 49719)),
      m_transpEdit(ToolParamsDlg::NewNumEdit(37, 23, 0, 100, 100, 50091))
{
    m_mixOpCombo->SetDropDownCount(19);
    m_mixOpCombo->SetItemHeight(13);
    m_mixOpCombo->SetItemIndex(0, false);
}

PaintFxModeDlg::~PaintFxModeDlg() = default;

int PaintFxModeDlg::GetMixOp() const
{
    return m_mixOpCombo->GetItemIndex();
}

int PaintFxModeDlg::GetMixTransp() const
{
    // A half rounds away from zero, so 29.5 counts as 30.
    return static_cast<int>(std::lround(m_transpEdit->GetValue()));
}
