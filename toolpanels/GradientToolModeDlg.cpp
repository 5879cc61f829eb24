/*
 * Lays out the controls for a gradient fill and turns their settings into a GradientFill. The
 * getters and setters work directly on the controls, which hold the only copy of the settings.
 * GetFill collects everything through the getters and adds a colour lookup for the current
 * gradient.
 */
#include "GradientToolModeDlg.h"

#include "GcCheckBox.h"
#include "GcComboBox.h"
#include "GcGradientPicker.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "Gradients.h"
#include "RStr.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The room of a check box's square and the gap after it.
constexpr int kCheckBoxMark = 20;

// A check box on the bar's colour with the text of the string id, then ":" when asked; at least
// the width given, and wide enough for its box and its text (the bar's bold label of that text
// measures it generously), which a translation may make longer.
GcCheckBox* NewCheckBox(int textId, bool colon, int width, int height)
{
    auto* box = new GcCheckBox(nullptr);
    GString text = LoadRStrGString(textId);
    if (colon)
        text += ":";
    box->SetCaption(text);
    // This label exists only to be measured and is deleted on return.
    const std::unique_ptr<GcLabel> measure(ToolParamsDlg::NewLabel(textId, colon));
    // For a requested width of 130, a text 125 wide makes the box 145, while one 90 wide leaves it
    // at 130.
    width = std::max(width, measure->GetWidth() + kCheckBoxMark);
    box->SetBackgroundColor(ToolParamsDlg::BarColor());
    box->SetSize(width, height);
    box->SetPreferredSize(GPoint(width, height));
    return box;
}

int Rounded(const GcNumEdit& edit)
{
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3, where a plain cast
    // would give 2.
    return static_cast<int>(std::lround(edit.GetValue()));
}
} // namespace

GradientToolModeDlg::GradientToolModeDlg(ToolMode* tool)
    : m_tool(tool), m_picker(std::make_unique<GcGradientPicker>(nullptr)),
      m_fillModeLabel(NewLabel(49521, false)), m_fillModeCombo(NewComboBox(49685, 100, 21, 0)),
      m_repetitionsLabel(NewLabel(50189, false)), m_repetitionsEdit(NewNumEdit(30, 23, 0, 100, 0, 0)),
      m_maxColorsCheck(NewCheckBox(49474, true, 130, 20)),
      m_maxColorsEdit(NewNumEdit(36, 23, 1, 1000, 255, 0)), m_repeatCheck(NewCheckBox(50188, false, 110, 20))
{
    m_picker->SetSize(100, 17);
    m_picker->SetPreferredSize(GPoint(100, 17));
    m_fillModeCombo->SetItemIndex(FillLinear, false);

    Controls().push_back(m_picker.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_fillModeLabel.get());
    Controls().push_back(m_fillModeCombo.get());
    Controls().push_back(m_repetitionsLabel.get());
    Controls().push_back(m_repetitionsEdit.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_maxColorsCheck.get());
    Controls().push_back(m_maxColorsEdit.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_repeatCheck.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_mixOpCombo.get());
    Controls().push_back(m_transpEdit.get());
}

GradientToolModeDlg::~GradientToolModeDlg() = default;

int GradientToolModeDlg::GetFillMode() const
{
    const int mode = m_fillModeCombo->GetItemIndex();
    // An index outside FillLinear to FillRectangle, such as -1 for no selection, reads as
    // FillLinear.
    return mode >= FillLinear && mode <= FillRectangle ? mode : FillLinear;
}

void GradientToolModeDlg::SetFillMode(int mode)
{
    // The mode is passed on unchecked; GetFillMode does the correcting when it is read back.
    m_fillModeCombo->SetItemIndex(mode, false);
}

int GradientToolModeDlg::GetRepetitions() const
{
    return Rounded(*m_repetitionsEdit);
}

void GradientToolModeDlg::SetRepetitions(int repetitions)
{
    m_repetitionsEdit->SetValue(repetitions);
}

bool GradientToolModeDlg::IsMaxColors() const
{
    return m_maxColorsCheck->IsChecked();
}

int GradientToolModeDlg::GetMaxColors() const
{
    // Returns the count even while the check box is off, so callers must ask IsMaxColors as well.
    return Rounded(*m_maxColorsEdit);
}

void GradientToolModeDlg::SetMaxColors(bool on, int count)
{
    // The count is set even when the limit is switched off, so the field shows it either way.
    m_maxColorsCheck->SetChecked(on);
    m_maxColorsEdit->SetValue(count);
}

bool GradientToolModeDlg::IsRepeat() const
{
    return m_repeatCheck->IsChecked();
}

void GradientToolModeDlg::SetRepeat(bool repeat)
{
    m_repeatCheck->SetChecked(repeat);
}

// The plain settings are a snapshot, but colorAt keeps a pointer to the gradient: the gradient
// must outlive every use of the fill, and later changes to it affect the colours.
GradientFill GradientToolModeDlg::GetFill() const
{
    GradientFill fill;
    fill.fillMode = GetFillMode();
    fill.repetitions = GetRepetitions();
    fill.maxColorsOn = IsMaxColors();
    fill.maxColors = GetMaxColors();
    fill.repeat = IsRepeat();
    // Without a current gradient colorAt stays as GradientFill initialises it.
    if (const Gradient* gradient = Gradients::GetCurrentGradient())
        fill.colorAt = [gradient](uint32_t last, uint32_t value)
        { return Gradients::GetColorAt(gradient, 0, last, value); };
    return fill;
}
