// The rectangle and ellipse selection tools' option panel as the tools read it. The panel itself
// lives above the tools (it is a skinned tool panel); the program makes it for each tool through
// the factory the tool is given, and the tool owns it.
#pragma once

class ToolParamsDlg;

class SelFormPanel
{
  public:
    SelFormPanel() = default;
    SelFormPanel(const SelFormPanel&) = delete;
    SelFormPanel& operator=(const SelFormPanel&) = delete;
    virtual ~SelFormPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // 0 new selection, 1 add, 2 subtract.
    virtual int GetCombineMode() const = 0;
    // 0 "Normal", 1 "Fixed size", 2 "Line(s)", 3 "Column(s)".
    virtual int GetStyle() = 0;
    virtual int GetFixedWidth() const = 0;
    virtual int GetFixedHeight() const = 0;
    // The soft edge, 0..100.
    virtual int GetEdgeBlur() const = 0;
};
