/*
 * Owns the columns and mirrors them in the list view's window, where a column is known by its
 * index. Put sends one column, either as a new one or as a change. Adding at the end needs a
 * single Put, while Insert and Delete shift the later columns and so rebuild them all through
 * Renumber. Widths are read back before such a rebuild, because the user may have changed them in
 * the window.
 */
#include "TListColumns.h"

#include "EListError.h"
#include "TCustomListView.h"
#include "controls/listview.h"

#include <algorithm>
#include <string>

TListColumns::~TListColumns() = default;

void TListColumns::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TListColumns*>(source))
    {
        Clear();
        // Add puts a default column into the window, and the column's own Assign then updates it
        // there.
        for (int i = 0; i < other->GetCount(); ++i)
            Add()->Assign(other->GetItem(i));
        return;
    }
    TPersistent::Assign(source);
}

HWND TListColumns::Window() const
{
    return m_view && m_view->HandleAllocated() ? m_view->GetHandle() : nullptr;
}

TListColumn* TListColumns::Add()
{
    m_columns.push_back(std::make_unique<TListColumn>(this));
    if (HWND window = Window())
        Put(window, GetCount() - 1, LVM_INSERTCOLUMNA);
    return m_columns.back().get();
}

TListColumn* TListColumns::Insert(int index)
{
    if (index < 0 || index > GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    HWND window = Window();
    if (window)
        KeepFromWindow(window); // widths the user dragged stay
    // The window still holds the old number of columns, and that many must be removed from it.
    // Widths were read before the insertion because they are matched by index.
    const int shown = GetCount();
    m_columns.insert(m_columns.begin() + index, std::make_unique<TListColumn>(this));
    if (window)
        Renumber(window, shown);
    return m_columns[size_t(index)].get();
}

void TListColumns::Delete(int index)
{
    // Called only for its range check, which throws before anything is changed.
    GetItem(index);
    HWND window = Window();
    if (window)
        KeepFromWindow(window);
    const int shown = GetCount();
    m_columns.erase(m_columns.begin() + index);
    if (window)
        Renumber(window, shown);
}

// With three columns and one inserted at 1, shown is 3: columns 2, 1 and 0 are removed, then 0 to
// 3 are put in. Removing from the end keeps the remaining indexes valid.
void TListColumns::Renumber(HWND window, int shown)
{
    for (int i = shown - 1; i >= 0; --i)
        SendMessageA(window, LVM_DELETECOLUMN, WPARAM(i), 0);
    for (int i = 0; i < GetCount(); ++i)
        Put(window, i, LVM_INSERTCOLUMNA);
}

void TListColumns::Clear()
{
    // The window is emptied first, while GetCount still tells how many columns it has.
    if (HWND window = Window())
        for (int i = GetCount() - 1; i >= 0; --i)
            SendMessageA(window, LVM_DELETECOLUMN, WPARAM(i), 0);
    m_columns.clear();
}

TListColumn* TListColumns::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return m_columns[size_t(index)].get();
}

int TListColumns::IndexOf(const TListColumn* column) const
{
    auto it = std::find_if(m_columns.begin(), m_columns.end(),
                           [column](const auto& c) { return c.get() == column; });
    return it == m_columns.end() ? -1 : int(it - m_columns.begin());
}

void TListColumns::Put(HWND window, int index, UINT message)
{
    TListColumn* column = m_columns[size_t(index)].get();
    LVCOLUMNA lvc{};
    lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvc.fmt = column->m_alignment == taRightJustify ? LVCFMT_RIGHT
              : column->m_alignment == taCenter     ? LVCFMT_CENTER
                                                    : LVCFMT_LEFT;
    lvc.cx = column->m_width;
    // SendMessageA returns only after the window has handled the message, so lending it the
    // column's own buffer is enough; the cast is there because the field isn't const.
    lvc.pszText = const_cast<char*>(column->m_caption.c_str());
    lvc.iSubItem = index;
    SendMessageA(window, message, WPARAM(index), reinterpret_cast<LPARAM>(&lvc));
}

void TListColumns::MoveToWindow(HWND window)
{
    for (int i = 0; i < GetCount(); ++i)
        Put(window, i, LVM_INSERTCOLUMNA);
}

void TListColumns::KeepFromWindow(HWND window)
{
    for (int i = 0; i < GetCount(); ++i)
        m_columns[size_t(i)]->KeepWidth(int(SendMessageA(window, LVM_GETCOLUMNWIDTH, WPARAM(i), 0)));
}

void TListColumns::ColumnChanged(TListColumn* column)
{
    // A column not in the list gives -1 and is ignored.
    const int index = IndexOf(column);
    if (HWND window = Window(); window && index >= 0)
        Put(window, index, LVM_SETCOLUMNA);
}

int TListColumns::ColumnWidth(const TListColumn* column, int kept) const
{
    const int index = IndexOf(column);
    // Asks the window each time, so a divider the user dragged counts at once.
    if (HWND window = Window(); window && index >= 0)
        return int(SendMessageA(window, LVM_GETCOLUMNWIDTH, WPARAM(index), 0));
    return kept;
}
