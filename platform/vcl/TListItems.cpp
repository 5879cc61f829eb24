/*
 * Owns the items and keeps m_items in the same order as the window's rows, so a position in one is
 * an index in the other. Each row carries its item's pointer as its parameter, which leads back
 * from a row to its item. The view is told of each insertion after it is done and of each deletion
 * before. When the view supplies texts on request, rows hold callback markers instead of texts,
 * and a change only makes the window ask again.
 */
#include "TListItems.h"

#include "EListError.h"
#include "TCustomListView.h"
#include "controls/listview.h"

#include <algorithm>
#include <string>

TListItems::~TListItems() = default;

void TListItems::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TListItems*>(source))
    {
        BeginUpdate();
        Clear();
        for (int i = 0; i < other->GetCount(); ++i)
            Add()->Assign(other->GetItem(i));
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

HWND TListItems::Window() const
{
    return m_view && m_view->HandleAllocated() ? m_view->GetHandle() : nullptr;
}

TListItem* TListItems::Add()
{
    return Insert(GetCount());
}

TListItem* TListItems::Insert(int index)
{
    if (index < 0 || index > GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto owned = std::make_unique<TListItem>(this);
    TListItem* item = owned.get();
    // The item must be in the list before Put, which fetches it by index.
    m_items.insert(m_items.begin() + index, std::move(owned));
    if (HWND window = Window())
        Put(window, index);
    // Told last, so that the view finds the item in both the list and the window.
    if (m_view)
        m_view->InsertItem(item);
    return item;
}

void TListItems::Delete(int index)
{
    TListItem* item = GetItem(index);
    // The program hears of the item while it is still whole.
    if (m_view)
        m_view->Delete(item);
    // The view's handler may have changed the list, so the place is looked up again; -1 means the
    // item is already gone. The pointer is only compared here, not followed.
    index = IndexOf(item);
    if (index < 0)
        return;
    if (HWND window = Window())
        SendMessageA(window, LVM_DELETEITEM, WPARAM(index), 0);
    m_items.erase(m_items.begin() + index);
}

void TListItems::Clear()
{
    BeginUpdate();
    // Goes through Delete so that the view hears of each item. The count is read again each round,
    // as a handler may change it.
    while (!m_items.empty())
        Delete(GetCount() - 1);
    EndUpdate();
}

TListItem* TListItems::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[size_t(index)].get();
}

int TListItems::IndexOf(const TListItem* item) const
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& p) { return p.get() == item; });
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

// The parameter is only compared with the owned pointers, so one that belongs to no item here
// gives null without being followed.
TListItem* TListItems::FromParam(LPARAM param) const
{
    auto* item = reinterpret_cast<TListItem*>(param);
    return item && IndexOf(item) >= 0 ? item : nullptr;
}

void TListItems::BeginUpdate()
{
    // Calls nest and only the outermost one stops the redrawing. The count rises without a window
    // too, so that MoveToWindow can apply it later.
    if (m_updating++ == 0)
        if (HWND window = Window())
            SendMessageA(window, WM_SETREDRAW, FALSE, 0);
}

void TListItems::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored. After two BeginUpdate calls, the first
    // EndUpdate leaves 1 and returns; the second turns redrawing on.
    if (m_updating == 0 || --m_updating > 0)
        return;
    if (HWND window = Window())
    {
        SendMessageA(window, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window, nullptr, TRUE);
    }
}

void TListItems::Put(HWND window, int index)
{
    TListItem* item = m_items[size_t(index)].get();
    LVITEMA lvi{};
    lvi.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    lvi.iItem = index;
    const bool onRequest = m_view && m_view->GetTextsOnRequest();
    lvi.pszText = onRequest ? LPSTR_TEXTCALLBACKA : const_cast<char*>(item->m_caption.c_str());
    lvi.iImage = onRequest ? I_IMAGECALLBACK : item->m_imageIndex;
    lvi.lParam = reinterpret_cast<LPARAM>(item);
    lvi.state = item->m_state;
    lvi.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED;
    SendMessageA(window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lvi));
    // A new row holds no sub-item texts yet, whatever an earlier window held.
    item->m_shownSubItems = 0;
    // Sub-items never set are asked for too.
    if (!onRequest)
        PutSubItems(window, index);
}

