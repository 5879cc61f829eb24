/*
 * Offers a swatch and a list of sample ranges whose index is turned into a size by arithmetic. The
 * tool asks IsRectangleSample or GetSampleSize when it measures and hands the colour back through
 * ShowColor. The order of the list, the Range constants and the formula in GetSampleSize have to
 * change together.
 */
#include "PipetteToolModeDlg.h"

#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcPipette.h"
#include "RStr.h"

namespace
{
// "<rectangle> Average", "1 pixel", then "3x3 pixels Average" up to "11x11 pixels Average".
GString SampleRangeItems()
{
    const GString average = LoadRStrGString(50307);
    GString items = LoadRStrGString(49939) + " " + average + "\r\n";
    items += GString("1 ") + LoadRStrGString(49902) + "\r\n";
    const GString pixels = LoadRStrGString(50284);
    // The sizes must stay odd and rise by two, as GetSampleSize works them out from the index.
    for (const char* square : {"3x3 ", "5x5 ", "7x7 ", "9x9 ", "11x11 "})
        items += GString(square) + pixels + " " + average + "\r\n";
    return items;
}
} // namespace

PipetteToolModeDlg::PipetteToolModeDlg(ToolMode* tool)
    : m_tool(tool), m_swatch(std::make_unique<GcPipette>(nullptr)), m_rangeLabel(NewLabel(50314, true)),
      m_rangeCombo(NewComboBox(0, 150, 21, 0))
{
    m_swatch->SetSize(30, 21);
    m_swatch->SetPreferredSize(GPoint(30, 21));
    m_rangeCombo->SetItemsText(SampleRangeItems());
    m_rangeCombo->SetItemIndex(RangeOnePixel, false);
    Controls().push_back(m_swatch.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_rangeLabel.get());
    Controls().push_back(m_rangeCombo.get());
}

PipetteToolModeDlg::~PipetteToolModeDlg() = default;

bool PipetteToolModeDlg::IsRectangleSample()
{
    return m_rangeCombo->GetItemIndex() == RangeRectangle;
}

int PipetteToolModeDlg::GetSampleSize()
{
    const int index = m_rangeCombo->GetItemIndex();
    // Tested before the range check below, which would otherwise turn index 0 into a single pixel.
    if (index == RangeRectangle)
        return -1;
    // No item chosen (which the panel never leaves) measures the pixel under the pointer.
    if (index < RangeOnePixel || index > RangeLast)
        return 1;
    // Index 1 gives 1, index 3 gives 5 for "5x5", and index 6 gives 11.
    return 2 * index - 1;
}

void PipetteToolModeDlg::SetSampleRange(int index)
{
    if (index < RangeRectangle || index > RangeLast)
        return;
    m_rangeCombo->SetItemIndex(index, false);
}

void PipetteToolModeDlg::ShowColor(const ColorVCL& color)
{
    m_swatch->SetColor(color);
}
