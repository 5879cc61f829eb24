/*
 * Lets one set of controls serve two shapes, with a ShapeSettings kept for each. LoadSettings
 * stores the controls under the shape shown so far and then fills them for the requested one.
 * Whenever the style may have changed, UpdateSizeFields decides which size fields are enabled, and
 * EnabledChanged applies that rule again after enabling the panel. The getters read the controls,
 * so m_settings can lag behind what is shown.
 */
#include "SelFormToolModeDlg.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "RStr.h"

#include <cmath>

namespace
{
// The style lists: four styles for the rectangle, two for the ellipse.
constexpr int kRectangleStyles = 50257;
constexpr int kEllipseStyles = 49811;
// The upper limit of both size fields; the lower one is 1, so a fixed size is never empty.
constexpr int kMaxSize = 30000;

int Rounded(const GcNumEdit& edit)
{
    return static_cast<int>(std::lround(edit.GetValue()));
}
} // namespace

SelFormToolModeDlg::SelFormToolModeDlg(int shape, ToolMode* tool)
    : m_tool(tool), m_shape(shape == ShapeEllipse ? ShapeEllipse : ShapeRectangle), m_shownShape(m_shape),
      m_styleLabel(NewLabel(50057, true)), m_styleCombo(NewComboBox(0, 89, 21, 0)),
      m_widthLabel(NewLabel(49341, true)), m_widthEdit(NewNumEdit(30, 23, 1, kMaxSize, 80, 0)),
      m_heightLabel(NewLabel(49579, true)), m_heightEdit(NewNumEdit(30, 23, 1, kMaxSize, 80, 0)),
      m_edgeBlurLabel(NewLabel(49931, false)), m_edgeBlurEdit(NewNumEdit(30, 23, 0, 100, 0, 0))
{
    m_styleCombo->SetOnChange(
        new GFunctor1_void<SelFormToolModeDlg, GcComboBox*>(this, &SelFormToolModeDlg::OnStyleChanged));
    Controls().push_back(SelNew.get());
    Controls().push_back(SelAdd.get());
    Controls().push_back(SelSub.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_styleLabel.get());
    Controls().push_back(m_styleCombo.get());
    Controls().push_back(m_widthLabel.get());
    Controls().push_back(m_widthEdit.get());
    Controls().push_back(m_heightLabel.get());
    Controls().push_back(m_heightEdit.get());
    Controls().push_back(m_edgeBlurLabel.get());
    Controls().push_back(m_edgeBlurEdit.get());
    // Makes the LoadSettings call below skip its saving step, as the controls do not hold a
    // shape's settings yet.
    m_firstLoad = true;
    LoadSettings(m_shape);
}

SelFormToolModeDlg::~SelFormToolModeDlg() = default;

int SelFormToolModeDlg::GetStyle()
{
    const int style = m_styleCombo->GetItemIndex();
    // With no item chosen the index lies outside the styles, and the tool is told to drag freely.
    return style >= StyleNormal && style <= StyleColumns ? style : StyleNormal;
}

int SelFormToolModeDlg::GetFixedWidth() const
{
    return Rounded(*m_widthEdit);
}

int SelFormToolModeDlg::GetFixedHeight() const
{
    return Rounded(*m_heightEdit);
}

int SelFormToolModeDlg::GetEdgeBlur() const
{
    return Rounded(*m_edgeBlurEdit);
}

// Reads the combo itself and not GetStyle, so that an index outside the styles leaves the fields
// as they are. Whole rows need just a height and whole columns just a width.
void SelFormToolModeDlg::UpdateSizeFields()
{
    bool width = false, height = false;
    switch (m_styleCombo->GetItemIndex())
    {
    case StyleNormal:
        break;
    case StyleFixedSize:
        width = height = true;
        break;
    case StyleLines:
        height = true;
        break;
    case StyleColumns:
        width = true;
        break;
    default:
        return;
    }
    m_widthLabel->SetEnabled(width);
    m_widthEdit->SetEnabled(width);
    m_heightLabel->SetEnabled(height);
    m_heightEdit->SetEnabled(height);
    RequestRelayout();
}

void SelFormToolModeDlg::EnabledChanged()
{
    // The bar has taken the controls over as its children, so the panel reaches them through its
    // list rather than through its own children.
    GcContainer::EnabledChanged();
    const bool enabled = IsEnabled();
    for (GcComponent* control : GetControls())
        control->SetEnabled(enabled);
    // Has to follow the loop, which enables both size fields whatever the style. It is skipped for
    // a disabled panel, where it could enable a size field again.
    if (enabled)
        UpdateSizeFields();
}

// With a width of 200 set for the rectangle, loading the ellipse stores 200 in m_settings[0] and
// shows the ellipse's own width, at first 80; loading the rectangle again brings 200 back.
void SelFormToolModeDlg::LoadSettings(int shape)
{
    shape = shape == ShapeEllipse ? ShapeEllipse : ShapeRectangle;
    if (m_firstLoad)
        m_firstLoad = false;
    else
    {
        // Kept for the shape the controls show, so that showing the other shape and coming back
        // finds each shape's own values.
        ShapeSettings& kept = m_settings[m_shownShape];
        kept.combineMode = static_cast<unsigned char>(GetCombineMode());
        kept.style = m_styleCombo->GetItemIndex();
        kept.width = GetFixedWidth();
        kept.height = GetFixedHeight();
        kept.edgeBlur = GetEdgeBlur();
    }
    // Changed only after the saving above, which uses the old value as its index. m_shape stays as
    // constructed.
    m_shownShape = shape;
    const ShapeSettings& shown = m_settings[shape];
    SetCombineMode(shown.combineMode);
    // The text separates its items with a backslash and an n, which become CR LF here. The items
    // differ per shape, so they are set before the index that refers to them.
    m_styleCombo->SetItemsText(
        LoadRStrGString(shape == ShapeEllipse ? kEllipseStyles : kRectangleStyles).Replace("\\n", "\r\n"));
    m_styleCombo->SetItemIndex(shown.style, false);
    m_widthEdit->SetValue(shown.width);
    m_heightEdit->SetValue(shown.height);
    m_edgeBlurEdit->SetValue(shown.edgeBlur);
    UpdateSizeFields();
}

void SelFormToolModeDlg::OnStyleChanged(GcComboBox*)
{
    UpdateSizeFields();
}
