// A popup menu: Popup shows it and runs the platform's menu loop until it closes, then clicks the
// chosen item. A control with the menu as its PopupMenu shows it on WM_CONTEXTMENU when AutoPopup
// is on.
#pragma once
#include "TMenu.h"

class TPopupMenu : public TMenu
{
  public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    AnsiString ClassName() const override { return "TPopupMenu"; }

    // Screen coordinates. Returns when the menu has closed, after the chosen item's OnClick.
    virtual void Popup(int x, int y);

    TPopupAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TPopupAlignment value) { m_alignment = value; }
    bool GetAutoPopup() const { return m_autoPopup; }
    void SetAutoPopup(bool value) { m_autoPopup = value; }
    // The control the menu was last shown for.
    TComponent* GetPopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(TComponent* component);
    // The popup list's window, which owns the menu while it is shown: WM_CANCELMODE sent to it
    // closes the menu.
    HWND GetWindowHandle();

    TNotifyEvent OnPopup;

  protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoPopup(TObject* sender);

  private:
    TPopupAlignment m_alignment = paLeft;
    bool m_autoPopup = true;
    TComponent* m_popupComponent = nullptr;
};
