/*
 * Routes messages from one hidden window per thread to the popup menus registered with it. The
 * list holds bare pointers, so each menu must be removed before it is gone. The window is made
 * when first asked for, and its messages arrive in Handle, which returns false for those it leaves
 * alone.
 */
#include "TPopupList.h"

#include "HiddenWindow.h"
#include "TPopupMenu.h"

#include <algorithm>

TPopupList::TPopupList() = default;
TPopupList::~TPopupList() = default;

HWND TPopupList::GetWindow()
{
    if (!m_window)
    {
        m_window =
            std::make_unique<HiddenWindow>([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
                                           { return Handle(message, wParam, lParam, result); });
    }
    return m_window->GetHandle();
}

void TPopupList::Add(TPopupMenu* menu)
{
    m_menus.push_back(menu);
}

void TPopupList::Remove(TPopupMenu* menu)
{
    m_menus.erase(std::remove(m_menus.begin(), m_menus.end(), menu), m_menus.end());
    // Gone with the last menu, so that no window outlives the menus at the thread's end.
    if (m_menus.empty())
        m_window.reset();
}

bool TPopupList::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_CANCELMODE:
        EndMenu();
        result = 0;
        return true;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        for (TPopupMenu* menu : m_menus)
        {
            if (menu->HandleMenuMessage(message, wParam, lParam, result))
                return true;
        }
        return false;
    case WM_COMMAND:
        // A menu item sends zero in both; an accelerator has 1 in the high word, and a control
        // puts its handle in lParam.
        if (HIWORD(wParam) != 0 || lParam != 0)
            return false;
        // A copy: the click may destroy menus.
        for (TPopupMenu* menu : std::vector<TPopupMenu*>(m_menus))
        {
            // Looked up in the live list, since an earlier menu's dispatch may have destroyed this
            // one.
            if (std::find(m_menus.begin(), m_menus.end(), menu) != m_menus.end() &&
                menu->DispatchCommand(LOWORD(wParam)))
                break;
        }
        result = 0;
        return true;
    default:
        return false;
    }
}

TPopupList& PopupList()
{
    thread_local TPopupList list;
    return list;
}