void TListItems::PutSubItems(HWND window, int index)
{
    TListItem* item = m_items[size_t(index)].get();
    const int count = item->m_subItems.GetCount();
    // Texts the item no longer has are cleared in the window.
    for (int i = 0; i < std::max(count, item->m_shownSubItems); ++i)
    {
        const AnsiString text = i < count ? item->m_subItems.GetStrings(i) : AnsiString();
        LVITEMA lvi{};
        // Sub-item 0 is the caption, so the first further text goes to 1.
        lvi.iSubItem = i + 1;
        lvi.pszText = const_cast<char*>(text.c_str());
        SendMessageA(window, LVM_SETITEMTEXTA, WPARAM(index), reinterpret_cast<LPARAM>(&lvi));
    }
    item->m_shownSubItems = count;
}

void TListItems::ItemChanged(TListItem* item, UINT what)
{
    const int index = IndexOf(item);
    HWND window = Window();
    if (!window || index < 0)
        return;
    if (m_view && m_view->GetTextsOnRequest())
    {
        // The window holds callbacks: it only has to ask again.
        SendMessageA(window, LVM_UPDATE, WPARAM(index), 0);
        return;
    }
    LVITEMA lvi{};
    // Only the text and image are taken from what; both fields are filled below, but the window
    // uses just those the mask names.
    lvi.mask = what & (LVIF_TEXT | LVIF_IMAGE);
    lvi.iItem = index;
    lvi.pszText = const_cast<char*>(item->m_caption.c_str());
    lvi.iImage = item->m_imageIndex;
    SendMessageA(window, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&lvi));
}

void TListItems::SubItemsChanged(TListItem* item)
{
    const int index = IndexOf(item);
    if (m_view && m_view->GetTextsOnRequest())
    {
        if (HWND window = Window(); window && index >= 0)
            SendMessageA(window, LVM_UPDATE, WPARAM(index), 0);
        return;
    }
    // All the texts are sent again, as the call doesn't say which one changed.
    if (HWND window = Window(); window && index >= 0)
        PutSubItems(window, index);
}

void TListItems::MoveToWindow(HWND window)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        Put(window, i);
    // A new window starts with redrawing on, so an update begun earlier is applied to it here.
    // EndUpdate turns it on again.
    if (m_updating > 0)
        SendMessageA(window, WM_SETREDRAW, FALSE, 0);
}

void TListItems::KeepFromWindow(HWND window)
{
    const UINT mask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED;
    // Only the states are read back: captions, images and sub-items are already held by the items.
    for (int i = 0; i < GetCount(); ++i)
        m_items[size_t(i)]->m_state = UINT(SendMessageA(window, LVM_GETITEMSTATE, WPARAM(i), LPARAM(mask)));
}

// Brings m_items into the order of the window's rows, found through each row's parameter. The list
// is left untouched if the counts differ or a row's item isn't found.
void TListItems::TakeOrderFromWindow(HWND window)
{
    const int count = int(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
    if (count != GetCount())
        return;
    std::vector<int> from;
    from.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        LVITEMA lvi{};
        lvi.mask = LVIF_PARAM;
        lvi.iItem = i;
        SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lvi));
        const int at = IndexOf(reinterpret_cast<TListItem*>(lvi.lParam));
        if (at < 0)
            return; // not ours: keep the old order rather than lose items
        from.push_back(at);
    }
    // Moved only after every place is known, because IndexOf searches m_items and moving empties
    // its slots. If the rows show old items 2, 0 and 1, from is {2, 0, 1} and old item 2 becomes
    // the first.
    std::vector<std::unique_ptr<TListItem>> ordered(m_items.size());
    for (int i = 0; i < count; ++i)
        ordered[size_t(i)] = std::move(m_items[size_t(from[size_t(i)])]);
    m_items = std::move(ordered);
}
