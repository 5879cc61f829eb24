// A window's menu bar. The form attaches the bar to its window (AttachTo) and passes the window's
// WM_COMMAND (DispatchCommand with the command) and WM_MEASUREITEM/WM_DRAWITEM
// (HandleMenuMessage) on to it.
#pragma once
#include "TMenu.h"

class TMainMenu : public TMenu
{
  public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    AnsiString ClassName() const override { return "TMainMenu"; }

    // Shows the bar in the window (null takes it away from the window it is in).
    void AttachTo(HWND window);
    HWND GetWindow() const { return m_window; }

  protected:
    bool IsBar() const override { return true; }
    void MenuChanged() override;

  private:
    HWND m_window = nullptr;
};
