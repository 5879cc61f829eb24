/*
 * Ties menu handles to CMenu objects through the current thread's two maps. Attach enters an
 * owning object in the permanent map, and Detach takes it out; FromHandle looks there first, then
 * among the temporary wrappers, and makes a wrapper if neither knows the handle.
 */
#include "CMenu.h"

#include "AfxGlobals.h"
#include "AfxModuleState.h"
#include "CWnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    auto& map = afx::ThreadState().menus;
    if (CMenu* p = map.LookupPermanent(hMenu))
        return p;
    if (CMenu* p = map.LookupTemporary(hMenu))
        return p;
    auto* temp = new CMenu;
    // The handle is set directly, not through Attach, so m_bOwned stays false and deleting the
    // wrapper does not destroy the menu.
    temp->m_hMenu = hMenu;
    map.temporary[hMenu] = temp;
    return temp;
}

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu)
{
    return hMenu ? afx::ThreadState().menus.LookupPermanent(hMenu) : nullptr;
}

CMenu* PASCAL CMenu::FindPermanentMenuOfItem(UINT nID)
{
    // GetMenuState by command also searches submenus and gives -1 when the id is not found.
    for (auto& [h, menu] : afx::ThreadState().menus.permanent)
        if (::IsMenu(h) && ::GetMenuState(h, nID, MF_BYCOMMAND) != static_cast<UINT>(-1))
        {
            // The entry may sit in a submenu of a permanent menu: the deepest owner answers.
            for (int i = 0, n = ::GetMenuItemCount(h); i < n; ++i)
                if (HMENU sub = ::GetSubMenu(h, i))
                    if (CMenu* inner = FromHandlePermanent(sub);
                        inner && ::GetMenuState(sub, nID, MF_BYCOMMAND) != static_cast<UINT>(-1))
                        return inner;
            return menu;
        }
    return nullptr;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    m_bOwned = true;
    afx::ThreadState().menus.permanent[hMenu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h)
    {
        auto& map = afx::ThreadState().menus.permanent;
        auto it = map.find(h);
        // The entry goes only if it names this object; another object may be registered for the
        // same handle.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hMenu = nullptr;
    m_bOwned = false;
    return h;
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu()
{
    // Ownership must be read first, since Detach clears it. A wrapper that does not own its menu
    // just lets go and returns FALSE.
    const bool owned = m_bOwned;
    HMENU h = Detach();
    return h && owned ? ::DestroyMenu(h) : FALSE;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // Longer text is cut to 1023 characters plus the terminator.
    char buffer[1024];
    const int n = GetMenuString(nIDItem, buffer, sizeof buffer, nFlags);
    rString = CString(buffer, n > 0 ? n : 0);
    return n > 0 ? n : 0;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
