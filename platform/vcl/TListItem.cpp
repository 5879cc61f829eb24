/*
 * Keeps one item's caption, image, data and sub-items, and passes changes of them to the owning
 * TListItems, which updates the window. State and geometry go straight to the window by the item's
 * current index. Without a window, or once the item is out of the list, state is kept in m_state
 * and the geometry calls return empty values.
 */
#include "TListItem.h"

#include "TCustomListView.h"
#include "TListItems.h"
#include "controls/listview.h"

namespace
{

UINT StateBit(TItemState state)
{
    switch (state)
    {
    case isCut:
        return LVIS_CUT;
    case isDropHilited:
        return LVIS_DROPHILITED;
    case isFocused:
        return LVIS_FOCUSED;
    case isSelected:
        return LVIS_SELECTED;
    // No bit: reading this state gives false and setting it changes nothing.
    case isNone:
        break;
    }
    return 0;
}

} // namespace

TListItem::TListItem(TListItems* owner) : m_owner(owner), m_subItems(this) {}

TListItem::~TListItem() = default;

void TListItem::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TListItem*>(source))
    {
        m_caption = other->m_caption;
        m_imageIndex = other->m_imageIndex;
        m_data = other->m_data;
        // Sent after the fields are set, since the list reads them from the item. Selection and
        // the other states aren't copied.
        m_owner->ItemChanged(this, LVIF_TEXT | LVIF_IMAGE);
        m_subItems.Assign(&other->m_subItems);
        return;
    }
    TPersistent::Assign(source);
}

HWND TListItem::Window() const
{
    TCustomListView* view = GetListView();
    // The index is looked up by a search of the list, so an item outside it counts as having no
    // window and no message goes out with -1.
    return view && view->HandleAllocated() && GetIndex() >= 0 ? view->GetHandle() : nullptr;
}

TCustomListView* TListItem::GetListView() const
{
    return m_owner ? m_owner->GetOwner() : nullptr;
}

void TListItem::SetCaption(const AnsiString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    m_owner->ItemChanged(this, LVIF_TEXT);
}

void TListItem::SetImageIndex(int value)
{
    if (value == m_imageIndex)
        return;
    m_imageIndex = value;
    m_owner->ItemChanged(this, LVIF_IMAGE);
}

void TListItem::SubItemsChanged()
{
    m_owner->SubItemsChanged(this);
}

bool TListItem::GetState(TItemState state) const
{
    const UINT bit = StateBit(state);
    if (HWND window = Window())
        return (SendMessageA(window, LVM_GETITEMSTATE, WPARAM(GetIndex()), LPARAM(bit)) & bit) != 0;
    return (m_state & bit) != 0;
}

void TListItem::SetState(TItemState state, bool value)
{
    const UINT bit = StateBit(state);
    if (HWND window = Window())
    {
        LVITEMA item{};
        // The mask limits the change to this one bit; the item's other states stay as they are.
        item.stateMask = bit;
        item.state = value ? bit : 0;
        SendMessageA(window, LVM_SETITEMSTATE, WPARAM(GetIndex()), reinterpret_cast<LPARAM>(&item));
        return;
    }
    // With bits 1 and 2 set, clearing 2 leaves 1.
    m_state = value ? m_state | bit : m_state & ~bit;
}

int TListItem::GetIndex() const
{
    return m_owner ? m_owner->IndexOf(this) : -1;
}

TPoint TListItem::GetPosition() const
{
    POINT p{};
    if (HWND window = Window())
        SendMessageA(window, LVM_GETITEMPOSITION, WPARAM(GetIndex()), reinterpret_cast<LPARAM>(&p));
    return TPoint(p);
}

void TListItem::Delete()
{
    // The list destroys this item here, so nothing may touch its members afterwards.
    m_owner->Delete(GetIndex());
}

void TListItem::MakeVisible(bool partialOK)
{
    if (HWND window = Window())
        SendMessageA(window, LVM_ENSUREVISIBLE, WPARAM(GetIndex()), partialOK ? TRUE : FALSE);
}

TRect TListItem::DisplayRect(TDisplayCode code) const
{
    RECT r{};
    if (HWND window = Window())
    {
        // Indexed by the code itself, so the order must follow the values of TDisplayCode.
        static const LONG kCodes[] = {LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL, LVIR_SELECTBOUNDS};
        // LVM_GETITEMRECT reads the wanted part from left and then overwrites the whole rectangle.
        r.left = kCodes[code];
        if (!SendMessageA(window, LVM_GETITEMRECT, WPARAM(GetIndex()), reinterpret_cast<LPARAM>(&r)))
            r = RECT{};
    }
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TListItem::Update()
{
    if (HWND window = Window())
        SendMessageA(window, LVM_UPDATE, WPARAM(GetIndex()), 0);
}

bool TListItem::EditCaption()
{
    // The message returns the handle of the edit control, or null when editing didn't start.
    if (HWND window = Window())
        return SendMessageA(window, LVM_EDITLABELA, WPARAM(GetIndex()), 0) != 0;
    return false;
}
