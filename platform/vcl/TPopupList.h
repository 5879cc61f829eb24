// The one window of the thread that owns every popup menu while it is shown: it passes the owner-
// drawing messages and commands on to the menus, and WM_CANCELMODE sent to it closes whichever
// popup is open. The window lives while popup menus exist.
#pragma once
#include "windows.h"

#include <memory>
#include <vector>

class HiddenWindow;
class TPopupMenu;

class TPopupList
{
  public:
    TPopupList();
    ~TPopupList();
    TPopupList(const TPopupList&) = delete;
    TPopupList& operator=(const TPopupList&) = delete;

    // The window (made on first use).
    HWND GetWindow();
    void Add(TPopupMenu* menu);
    void Remove(TPopupMenu* menu);

  private:
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    std::vector<TPopupMenu*> m_menus;
    std::unique_ptr<HiddenWindow> m_window;
};

// The calling thread's list.
TPopupList& PopupList();
