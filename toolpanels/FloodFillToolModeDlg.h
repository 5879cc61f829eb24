// The flood-fill tool's option panel: the colour model with its three tolerances, then the mix
// group. It starts on the HSB model with 33, 33, 33 and keeps 10, 10, 10 for RGB, like the magic
// wand's panel, but its settings are its own.
#pragma once
#include "FloodFillPanel.h"
#include "MagicWandToolModeDlg.h"
#include "PaintFxModeDlg.h"
#include "ToolParamsDlg.h"

class GcComboBox;
class GcNumEdit;
class ToolMode;

class FloodFillToolModeDlg : public ToolParamsDlg,
                             public PaintFxModeDlg,
                             public MagicWandToolModeDlg,
                             public FloodFillPanel
{
  public:
    // The panel of the tool (not owned; may be none).
    explicit FloodFillToolModeDlg(ToolMode* tool = nullptr);
    ~FloodFillToolModeDlg() override;

    // ---- FloodFillPanel
    ToolParamsDlg* GetDialog() override { return this; }
    using MagicWandToolModeDlg::GetParams;
    MagicWandParams GetParams() const override { return MagicWandToolModeDlg::GetParams(); }
    int GetMixOp() const override { return PaintFxModeDlg::GetMixOp(); }
    int GetMixTransp() const override { return PaintFxModeDlg::GetMixTransp(); }

    ToolMode* GetTool() const { return m_tool; }
    GcComboBox* GetColorModelCombo() const { return m_colorModelCombo.get(); }
    GcNumEdit* GetToleranceEdit(int i) const { return m_edits[i].get(); }
    GcComboBox* GetMixOpCombo() const { return m_mixOpCombo.get(); }
    GcNumEdit* GetMixTranspEdit() const { return m_transpEdit.get(); }

  private:
    ToolMode* m_tool;
};
