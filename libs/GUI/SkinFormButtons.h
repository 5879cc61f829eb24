// The skinned form's non-client buttons: the list that owns every one of them (caption buttons,
// the maximised child's buttons on the menu bar, scroll arrows and menu buttons), hot tracking,
// press, release and the repeat of a held scroll arrow. Owned by the form.
#pragma once
#include "GPoint.h"
#include "NcButtonVector.h"

#include <cstdint>
#include <memory>

class GTimer;
class NcGcButton;
class SkinForm;

class SkinFormButtons
{
  public:
    explicit SkinFormButtons(SkinForm& form);
    ~SkinFormButtons();
    SkinFormButtons(const SkinFormButtons&) = delete;
    SkinFormButtons& operator=(const SkinFormButtons&) = delete;

    // Every button anew from the form's skin: a second skin leaves no reference to the old ones.
    void Create();
    void Add(std::unique_ptr<NcButton> button) { m_ncButtons.push_back(std::move(button)); }
    // Deletes one of the buttons; no reference to it is kept here.
    void Delete(NcButton* button);
    // The form is going away: every button with it.
    void Clear();
    void Layout();
    // The maximize button shows maximize or restore for the window state.
    void UpdateMaximizePhases();
    // The maximised child's restore and close buttons show while a child is maximised and the
    // main window wants them.
    void ShowChildButtons();

    void SetButtonState(NcButton* button, uint8_t state);
    void HotTrack(const GPoint& window);
    void PressButton();
    // Clicks the pressed button when the pointer is still on it.
    void ReleaseButton();
    // The pointer moves while a button is held.
    void TrackPress(const GPoint& window);
    // Another window took the mouse while a button was held.
    void CancelPress();
    // The pointer left the frame.
    void LeaveHot();

    const NcButtonVector& GetNcButtons() const { return m_ncButtons; }
    NcButton* GetHotButton() const { return m_hotButton; }
    NcButton* GetPressedButton() const { return m_pressedButton; }
    NcGcButton* GetIconButton() const { return m_iconButton; }
    NcGcButton* GetMinimizeButton() const { return m_minimizeButton; }
    NcGcButton* GetMaximizeButton() const { return m_maximizeButton; }
    NcGcButton* GetCloseButton() const { return m_closeButton; }
    NcGcButton* GetChildMinimizeButton() const { return m_childMinimizeButton; }
    NcGcButton* GetChildRestoreButton() const { return m_childRestoreButton; }
    NcGcButton* GetChildCloseButton() const { return m_childCloseButton; }

  private:
    void ArrowRepeat(GTimer* timer);
    GPoint PointerInWindow();

    SkinForm& m_form;
    NcButtonVector m_ncButtons;
    NcButton* m_hotButton = nullptr;
    NcButton* m_pressedButton = nullptr;
    NcGcButton* m_iconButton = nullptr;
    NcGcButton* m_minimizeButton = nullptr;
    NcGcButton* m_maximizeButton = nullptr;
    NcGcButton* m_closeButton = nullptr;
    NcGcButton* m_childMinimizeButton = nullptr;
    NcGcButton* m_childRestoreButton = nullptr;
    NcGcButton* m_childCloseButton = nullptr;
    std::unique_ptr<GTimer> m_arrowRepeatTimer;
};
