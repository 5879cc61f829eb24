// The option panel of the freehand and the edge-following lasso: only how the new selection
// combines with the one there is.
#pragma once
#include "SelLassoPanel.h"
#include "SelToolModeDlg.h"
#include "ToolParamsDlg.h"

class ToolMode;

class SelLassoToolModeDlg : public ToolParamsDlg, public SelToolModeDlg, public SelLassoPanel
{
  public:
    // The panel of the tool (not owned; may be none).
    explicit SelLassoToolModeDlg(ToolMode* tool = nullptr);
    ~SelLassoToolModeDlg() override;

    ToolParamsDlg* GetDialog() override { return this; }
    int GetCombineMode() const override { return SelToolModeDlg::GetCombineMode(); }

    ToolMode* GetTool() const { return m_tool; }

  private:
    ToolMode* m_tool;
};
