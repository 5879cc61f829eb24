// The option panel of the pipette and the white-balance tool: a swatch with the colour last
// measured, and the sample range: the average of a dragged rectangle, one pixel, or the average of
// a square of 3 to 11 pixels around the pointer. The tools read the range when they measure.
#pragma once
#include "PipettePanel.h"
#include "ToolParamsDlg.h"

#include <memory>

class GcPipette;
class ToolMode;

class PipetteToolModeDlg : public ToolParamsDlg, public PipettePanel
{
  public:
    // The items of the sample range.
    enum : int
    {
        RangeRectangle = 0,
        RangeOnePixel = 1,
        RangeLast = 6
    };

    // The panel of the tool (not owned; may be none).
    explicit PipetteToolModeDlg(ToolMode* tool = nullptr);
    ~PipetteToolModeDlg() override;

    ToolParamsDlg* GetDialog() override { return this; }
    // True on item 0.
    bool IsRectangleSample() override;
    // 2 x index - 1 for the squares; -1 for the rectangle.
    int GetSampleSize() override;
    // Selects the item (nothing for an index outside the list).
    void SetSampleRange(int index) override;
    void ShowColor(const ColorVCL& color) override;

    ToolMode* GetTool() const { return m_tool; }
    GcPipette* GetSwatch() const { return m_swatch.get(); }
    GcComboBox* GetRangeCombo() const { return m_rangeCombo.get(); }

  private:
    ToolMode* m_tool;
    std::unique_ptr<GcPipette> m_swatch;
    std::unique_ptr<GcLabel> m_rangeLabel;
    std::unique_ptr<GcComboBox> m_rangeCombo;
};
