// The tool-parameter bar of the main window: the current tool's option buttons, and two
// confirmation buttons at its right that the crop and text sessions show while they wait. It is a
// row below the main tool bars.
#pragma once
#include "GString.h"
#include "GcPanel.h"

class ToolMode;

class ToolParamsTb : public GcPanel
{
  public:
    // The bar's height in the main window.
    static constexpr int kHeight = 32;

    explicit ToolParamsTb(GcComponent* owner = nullptr);
    ToolParamsTb(const ToolParamsTb&) = delete;
    ToolParamsTb& operator=(const ToolParamsTb&) = delete;
    ~ToolParamsTb() override;

    // As wide as its parent gives, kHeight high.
    GPoint GetPreferredSize() override;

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
