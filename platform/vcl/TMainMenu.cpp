/*
 * Keeps a menu bar in at most one window, leaving the old one before entering the new.
 */
#include "TMainMenu.h"

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu()
{
    Destroying();
    AttachTo(nullptr);
}

void TMainMenu::AttachTo(HWND window)
{
    // Another menu set in the window since then is left in place.
    if (m_window && IsWindow(m_window) && GetMenu(m_window) == GetItems()->GetHandle())
        SetMenu(m_window, nullptr);
    m_window = window;
    if (window)
        SetMenu(window, GetHandle());
}

void TMainMenu::MenuChanged()
{
    if (m_window && IsWindow(m_window))
        DrawMenuBar(m_window);
}
