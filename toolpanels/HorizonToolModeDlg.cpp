/*
 * Builds a tool's option panel with two check boxes and reports their states. Both start checked,
 * and the second can be used only while the first is checked, which the change handler sees to.
 */
#include "HorizonToolModeDlg.h"

#include "GFunctor.h"
#include "GcCheckBox.h"
#include "RStr.h"

namespace
{
// "No borders" with the tip "Auto-cut borders"; "Maintain aspect ratio".
constexpr int kNoBordersId = 49632;
constexpr int kNoBordersHintId = 49925;
constexpr int kKeepAspectRatioId = 50011;

GcCheckBox* NewCheckBox(int textId, int hintId, int width, int height)
{
    auto* box = new GcCheckBox(nullptr);
    box->SetBackgroundColor(ToolParamsDlg::BarColor());
    box->SetCaption(LoadRStrGString(textId));
    box->SetSize(width, height);
    box->SetPreferredSize(GPoint(width, height));
    // An id of 0 means a box without a hint.
    if (hintId)
        box->SetHint(LoadRStrGString(hintId));
    box->SetChecked(true);
    return box;
}
} // namespace

HorizonToolModeDlg::HorizonToolModeDlg(ToolMode* tool)
    : m_tool(tool), m_noBorders(NewCheckBox(kNoBordersId, kNoBordersHintId, 100, 20)),
      m_keepAspectRatio(NewCheckBox(kKeepAspectRatioId, 0, 160, 20))
{
    m_noBorders->SetOnChange(
        new GFunctor1_void<HorizonToolModeDlg, GcCheckBox*>(this, &HorizonToolModeDlg::OnNoBordersChanged));
    // The list receives plain pointers; the panel's own members keep ownership of the boxes.
    Controls().push_back(m_noBorders.get());
    Controls().push_back(m_keepAspectRatio.get());
}

HorizonToolModeDlg::~HorizonToolModeDlg() = default;

bool HorizonToolModeDlg::IsNoBorders() const
{
    return m_noBorders->IsChecked();
}

bool HorizonToolModeDlg::IsKeepAspectRatio() const
{
    // Reads the check mark alone, so a disabled box can still report true.
    return m_keepAspectRatio->IsChecked();
}

void HorizonToolModeDlg::OnNoBordersChanged(GcCheckBox*)
{
    m_keepAspectRatio->SetEnabled(m_noBorders->IsChecked());
}
