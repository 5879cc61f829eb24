// A menu. Owner-drawn entries are drawn and measured by the permanent CMenu object of their menu
// (DrawItem, MeasureItem), reached through the owner window's WM_DRAWITEM and WM_MEASUREITEM.
#pragma once
#include "CObject.h"
#include "CString.h"

// Wraps a menu handle, with most calls passed straight to the window system. The creating and
// loading calls all go through Attach, which makes the object the owner and registers it for its
// thread, and the destructor then destroys the menu. Objects from FromHandle and GetSubMenu may be
// temporary wrappers that own nothing.
class CWnd;

class CMenu : public CObject
{
    DECLARE_DYNCREATE(CMenu)
  public:
    CMenu() = default;
    ~CMenu() override;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    static CMenu* PASCAL FromHandle(HMENU hMenu);
    static CMenu* PASCAL FromHandlePermanent(HMENU hMenu);
    // The permanent menu object whose menu holds an entry of that id, or null.
    static CMenu* PASCAL FindPermanentMenuOfItem(UINT nID);
    // Fails on a null handle or when this object already holds a menu, so a failed create or load
    // comes back as FALSE.
    BOOL Attach(HMENU hMenu);
    // Gives the handle back with its ownership; the menu is not destroyed and the caller must see
    // to it.
    HMENU Detach();

    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    // From the menu resources of the calling module.
    BOOL LoadMenu(LPCSTR lpszResourceName);
    // The number travels in the pointer argument, as the resource functions expect, and is not the
    // address of a string.
    BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }
    BOOL LoadMenuIndirect(const void* lpMenuTemplate) { return Attach(::LoadMenuIndirectA(lpMenuTemplate)); }
    BOOL DestroyMenu();

    // With MF_POPUP in nFlags, nIDNewItem is the handle of the submenu and not a command id.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    {
        return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    {
        return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    {
        return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    // An entry's submenu is destroyed with it, whereas RemoveMenu only takes the submenu off and
    // leaves its handle valid.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
    // A failure is -1 from the system, which reaches the caller as 0xFFFFFFFF.
    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    // An entry that opens a submenu has no command id and gives 0xFFFFFFFF.
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    virtual int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const
    {
        return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
    }
    virtual int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // The caller sets cbSize and fMask first; fMask chooses which members are filled in.
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFOA lpMenuItemInfo, BOOL fByPos = FALSE)
    {
        return ::GetMenuItemInfoA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
    }
    BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFOA lpMenuItemInfo, BOOL fByPos = FALSE)
    {
        return ::SetMenuItemInfoA(m_hMenu, uItem, fByPos, lpMenuItemInfo);
    }
    // Null when the entry at nPos opens no submenu.
    CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
    {
        return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
    }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
    {
        return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
    }
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
    {
        return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
    }
    // A uItem of -1 leaves the menu with no default entry.
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE)
    {
        return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos);
    }
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE)
    {
        // The system call takes fByPos before the flags, the reverse of this method's order.
        return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
    }
    // Runs the menu; with TPM_RETURNCMD the chosen entry's id (0 for none) is the result. The
    // platform's scripted answers choose in tests.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

  private:
    // Set by Attach and cleared by Detach; DestroyMenu destroys the handle only while it is true.
    bool m_bOwned = false;
};
