/*
 * Holds one entry of a menu and the sub-items below it, and mirrors them in a platform menu made
 * on first request. A setter stores its value and calls Changed, which makes the parent refill its
 * whole platform menu; the parent asks each shown item for its entry through FillInfo, and that
 * makes submenus as needed. The root has no entry and tells its TMenu instead. Parents own their
 * sub-items: destroying an item takes it out of its parent and destroys what is below it.
 */
#include "TMenuItem.h"

#include "EMenuError.h"
#include "TBitmap.h"
#include "TMenu.h"

#include <algorithm>
#include <cctype>

namespace
{

// Commands are handed out once; 0 means none, and the values stay below the 16 bits WM_COMMAND
// carries.
UINT NextCommand()
{
    static UINT next = 0;
    // Runs from 1 to 65534 and then starts at 1 again, so 0 and 65535 don't occur.
    next = next % 0xFFFEu + 1;
    return next;
}

// Gives the caption as the user reads it: a single ampersand only marks the access key and is
// dropped, a double one stands for itself. "Save && E&xit" becomes "Save & Exit".
std::string WithoutAmpersands(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '&')
        {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

bool SameText(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal takes the second range to be as long as the
    // first. The casts matter as well: tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

} // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), m_command(NextCommand()) {}

TMenuItem::~TMenuItem()
{
    Destroying();
    // Leaving the parent refills its platform menu, so no entry there refers to this item's menu
    // when that is destroyed below.
    if (m_parent)
        m_parent->Remove(this);
    // Detach the submenus first so that destroying this menu leaves the sub-items' own alone.
    if (m_handle)
    {
        while (GetMenuItemCount(m_handle) > 0)
            RemoveMenu(m_handle, 0, MF_BYPOSITION);
    }
    // Each sub-item is taken out and loses its parent before it is deleted. With the parent still
    // set, its destructor would call Remove here, not be found, and raise from a destructor.
    while (!m_items.empty())
    {
        TMenuItem* item = m_items.back();
        m_items.pop_back();
        item->m_parent = nullptr;
        delete item;
    }
    if (m_handle)
        DestroyMenu(m_handle);
}

TMenuItem* TMenuItem::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EMenuError("Menu index out of range");
    return m_items[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(GetCount(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    // An item with m_menu set is the root of a menu and can't be put under another item.
    if (item->m_parent || item->m_menu)
        throw EMenuError("Menu inserted twice");
    if (index < 0 || index > GetCount())
        throw EMenuError("Menu index out of range");
    // An item cannot hold its own ancestor.
    for (const TMenuItem* p = this; p; p = p->m_parent)
    {
        if (p == item)
            throw EMenuError("Menu inserted twice");
    }
    Attach(item, index);
}

// Only takes the item out; it is not freed and has no parent afterwards.
void TMenuItem::Delete(int index)
{
    Detach(GetItem(index));
}

void TMenuItem::Remove(TMenuItem* item)
{
    if (IndexOf(item) < 0)
        throw EMenuError("Menu not found");
    Detach(item);
}

void TMenuItem::Clear()
{
    // The loop ends because each destructor calls Remove on this item, which shortens m_items.
    while (!m_items.empty())
        delete m_items.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// Looks at the direct sub-items only, ignoring case and access key marks: "exit" finds "E&xit".
TMenuItem* TMenuItem::Find(const AnsiString& caption) const
{
    const std::string wanted = WithoutAmpersands(caption.c_str());
    for (TMenuItem* item : m_items)
    {
        if (SameText(WithoutAmpersands(item->m_caption.c_str()), wanted))
            return item;
    }
    return nullptr;
}

int TMenuItem::GetMenuIndex() const
{
    return m_parent ? m_parent->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int index)
{
    if (!m_parent)
        return;
    TMenuItem* parent = m_parent;
    const int count = parent->GetCount();
    // Out of range goes to the nearest end: among 4 items, 9 becomes 3. The count is at least 1,
    // as this item is in the list.
    index = std::clamp(index, 0, count - 1);
    if (index == GetMenuIndex())
        return;
    auto& items = parent->m_items;
    items.erase(items.begin() + GetMenuIndex());
    // The index is the place after the move: taking a from a, b, c, d and inserting it at 2 gives
    // b, c, a, d.
    items.insert(items.begin() + index, this);
    parent->RebuildHandle();
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_menu;
}

void TMenuItem::SetCaption(const AnsiString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut value)
{
    if (value == m_shortCut)
        return;
    m_shortCut = value;
    Changed();
}

void TMenuItem::SetChecked(bool value)
{
    if (value == m_checked)
        return;
    m_checked = value;
    // Checking a radio item unchecks the rest of its group. Unchecking one leaves the group with
    // none checked.
    if (value && m_radioItem)
        ClearGroup();
    Changed();
}

void TMenuItem::ClearGroup()
{
    if (!m_parent)
        return;
    for (TMenuItem* other : m_parent->m_items)
    {
        // A group is the radio items under one parent with the same group index. The flag is
        // cleared directly, and each item cleared refreshes its own entry.
        if (other != this && other->m_radioItem && other->m_groupIndex == m_groupIndex && other->m_checked)
        {
            other->m_checked = false;
            other->Changed();
        }
    }
}

void TMenuItem::SetRadioItem(bool value)
{
    if (value == m_radioItem)
        return;
    m_radioItem = value;
    if (value && m_checked)
        ClearGroup();
    Changed();
}

void TMenuItem::SetGroupIndex(int value)
{
    if (value == m_groupIndex)
        return;
    m_groupIndex = value;
    // The group index is no part of the platform entry, so there is nothing to refresh here but
    // the items ClearGroup unchecks.
    if (m_radioItem && m_checked)
        ClearGroup();
}

void TMenuItem::SetDefault(bool value)
{
    if (value == m_default)
        return;
    m_default = value;
    Changed();
}

void TMenuItem::SetVisible(bool value)
{
    if (value == m_visible)
        return;
    m_visible = value;
    Changed();
}

void TMenuItem::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    Changed();
}

void TMenuItem::SetBreak(TMenuBreak value)
{
    if (value == m_break)
        return;
    m_break = value;
    Changed();
}

void TMenuItem::SetImageIndex(int value)
{
    if (value == m_imageIndex)
        return;
    m_imageIndex = value;
    Changed();
}

TBitmap* TMenuItem::GetBitmap()
{
    // Asking for the bitmap creates an empty one; HasImage tests for emptiness, so this alone
    // gives the item no picture.
    if (!m_bitmap)
        m_bitmap = std::make_unique<TBitmap>();
    return m_bitmap.get();
}

void TMenuItem::SetBitmap(const TBitmap* value)
{
    if (!value)
        m_bitmap.reset();
    else if (value != m_bitmap.get())
        GetBitmap()->Assign(value);
    Changed();
}

HMENU TMenuItem::GetHandle()
{
    if (!m_handle)
    {
        TMenu* menu = m_menu;
        // Only the root has m_menu, so only the root of a bar becomes a bar and the menus below it
        // are popups. The handle is stored before RebuildHandle, which fills nothing without it.
        m_handle = menu && menu->IsBar() ? CreateMenu() : CreatePopupMenu();
        RebuildHandle();
    }
    return m_handle;
}

void TMenuItem::Click()
{
    if (!m_enabled)
        return;
    // The mark is switched before the handler runs, so OnClick sees the new state.
    if (m_autoCheck)
        SetChecked(!m_checked);
    if (OnClick)
        OnClick(this);
}

void TMenuItem::Attach(TMenuItem* item, int index)
{
    const bool wasEmpty = m_items.empty();
    m_items.insert(m_items.begin() + index, item);
    // The parent must be set before ClearGroup, which finds the other radio items through it.
    item->m_parent = this;
    if (item->m_radioItem && item->m_checked)
        item->ClearGroup();
    RebuildHandle();
    // The first sub-item turns this item's entry into a submenu.
    if (wasEmpty)
        Changed();
}

void TMenuItem::Detach(TMenuItem* item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    item->m_parent = nullptr;
    if (m_handle)
        RebuildHandle();
    // Without sub-items the entry is a plain command again, so the parent's menu has to be
    // refilled.
    if (m_items.empty())
        Changed();
}

// An entry lives in its parent's platform menu, so the parent is the one to rebuild.
void TMenuItem::Changed()
{
    if (m_parent)
        m_parent->RebuildHandle();
    else if (m_menu)
        m_menu->MenuChanged();
}

bool TMenuItem::HasImage() const
{
    TMenu* menu = GetParentMenu();
    if (menu && menu->GetImages() && m_imageIndex >= 0)
        return true;
    return m_bitmap && !m_bitmap->GetEmpty();
}

bool TMenuItem::DrawsItself() const
{
    if (IsLine())
        return false;
    // The items of a bar stay text.
    if (m_parent && m_parent->m_menu && m_parent->m_menu->IsBar())
        return false;
    TMenu* menu = GetParentMenu();
    return (menu && menu->GetOwnerDraw()) || HasImage();
}

// Describes this item for InsertMenuItemA. The text belongs to the caller because info points into
// it, so it must outlive the insertion.
void TMenuItem::FillInfo(MENUITEMINFOA& info, std::string& text)
{
    info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU | MIIM_STRING;
    info.wID = m_command;
    // HandleMenuMessage compares this address to recognise its own entries.
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    if (IsLine())
    {
        info.fType = MFT_SEPARATOR;
        info.fMask &= ~static_cast<UINT>(MIIM_STRING);
        return;
    }
    text = m_caption.c_str();
    if (m_shortCut)
        text += "\t" + std::string(ShortCutToText(m_shortCut).c_str());
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    if (DrawsItself())
        info.fType |= MFT_OWNERDRAW;
    if (m_radioItem)
        info.fType |= MFT_RADIOCHECK;
    if (m_break == mbBreak)
        info.fType |= MFT_MENUBREAK;
    else if (m_break == mbBarBreak)
        info.fType |= MFT_MENUBARBREAK;
    if (m_checked)
        info.fState |= MFS_CHECKED;
    if (!m_enabled)
        info.fState |= MFS_GRAYED;
    if (m_default)
        info.fState |= MFS_DEFAULT;
    // GetHandle makes and fills the submenu if needed, so building one menu builds all levels
    // shown below it.
    if (!m_items.empty())
        info.hSubMenu = GetHandle();
}

std::vector<TMenuItem*> TMenuItem::ShownItems() const
{
    // Hidden items leave lines behind that would stand at an end of the menu or next to each other:
    // a line is shown only between two shown items, and only once there.
    std::vector<TMenuItem*> shown;
    for (TMenuItem* item : m_items)
    {
        if (!item->m_visible)
            continue;
        // Line, A, line, hidden B, line, C, line comes out as A, line, C: the first line has
        // nothing before it, the third follows a line, and the last is taken off after the loop.
        if (item->IsLine() && (shown.empty() || shown.back()->IsLine()))
            continue;
        shown.push_back(item);
    }
    // One removal is enough, as the loop lets no two lines stand together.
    if (!shown.empty() && shown.back()->IsLine())
        shown.pop_back();
    return shown;
}

// Empties and refills the platform menu but keeps its handle, so the window or parent menu that
// holds the handle stays valid. Without a handle it only tells the menu of the change.
void TMenuItem::RebuildHandle()
{
    if (m_handle)
    {
        // RemoveMenu leaves the sub-items' own menus alive.
        while (GetMenuItemCount(m_handle) > 0)
            RemoveMenu(m_handle, 0, MF_BYPOSITION);
        UINT position = 0;
        for (TMenuItem* item : ShownItems())
        {
            // Both are new for each item; the platform copies the text on insertion, so they may
            // go at the end of the turn.
            MENUITEMINFOA info;
            std::string text;
            item->FillInfo(info, text);
            InsertMenuItemA(m_handle, position++, TRUE, &info);
        }
    }
    TMenu* menu = GetParentMenu();
    if (menu)
        menu->MenuChanged();
}
