// The tool-parameter bar of the main window: the current tool's option buttons, and two
// confirmation buttons at its right that the crop and text sessions show while they wait.
#pragma once
#include "GString.h"

class ToolMode;

class ToolParamsTb
{
  public:
    ToolParamsTb() = default;
    ToolParamsTb(const ToolParamsTb&) = delete;
    ToolParamsTb& operator=(const ToolParamsTb&) = delete;
    virtual ~ToolParamsTb();

    // Shows the option buttons of the tool (not owned; none shows none).
    void SetToolMode(ToolMode* mode) { m_toolMode = mode; }
    ToolMode* GetToolMode() const { return m_toolMode; }

    // Shows the two confirmation buttons with these captions.
    void ShowOkCancel(const GString& confirmCaption, const GString& cancelCaption);
    void HideOkCancel();
    bool IsOkCancelShown() const { return m_okCancelShown; }
    const GString& GetConfirmCaption() const { return m_confirmCaption; }
    const GString& GetCancelCaption() const { return m_cancelCaption; }

  private:
    ToolMode* m_toolMode = nullptr;
    bool m_okCancelShown = false;
    GString m_confirmCaption;
    GString m_cancelCaption;
};
