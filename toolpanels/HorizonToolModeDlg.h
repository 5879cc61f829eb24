// The horizon tool's option panel: "No borders" (cut the turned picture to the part without empty
// corners) and "Maintain aspect ratio" (the cut keeps the picture's proportions), both ticked at
// first. The second only means something with the first, so it is disabled while the first is
// off, keeping its tick for when it comes back.
#pragma once
#include "HorizonPanel.h"
#include "ToolParamsDlg.h"

#include <memory>

class GcCheckBox;
class ToolMode;

class HorizonToolModeDlg : public ToolParamsDlg, public HorizonPanel
{
  public:
    // The panel of the tool (not owned; may be none).
    explicit HorizonToolModeDlg(ToolMode* tool = nullptr);
    ~HorizonToolModeDlg() override;

    ToolParamsDlg* GetDialog() override { return this; }
    bool IsNoBorders() const override;
    bool IsKeepAspectRatio() const override;
    // The no-borders box's change handler: the aspect-ratio box is enabled exactly while it is
    // ticked.
    void OnNoBordersChanged(GcCheckBox* box);

    ToolMode* GetTool() const { return m_tool; }
    GcCheckBox* GetNoBordersBox() const { return m_noBorders.get(); }
    GcCheckBox* GetKeepAspectRatioBox() const { return m_keepAspectRatio.get(); }

  private:
    ToolMode* m_tool;
    std::unique_ptr<GcCheckBox> m_noBorders;
    std::unique_ptr<GcCheckBox> m_keepAspectRatio;
};
