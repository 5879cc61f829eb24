// The tool-option bar of the main window: one row with the option panel of the current tool, and
// at its right end an Ok and a Cancel button that show while a text edit or a crop waits for
// confirmation. The bar keeps no settings: the controls it shows are the panel's, it only
// re-parents, places, shows and hides them.
//
// Ok and Cancel end the session that showed them, and only that one: the bar remembers it (and so
// its picture), since with another picture active the session on top there may be its default
// session, whose undo history would go.
#pragma once
#include "GString.h"
#include "GcComponentVector.h"
#include "GcContainer.h"
#include "ToolModeId.h"

#include <map>

#include <memory>

class GcButton;
class ModalSession;
class ToolMode;
class ToolParamsDlg;

class ToolParamsTb : public GcContainer
{
  public:
    // The bar's height in the main window.
    static constexpr int kHeight = 33;
    // The first control's left edge.
    static constexpr int kLeft = 8;
    // Between two controls.
    static constexpr int kGap = 4;

    explicit ToolParamsTb(GcComponent* owner = nullptr);
    ToolParamsTb(const ToolParamsTb&) = delete;
    ToolParamsTb& operator=(const ToolParamsTb&) = delete;
    ~ToolParamsTb() override;

    // Width 0 (the main window stretches the bar), kHeight high.
    GPoint GetPreferredSize() override;
    void Paint(GCanvas* canvas) override;
    // Passes the state to the children, then to the current tool's panel object, so that a panel
    // can apply its own rules again.
    void EnabledChanged() override;
    // The current panel's controls from x = 8 on, each centred in the height and 4 pixels apart,
    // then its extra buttons; Ok and Cancel at the right end, shown or not.
    void DoLayout() override;

    // Hides the previous tool's controls and shows the new tool's (none: none; a tool without a
    // panel leaves the row empty). Ok and Cancel stay as they are.
    void SetToolMode(ToolMode* tool);
    ToolMode* GetToolMode() const { return m_toolMode; }
    // The panel shown for a tool that answers none itself: a tool below the panels' layer cannot
    // make its panel, so the program makes it and names it here (not owned; none forgets it).
    void SetToolPanel(ToolModeId id, ToolParamsDlg* panel);
    // The tool's own panel, else the one named for its id; none for none.
    ToolParamsDlg* GetPanelOf(const ToolMode* tool) const;
    // Lays the bar out again and repaints it.
    void Relayout();

    // Shows Ok and Cancel with these tool tips for the session (not owned), which they end.
    void ShowOkCancel(ModalSession* session, const GString& okText, const GString& cancelText);
    // Hides them when they were shown for the session (none: whichever was shown).
    void HideOkCancel(ModalSession* session = nullptr);
    bool IsOkCancelShown() const { return m_okCancelShown; }
    const GString& GetConfirmCaption() const { return m_okText; }
    const GString& GetCancelCaption() const { return m_cancelText; }
    ModalSession* GetOkCancelSession() const { return m_session; }

    // Commit (Ok) or discard (Cancel) the session that showed the buttons, when it is still the
    // top session of its picture; otherwise nothing.
    void OnOk(GcButton* button);
    void OnCancel(GcButton* button);
    // Hides the extra buttons shown for the previous tool.
    void HideExtraButtons();

    GcButton* GetOkButton() const { return m_ok.get(); }
    GcButton* GetCancelButton() const { return m_cancel.get(); }

  private:
    ToolParamsDlg* CurrentPanel() const;
    void EndSession(unsigned char mode);

    ToolMode* m_toolMode = nullptr;
    std::map<ToolModeId, ToolParamsDlg*> m_namedPanels;
    GcComponentVector m_extraButtons;
    std::unique_ptr<GcButton> m_ok;
    std::unique_ptr<GcButton> m_cancel;
    bool m_okCancelShown = false;
    GString m_okText;
    GString m_cancelText;
    ModalSession* m_session = nullptr;
};
