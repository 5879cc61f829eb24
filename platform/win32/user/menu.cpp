// Menu objects and the functions that build, change and query them.
#include "menu.h"

#include "error.h"
#include "menuimpl.h"
#include "paint.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif

namespace win32::menus
{
namespace
{

// Owns the menus by handle value. The map holds each Menu through a unique_ptr, so a Menu* stays
// put while other menus are added, and dies when its entry is erased.
struct Store
{
    // Guards the map and the contents of the menus. It is recursive, so a callback run by With may
    // call the public menu functions on the same thread.
    std::recursive_mutex lock;
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    // Counts up with each new menu and is not wound back on destruction, so the handle of a
    // destroyed menu does not come to name a newer one.
    uintptr_t next = 0x4D0010;
};

Store& TheStore()
{
    static Store* store = new Store; // menus may be destroyed from static destructors
    return *store;
}

// The caller must hold the lock, and may use the pointer only while holding it. Null and unknown
// handles both give nullptr, with no error recorded.
Menu* Find(HMENU menu)
{
    auto& s = TheStore();
    auto it = s.menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == s.menus.end() ? nullptr : it->second.get();
}

// Submenus nest only this deep; deeper (or circular) chains are not followed.
constexpr int kMaxDepth = 32;

} // namespace

// Runs f on the live menu with the lock held, so f must not keep the reference. An unknown handle
// gives false without running f and without setting the last error.
bool With(HMENU menu, const std::function<void(Menu&)>& f)
{
    std::lock_guard g(TheStore().lock);
    Menu* m = Find(menu);
    if (!m)
        return false;
    f(*m);
    return true;
}

// Copies the whole menu, so the caller can measure or paint from the copy without holding the
// lock. When the handle is unknown, out is left as it was.
bool Snapshot(HMENU menu, Menu& out)
{
    return With(menu, [&](Menu& m) { out = m; });
}

} // namespace win32::menus

using namespace win32::menus;

