// The lasso tools' option panel as the tools read it: how the closed outline combines with the
// selection. The panel lives above the tools; the program makes it for each tool through the
// factory the tool is given, and the tool owns it.
#pragma once

class ToolParamsDlg;

class SelLassoPanel
{
  public:
    SelLassoPanel() = default;
    SelLassoPanel(const SelLassoPanel&) = delete;
    SelLassoPanel& operator=(const SelLassoPanel&) = delete;
    virtual ~SelLassoPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // 0 new selection, 1 add, 2 subtract.
    virtual int GetCombineMode() const = 0;
};
