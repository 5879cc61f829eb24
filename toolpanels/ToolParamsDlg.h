// The base of every tool's option panel. A panel makes its controls once, in its constructor, and
// lists them in display order; the tool-option bar re-parents, places and shows that list while the
// panel's tool is current. The panel itself is a container that is never shown. The controls stay
// the panel's: each concrete panel keeps them in members of its own and deletes them; the lists
// own nothing.
#pragma once
#include "GColor.h"
#include "GString.h"
#include "GcComponentVector.h"
#include "GcContainer.h"

#include <functional>

class GcButton;
class GcComboBox;
class GcImage;
class GcLabel;
class GcNumEdit;

class ToolParamsDlg : public GcContainer
{
  public:
    // The size of a button that no skin gives a picture (the skin's buttons are this size).
    static constexpr int kPlainButtonSize = 24;

    // Every panel passes no owner.
    explicit ToolParamsDlg(GcComponent* owner = nullptr);
    ~ToolParamsDlg() override;

    // The controls to show, left to right; read by the bar.
    const GcComponentVector& GetControls() const { return m_controls; }
    // Buttons the bar appends after the controls; every panel leaves it empty.
    const GcComponentVector& GetExtraButtons() const { return m_extraButtons; }
    // Enables or disables every listed control (dividers and labels too); unlisted components are
    // left alone.
    void EnableControls(bool enable);
    // Asks the main window to lay the bar out again and repaint it; nothing before the main window
    // has installed its handler.
    static void RequestRelayout();
    static void SetRelayoutHandler(std::function<void()> handler);
    // A divider owned by the panel: the "HorzDivider" snippet of the tools' bar skin.
    GcImage* CreateDivider();

    // Controls made as every panel makes them, without owner or parent. A label on the bar's
    // colour, sized to its text (string id, then ":" when asked); a button with the phases of
    // its name in the tool panels' skin and a tool tip (string id, 0 none); a drop-down list
    // of the lines of a string; a numeric edit with its range, value and tool tip.
    static GcLabel* NewLabel(int textId, bool colon);
    static GcButton* NewButton(const char* name, int hintId);
    static GcComboBox* NewComboBox(int itemsId, int width, int height, int hintId);
    static GcNumEdit* NewNumEdit(int width, int height, int minimum, int maximum, int value, int hintId);
    // The background of the bar, on which labels are drawn.
    static GColor BarColor();

  protected:
    // The control list is the panel's to fill.
    GcComponentVector& Controls() { return m_controls; }

  private:
    GcComponentVector m_controls;
    GcComponentVector m_extraButtons;
};
