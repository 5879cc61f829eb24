// The gradient tool's option panel: the gradient (its picker shows the program's current gradient
// and lets the user choose another), the fill shape, repetitions, the colour limit, the repeat
// (mirror) option and the mix group. A new panel reads fill mode 0, repetitions 0, colour limit
// off with a count of 255, repeat off, mix operation 0 and strength 100.
//
// The panel has no change handlers: the tool reads it when a drag ends.
#pragma once
#include "GradientFill.h"
#include "GradientPanel.h"
#include "PaintFxModeDlg.h"
#include "ToolParamsDlg.h"

#include <memory>

class GcCheckBox;
class GcComboBox;
class GcGradientPicker;
class GcLabel;
class GcNumEdit;
class ToolMode;

class GradientToolModeDlg : public ToolParamsDlg, public PaintFxModeDlg, public GradientPanel
{
  public:
    // Fill shapes, as the filling mode list's indexes.
    enum
    {
        FillLinear = 0,
        FillCircular = 1,
        FillConical = 2,
        FillSquare = 3,
        FillRectangle = 4
    };

    // The panel of the tool (not owned; may be none).
    explicit GradientToolModeDlg(ToolMode* tool = nullptr);
    ~GradientToolModeDlg() override;

    // 0 linear, 1 circular, 2 conical, 3 square, 4 rectangle; any other index gives 0.
    int GetFillMode() const;
    void SetFillMode(int mode);
    // The repetitions field rounded, 0..100.
    int GetRepetitions() const;
    void SetRepetitions(int repetitions);
    // The gradient is sampled into GetMaxColors colours (1..1000) when the limit is on.
    bool IsMaxColors() const;
    int GetMaxColors() const;
    void SetMaxColors(bool on, int count);
    // Positions before the start are mirrored rather than held at the ends.
    bool IsRepeat() const;
    void SetRepeat(bool repeat);

    // ---- GradientPanel
    ToolParamsDlg* GetDialog() override { return this; }
    // The settings with the program-wide current gradient, as a layer's gradient fill takes them.
    GradientFill GetFill() const override;
    int GetMixOp() const override { return PaintFxModeDlg::GetMixOp(); }
    int GetMixTransp() const override { return PaintFxModeDlg::GetMixTransp(); }

    ToolMode* GetTool() const { return m_tool; }
    GcGradientPicker* GetPicker() const { return m_picker.get(); }
    GcComboBox* GetFillModeCombo() const { return m_fillModeCombo.get(); }
    GcNumEdit* GetRepetitionsEdit() const { return m_repetitionsEdit.get(); }
    GcCheckBox* GetMaxColorsCheck() const { return m_maxColorsCheck.get(); }
    GcNumEdit* GetMaxColorsEdit() const { return m_maxColorsEdit.get(); }
    GcCheckBox* GetRepeatCheck() const { return m_repeatCheck.get(); }
    GcComboBox* GetMixOpCombo() const { return m_mixOpCombo.get(); }
    GcNumEdit* GetMixTranspEdit() const { return m_transpEdit.get(); }

  private:
    ToolMode* m_tool;
    std::unique_ptr<GcGradientPicker> m_picker;
    std::unique_ptr<GcLabel> m_fillModeLabel;
    std::unique_ptr<GcComboBox> m_fillModeCombo;
    std::unique_ptr<GcLabel> m_repetitionsLabel;
    std::unique_ptr<GcNumEdit> m_repetitionsEdit;
    std::unique_ptr<GcCheckBox> m_maxColorsCheck;
    std::unique_ptr<GcNumEdit> m_maxColorsEdit;
    std::unique_ptr<GcCheckBox> m_repeatCheck;
};
