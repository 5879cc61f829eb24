// The option panel of the magic wand: a new selection or an addition to the one there is (the wand
// never subtracts: its subtract button is made by the group but not shown), then the colour model
// and the three tolerances.
#pragma once
#include "MagicWandPanel.h"
#include "MagicWandToolModeDlg.h"
#include "SelToolModeDlg.h"
#include "ToolParamsDlg.h"

class ToolMode;

class SelMagicWandToolModeDlg : public ToolParamsDlg,
                                public SelToolModeDlg,
                                public MagicWandToolModeDlg,
                                public MagicWandPanel
{
  public:
    // The panel of the tool (not owned; may be none).
    explicit SelMagicWandToolModeDlg(ToolMode* tool = nullptr);
    ~SelMagicWandToolModeDlg() override;

    ToolParamsDlg* GetDialog() override { return this; }
    int GetCombineMode() const override { return SelToolModeDlg::GetCombineMode(); }
    using MagicWandToolModeDlg::GetParams;
    MagicWandParams GetParams() const override { return MagicWandToolModeDlg::GetParams(); }

    ToolMode* GetTool() const { return m_tool; }

  private:
    ToolMode* m_tool;
};