namespace
{

std::recursive_mutex& Lock()
{
    return TheStore().lock;
}

// Both kinds of menu are made here and differ only in the popup flag. The handle is the map key
// cast to HMENU, not an address, so it must not be dereferenced.
HMENU Make(bool popup)
{
    std::lock_guard g(Lock());
    auto& s = TheStore();
    const uintptr_t id = s.next++;
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    s.menus.emplace(id, std::move(m));
    return reinterpret_cast<HMENU>(id);
}

// Find for the API functions: a miss also records ERROR_INVALID_MENU_HANDLE, so the callers need
// only return their failure value.
Menu* Get(HMENU menu)
{
    Menu* m = Find(menu);
    if (!m)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

// Names one item by its menu and index; a null menu means not found. It holds good only under the
// lock and until that menu's items are inserted or erased.
struct Where
{
    Menu* menu = nullptr;
    size_t index = 0;
};

// By command the search goes into submenus, as the system does; a match in this menu wins.
Where Locate(Menu* m, UINT item, UINT flags, int depth = 0)
{
    if (!m || depth > kMaxDepth)
        return {};
    // A position refers to this menu alone; submenus are not searched.
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? Where{m, item} : Where{};
    // Items that open a submenu are passed over, so a popup cannot be found by command id. This
    // pass finishes before any submenu is entered, which is what lets a match here win.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!m->items[i].subMenu && m->items[i].id == item)
            return {m, i};
    for (size_t i = 0; i < m->items.size(); ++i)
    {
        if (!m->items[i].subMenu)
            continue;
        // A submenu handle whose menu is gone makes Find return null, and the nested call then
        // reports nothing found.
        Where w = Locate(Find(m->items[i].subMenu), item, flags, depth + 1);
        if (w.menu)
            return w;
    }
    return {};
}

// Keeps two failures apart: Get records the invalid handle, and the missing-item error is set only
// when the menu itself exists.
Where LocateOrFail(HMENU menu, UINT item, UINT flags)
{
    Menu* m = Get(menu);
    if (!m)
        return {};
    Where w = Locate(m, item, flags);
    if (!w.menu)
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return w;
}

// True when `sub` is `menu` or holds it somewhere below: such an item would make a loop.
bool Contains(HMENU sub, HMENU menu, int depth = 0)
{
    if (sub == menu)
        return true;
    Menu* m = Find(sub);
    // A handle that names no menu contains nothing. Past the depth limit the answer is true, so a
    // chain too deep to check is refused as if it were a loop.
    if (!m || depth > kMaxDepth)
        return depth > kMaxDepth;
    for (const Item& it : m->items)
        if (it.subMenu && Contains(it.subMenu, menu, depth + 1))
            return true;
    return false;
}

// The item an AppendMenu-style call describes; false for a popup handle that is no menu.
bool FromFlags(HMENU owner, UINT flags, UINT_PTR idNew, LPCSTR newItem, Item& item)
{
    // Type and state are rebuilt from the flags, not merged: ModifyMenuA without MF_CHECKED
    // removes the check mark, and a default mark is lost too. MF_BYPOSITION is masked out here, as
    // it only says how the item was looked up.
    item.type = flags & (MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE);
    item.subMenu = nullptr;
    item.id = static_cast<UINT>(idNew);
    if (flags & MF_POPUP)
    {
        // With MF_POPUP the id argument carries the submenu's handle. It must name an existing
        // menu that does not hold the owner.
        HMENU sub = reinterpret_cast<HMENU>(idNew);
        if (!Find(sub) || Contains(sub, owner))
        {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        item.subMenu = sub;
        item.id = 0;
    }
    // When several kinds are given, the first match wins: separator, bitmap, owner draw, then
    // text.
    if (flags & MF_SEPARATOR)
    {
        item.type |= MFT_SEPARATOR;
        item.text.clear();
    }
    else if (flags & MF_BITMAP)
    {
        item.type |= MFT_BITMAP;
        // For a bitmap item the string argument is really a bitmap handle, so it is cast and not
        // read as characters.
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(newItem));
        item.text.clear();
    }
    else if (flags & MF_OWNERDRAW)
    {
        item.type |= MFT_OWNERDRAW;
        // An owner-drawn item stores the caller's value as item data; it is not read as text.
        item.data = reinterpret_cast<ULONG_PTR>(newItem);
        item.text.clear();
    }
    else
        item.text = newItem ? newItem : "";
    return true;
}

void DestroyTree(HMENU menu, int depth)
{
    auto& s = TheStore();
    auto it = s.menus.find(reinterpret_cast<uintptr_t>(menu));
    if (it == s.menus.end())
        return;
    // The menu is taken out of the map before its submenus are visited. Its item list stays alive
    // for the loop, and a chain leading back to it finds nothing, so no menu is destroyed twice.
    std::unique_ptr<Menu> m = std::move(it->second);
    s.menus.erase(it);
    if (depth < kMaxDepth)
        for (const Item& item : m->items)
            if (item.subMenu)
                DestroyTree(item.subMenu, depth + 1);
}

// Accepts the record with or without its last field, hbmpItem. With 8-byte pointers these sizes
// are 80 and 72 bytes.
bool SizeOk(UINT cbSize)
{
    return cbSize == sizeof(MENUITEMINFOA) || cbSize == offsetof(MENUITEMINFOA, hbmpItem);
}

// Copies the fields named by fMask into the item and leaves the rest alone. MIIM_STRING and
// MIIM_FTYPE are handled after the older MIIM_TYPE, so they override it when given together.
bool ApplyInfo(HMENU owner, Item& item, LPCMENUITEMINFOA mii)
{
    const UINT mask = mii->fMask;
    // The submenu is checked before anything is written, so a refused call leaves the item
    // unchanged. A null handle is accepted and detaches the submenu.
    if (mask & MIIM_SUBMENU)
    {
        if (mii->hSubMenu && (!Find(mii->hSubMenu) || Contains(mii->hSubMenu, owner)))
        {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
    }
    if (mask & MIIM_TYPE)
    {
        // The older mask sets the type and, by the type, the text or the bitmap.
        item.type = mii->fType;
        // With MFT_BITMAP, dwTypeData holds a bitmap handle instead of a string pointer.
        if (mii->fType & MFT_BITMAP)
            item.bitmap = reinterpret_cast<HBITMAP>(mii->dwTypeData);
        else if (!(mii->fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
            item.text = mii->dwTypeData ? mii->dwTypeData : "";
    }
    // This mask cannot turn the bitmap type on or off. A type of 0x4 given fType 0x800 becomes
    // 0x804.
    if (mask & MIIM_FTYPE)
        item.type = (item.type & MFT_BITMAP) | (mii->fType & ~MFT_BITMAP);
    if (mask & MIIM_STRING)
        item.text = mii->dwTypeData ? mii->dwTypeData : "";
    if (mask & MIIM_BITMAP)
        item.bitmap = mii->hbmpItem;
    // Other bits in fState are dropped. MFS_GRAYED is 0x3, so it covers both MF_GRAYED and
    // MF_DISABLED.
    if (mask & MIIM_STATE)
        item.state = mii->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
    if (mask & MIIM_ID)
        item.id = mii->wID;
    if (mask & MIIM_SUBMENU)
        item.subMenu = mii->hSubMenu;
    if (mask & MIIM_CHECKMARKS)
    {
        item.checked = mii->hbmpChecked;
        item.unchecked = mii->hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        item.data = mii->dwItemData;
    return true;
}

// Repaints the popup only if the calling thread is showing this menu. Callers release the menu
// lock first: SetMenu takes the menu lock while holding the window lock, so window calls made
// under the menu lock could take the two in the opposite order.
void Redraw(HMENU menu)
{
    if (HWND w = win32::ActiveMenuWindow(menu))
        InvalidateRect(w, nullptr, FALSE);
}

} // namespace

HMENU CreateMenu()
{
    return Make(false);
}

HMENU CreatePopupMenu()
{
    return Make(true);
}

BOOL DestroyMenu(HMENU hMenu)
{
    std::lock_guard g(Lock());
    if (!Get(hMenu))
        return FALSE;
    // Items elsewhere that open this menu are not touched; they keep the old handle, which Find no
    // longer resolves.
    DestroyTree(hMenu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    std::lock_guard g(Lock());
    return Find(hMenu) != nullptr;
}

// Puts the new item before the one at uPosition. By command that item may sit in a submenu, and
// the new one then goes there as well; an id of -1 appends to hMenu itself.
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    std::lock_guard g(Lock());
    Menu* m = Get(hMenu);
    if (!m)
        return FALSE;
    Item item;
    // The item is built before the place is looked up, so a refused popup handle leaves the menu
    // unchanged.
    if (!FromFlags(hMenu, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    Menu* target = m;
    size_t at = m->items.size();
    // In a menu of 3 items, position 7 gives index 3, the end.
    if (uFlags & MF_BYPOSITION)
        at = uPosition < m->items.size() ? uPosition : m->items.size(); // past the end appends
    else if (uPosition != static_cast<UINT>(-1))
    {
        Where w = Locate(m, uPosition, 0);
        if (!w.menu)
        {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        target = w.menu;
        at = w.index;
    }
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    // As a position, -1 becomes the largest UINT, which lies past the end, so InsertMenuA appends.
    return InsertMenuA(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    std::lock_guard g(Lock());
    Where w = LocateOrFail(hMnu, uPosition, uFlags);
    if (!w.menu)
        return FALSE;
    Item& old = w.menu->items[w.index];
    // Starts from a copy, so what FromFlags does not set, such as the check mark bitmaps, carries
    // over, and a failure leaves the old item in place.
    Item item = old;
    if (!FromFlags(hMnu, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    // A popup replaced by something else is destroyed, as the system does.
    if (old.subMenu && old.subMenu != item.subMenu)
        DestroyTree(old.subMenu, 0);
    w.menu->items[w.index] = std::move(item);
    return TRUE;
}

BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi)
{
    if (!lpmi || !SizeOk(lpmi->cbSize))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(Lock());
    Menu* m = Get(hmenu);
    if (!m)
        return FALSE;
    Item fresh;
    if (!ApplyInfo(hmenu, fresh, lpmi))
        return FALSE;
    Menu* target = m;
    size_t at = m->items.size();
    // A position past the end appends. By command, an id that is not found also appends to hmenu,
    // where InsertMenuA would fail.
    if (fByPosition)
        at = item < m->items.size() ? item : m->items.size();
    else
    {
        Where w = Locate(m, item, 0);
        if (w.menu)
        {
            target = w.menu;
            at = w.index;
        }
    }
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(fresh));
    return TRUE;
}

// Fills only the fields that fMask asks for. For text, cch is the buffer size on entry and the
// number of characters on return, without the terminator.
BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii)
{
    if (!lpmii || !SizeOk(lpmii->cbSize))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(Lock());
    Where w = LocateOrFail(hmenu, item, fByPosition ? MF_BYPOSITION : 0);
    if (!w.menu)
        return FALSE;
    const Item& it = w.menu->items[w.index];
    const UINT mask = lpmii->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        lpmii->fType = it.type;
    // For a bitmap item the older mask returns the handle in dwTypeData, so the caller's buffer is
    // not written.
    if ((mask & MIIM_TYPE) && (it.type & MFT_BITMAP))
        lpmii->dwTypeData = reinterpret_cast<LPSTR>(it.bitmap);
    else if (mask & (MIIM_TYPE | MIIM_STRING))
    {
        const bool hasText = !(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP));
        const size_t len = hasText ? it.text.size() : 0;
        // With a buffer, the text is cut to fit: "Open" with cch 3 stores "Op" and sets cch to 2.
        // With no buffer or a cch of 0, only the full length is returned, which lets a caller size
        // its buffer first. The test also keeps cch - 1 from wrapping around.
        if (lpmii->dwTypeData && lpmii->cch > 0)
        {
            const size_t n = std::min<size_t>(len, lpmii->cch - 1);
            it.text.copy(lpmii->dwTypeData, n);
            lpmii->dwTypeData[n] = 0;
            lpmii->cch = static_cast<UINT>(n);
        }
        else
            lpmii->cch = static_cast<UINT>(len);
    }
    if (mask & MIIM_BITMAP)
        lpmii->hbmpItem = it.bitmap;
    if (mask & MIIM_STATE)
        lpmii->fState = it.state;
    if (mask & MIIM_ID)
        lpmii->wID = it.id;
    if (mask & MIIM_SUBMENU)
        lpmii->hSubMenu = it.subMenu;
    if (mask & MIIM_CHECKMARKS)
    {
        lpmii->hbmpChecked = it.checked;
        lpmii->hbmpUnchecked = it.unchecked;
    }
    if (mask & MIIM_DATA)
        lpmii->dwItemData = it.data;
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii)
{
    if (!lpmii || !SizeOk(lpmii->cbSize))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMENU shown = nullptr;
    {
        std::lock_guard g(Lock());
        Where w = LocateOrFail(hmenu, item, fByPositon ? MF_BYPOSITION : 0);
        if (!w.menu)
            return FALSE;
        // Edits a copy and stores it only on success, so a refused submenu leaves the item as it
        // was.
        Item copy = w.menu->items[w.index];
        if (!ApplyInfo(hmenu, copy, lpmii))
            return FALSE;
        w.menu->items[w.index] = std::move(copy);
        shown = hmenu;
    }
    // Runs after the inner scope has released the menu lock.
    Redraw(shown);
    return TRUE;
}

namespace
{
BOOL Remove(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySub)
{
    std::lock_guard g(Lock());
    Where w = LocateOrFail(hMenu, uPosition, uFlags);
    if (!w.menu)
        return FALSE;
    // Read before the erase, because the item is gone afterwards.
    const HMENU sub = w.menu->items[w.index].subMenu;
    w.menu->items.erase(w.menu->items.begin() + static_cast<std::ptrdiff_t>(w.index));
    if (destroySub && sub)
        DestroyTree(sub, 0);
    return TRUE;
}
} // namespace

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return Remove(hMenu, uPosition, uFlags, true);
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return Remove(hMenu, uPosition, uFlags, false);
}

// An empty menu gives 0; an invalid handle gives -1 and sets the last error.
int GetMenuItemCount(HMENU hMenu)
{
    std::lock_guard g(Lock());
    Menu* m = Get(hMenu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    std::lock_guard g(Lock());
    Menu* m = Get(hMenu);
    // The sign is tested before the cast, since a negative nPos would become a huge index. A bad
    // position or a popup item gives -1 without setting the last error.
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size() || m->items[nPos].subMenu)
        return static_cast<UINT>(-1);
    return m->items[nPos].id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    std::lock_guard g(Lock());
    Menu* m = Get(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return nullptr;
    return m->items[nPos].subMenu;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    std::lock_guard g(Lock());
    Where w = LocateOrFail(hMenu, uId, uFlags);
    if (!w.menu)
        return static_cast<UINT>(-1);
    const Item& it = w.menu->items[w.index];
    UINT bits = it.type | it.state;
    bits &= ~MFT_RADIOCHECK; // not a state bit; it shares its value with MF_USECHECKBITMAPS
    if (it.subMenu)
    {
        Menu* sub = Find(it.subMenu);
        const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // Only the low 8 bits are kept, because higher type and state bits would mix with the
        // count. A checked popup with 3 items gives 0x300 | 0x08 | 0x10 = 0x318.
        return (count << 8) | (bits & 0xFF) | MF_POPUP;
    }
    return bits;
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
    std::lock_guard g(Lock());
    Where w = LocateOrFail(hMenu, uIDItem, flags);
    // The buffer is emptied before the lookup result is tested, so the caller has a valid empty
    // string even when the item is missing or has no text.
    if (lpString && cchMax > 0)
        lpString[0] = 0;
    if (!w.menu)
        return 0;
    const Item& it = w.menu->items[w.index];
    if (it.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP))
        return 0;
    if (!lpString)
        return static_cast<int>(it.text.size());
    // Past this point cchMax is at least 1, so cchMax - 1 below cannot wrap.
    if (cchMax <= 0)
        return 0;
    const size_t n = std::min<size_t>(it.text.size(), static_cast<size_t>(cchMax) - 1);
    it.text.copy(lpString, n);
    lpString[n] = 0;
    return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    DWORD before;
    {
        std::lock_guard g(Lock());
        // uCheck serves twice: its MF_BYPOSITION bit steers the lookup and its MF_CHECKED bit is
        // the new state. The result is the old bit, 0 or 8.
        Where w = LocateOrFail(hMenu, uIDCheckItem, uCheck);
        if (!w.menu)
            return static_cast<DWORD>(-1);
        Item& it = w.menu->items[w.index];
        before = it.state & MF_CHECKED;
        it.state = (it.state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    }
    Redraw(hMenu);
    return before;
}

// Checks one item and unchecks the others in the range first to last. With ids 10 to 12 and check
// 11, item 11 is checked and 10 and 12 are cleared.
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags)
{
    {
        std::lock_guard g(Lock());
        Menu* m = Get(hmenu);
        if (!m)
            return FALSE;
        if (!(flags & MF_BYPOSITION))
        {
            Where w = Locate(m, check, 0);
            if (!w.menu)
            {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
            // By command, the range applies to the menu that holds the checked item, which may be
            // a submenu of hmenu.
            m = w.menu;
        }
        else if (first > last || last >= m->items.size() || check < first || check > last)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        for (size_t i = 0; i < m->items.size(); ++i)
        {
            Item& it = m->items[i];
            const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : it.id;
            if (it.subMenu || key < first || key > last)
                continue;
            if (key == check)
            {
                // The radio type stays on an item when another one is chosen later; only its check
                // bit is cleared.
                it.type |= MFT_RADIOCHECK;
                it.state |= MFS_CHECKED;
            }
            else
                it.state &= ~MFS_CHECKED;
        }
    }
    Redraw(hmenu);
    return TRUE;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    UINT before;
    {
        std::lock_guard g(Lock());
        Where w = LocateOrFail(hMenu, uIDEnableItem, uEnable);
        if (!w.menu)
            return -1;
        Item& it = w.menu->items[w.index];
        // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. The old pair is
        // returned, and 0 means the item was enabled.
        before = it.state & (MF_GRAYED | MF_DISABLED);
        it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    }
    Redraw(hMenu);
    return static_cast<BOOL>(before);
}

namespace
{
// Stops at the first item marked default. The result is its index or id, or -1 when there is none.
UINT DefaultOf(Menu* m, UINT fByPos, UINT gmdi, int depth)
{
    if (!m || depth > kMaxDepth)
        return static_cast<UINT>(-1);
    for (size_t i = 0; i < m->items.size(); ++i)
    {
        const Item& it = m->items[i];
        if (!(it.state & MFS_DEFAULT))
            continue;
        // Either of the two bits in MFS_GRAYED counts as disabled here, and the search ends
        // without trying later items.
        if ((it.state & MFS_GRAYED) && !(gmdi & GMDI_USEDISABLED))
            return static_cast<UINT>(-1);
        if (it.subMenu && (gmdi & GMDI_GOINTOPOPUPS))
        {
            // The submenu's own default is preferred; if it has none, the popup item itself is the
            // answer.
            const UINT inner = DefaultOf(Find(it.subMenu), fByPos, gmdi, depth + 1);
            if (inner != static_cast<UINT>(-1))
                return inner;
        }
        return fByPos ? static_cast<UINT>(i) : it.id;
    }
    return static_cast<UINT>(-1);
}
} // namespace

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags)
{
    std::lock_guard g(Lock());
    // With an invalid handle, Get sets the error and DefaultOf turns the null into -1.
    return DefaultOf(Get(hMenu), fByPos, gmdiFlags, 0);
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos)
{
    std::lock_guard g(Lock());
    Menu* m = Get(hMenu);
    if (!m)
        return FALSE;
    // An index equal to the item count stands for no choice. For uItem -1 it stays so, and the
    // loop at the end clears the mark from every item.
    size_t chosen = m->items.size();
    if (uItem != static_cast<UINT>(-1))
    {
        // Looks only in this menu, not in submenus; by id, popup items are skipped.
        for (size_t i = 0; i < m->items.size(); ++i)
            if (fByPos ? i == uItem : (!m->items[i].subMenu && m->items[i].id == uItem))
            {
                chosen = i;
                break;
            }
        if (chosen == m->items.size())
        {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i)
        m->items[i].state =
            i == chosen ? (m->items[i].state | MFS_DEFAULT) : (m->items[i].state & ~MFS_DEFAULT);
    return TRUE;
}

namespace
{
bool InfoSizeOk(DWORD cbSize)
{
    return cbSize == sizeof(MENUINFO) || cbSize == MENUINFO_LEGACY_SIZE;
}

// Applies the fields named by the mask and, if MIM_APPLYTOSUBMENUS is set, repeats this for the
// submenus down to the depth limit.
void SetInfo(Menu* m, const MENUINFO& mi, int depth)
{
    if (!m || depth > kMaxDepth)
        return;
    if (mi.fMask & MIM_BACKGROUND)
        m->background = mi.hbrBack;
    if (mi.fMask & MIM_STYLE)
        m->style = mi.dwStyle;
    if (mi.fMask & MIM_MAXHEIGHT)
        m->cyMax = mi.cyMax;
    if (mi.fMask & MIM_HELPID)
        m->helpId = mi.dwContextHelpID;
    // The copied record keeps the caller's cbSize, so a short record cannot overwrite the stored
    // menu data with the zeros that fill the rest of the copy.
    if ((mi.fMask & MIM_MENUDATA) && mi.cbSize == sizeof(MENUINFO))
        m->menuData = mi.dwMenuData;
    if (mi.fMask & MIM_APPLYTOSUBMENUS)
        for (const Item& it : m->items)
            if (it.subMenu)
                SetInfo(Find(it.subMenu), mi, depth + 1);
}
} // namespace

BOOL SetMenuInfo(HMENU hMenu, LPCMENUINFO lpmi)
{
    if (!lpmi || !InfoSizeOk(lpmi->cbSize))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A caller's 28-byte record ends before the menu data: read only what it holds.
    MENUINFO mi{};
    std::memcpy(&mi, lpmi, std::min<size_t>(lpmi->cbSize, sizeof mi));
    {
        std::lock_guard g(Lock());
        Menu* m = Get(hMenu);
        if (!m)
            return FALSE;
        SetInfo(m, mi, 0);
    }
    Redraw(hMenu);
    return TRUE;
}

BOOL GetMenuInfo(HMENU hMenu, LPMENUINFO lpmi)
{
    if (!lpmi || !InfoSizeOk(lpmi->cbSize))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(Lock());
    Menu* m = Get(hMenu);
    if (!m)
        return FALSE;
    if (lpmi->fMask & MIM_BACKGROUND)
        lpmi->hbrBack = m->background;
    if (lpmi->fMask & MIM_STYLE)
        lpmi->dwStyle = m->style;
    if (lpmi->fMask & MIM_MAXHEIGHT)
        lpmi->cyMax = m->cyMax;
    if (lpmi->fMask & MIM_HELPID)
        lpmi->dwContextHelpID = m->helpId;
    // The short record ends before dwMenuData, so writing the field there would run past the
    // caller's memory.
    if ((lpmi->fMask & MIM_MENUDATA) && lpmi->cbSize == sizeof(MENUINFO))
        lpmi->dwMenuData = m->menuData;
    return TRUE;
}

BOOL HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite)
{
    (void)hWnd;
    {
        std::lock_guard g(Lock());
        // Only the position bit is passed on, as the rest of uHilite describes the new state.
        Where w = LocateOrFail(hMenu, uIDHiliteItem, uHilite & MF_BYPOSITION);
        if (!w.menu)
            return FALSE;
        Item& it = w.menu->items[w.index];
        it.state = (uHilite & MF_HILITE) ? (it.state | MFS_HILITE) : (it.state & ~MFS_HILITE);
    }
    Redraw(hMenu);
    return TRUE;
}

DWORD GetMenuCheckMarkDimensions()
{
    // The same size in the low and the high word: 0x000D000D.
    return 13u | (13u << 16);
}
