/*
 * Keeps the items in one of two stores: the control's window while it has one, m_kept otherwise.
 * Each call asks Window() which one applies, and the message table lets the same code serve list
 * boxes and combo boxes. MoveToWindow and KeepFromWindow carry strings and objects from one store
 * to the other. The objects are plain pointers that are never freed here.
 */
#include "TItemStrings.h"

#include "EOutOfResources.h"
#include "TWinControl.h"

#include <algorithm>
#include <string>

// The entries are positional and must follow the order of the fields in Messages.
const TItemStrings::Messages TItemStrings::kListBox = {
    LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
    LB_GETTEXT,   LB_GETTEXTLEN,   LB_GETITEMDATA,  LB_SETITEMDATA,  WM_SETREDRAW,
};

const TItemStrings::Messages TItemStrings::kComboBox = {
    CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
    CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA,  CB_SETITEMDATA,  WM_SETREDRAW,
};

// The table is held by reference, so it must outlive this object, as the two static ones do.
TItemStrings::TItemStrings(TWinControl* control, const Messages& messages)
    : m_control(control), m_messages(messages)
{
}

HWND TItemStrings::Window() const
{
    return m_control->HandleAllocated() ? m_control->GetHandle() : nullptr;
}

void TItemStrings::CheckIndex(int index) const
{
    // Callers index straight after this check, so they count on IndexError not returning.
    if (index < 0 || index >= GetCount())
        IndexError(index);
}

int TItemStrings::GetCount() const
{
    if (HWND w = Window())
        return static_cast<int>(SendMessageA(w, m_messages.getCount, 0, 0));
    return static_cast<int>(m_kept.size());
}

AnsiString TItemStrings::GetStrings(int index) const
{
    CheckIndex(index);
    HWND w = Window();
    if (!w)
        return m_kept[size_t(index)].first;
    const LRESULT length = SendMessageA(w, m_messages.getTextLen, WPARAM(index), 0);
    // Covers both an empty string and the negative error result.
    if (length <= 0)
        return AnsiString();
    std::string buffer(size_t(length) + 1, '\0');
    const LRESULT got =
        SendMessageA(w, m_messages.getText, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    // The buffer has one extra byte for the terminator, which the returned count leaves out: for 5
    // characters it holds 6 and is cut to 5. An error result of -1 is clamped to 0 and gives an
    // empty string.
    buffer.resize(size_t(std::clamp<LRESULT>(got, 0, length)));
    return AnsiString(buffer.c_str());
}

TObject* TItemStrings::GetObjects(int index) const
{
    CheckIndex(index);
    if (HWND w = Window())
        return reinterpret_cast<TObject*>(SendMessageA(w, m_messages.getItemData, WPARAM(index), 0));
    return m_kept[size_t(index)].second;
}

void TItemStrings::SetObjects(int index, TObject* object)
{
    CheckIndex(index);
    if (HWND w = Window())
        SendMessageA(w, m_messages.setItemData, WPARAM(index), reinterpret_cast<LPARAM>(object));
    else
        m_kept[size_t(index)].second = object;
}

void TItemStrings::SetStrings(int index, const AnsiString& text)
{
    // Replaced in place, keeping the object (a sorted list puts the new string in its order).
    TObject* object = GetObjects(index);
    // The object was read first because deleting the item drops it. When sorted, Add returns the
    // place the new text got, which may differ from the old index, and the object is put back
    // there.
    Delete(index);
    if (m_sorted)
        index = Add(text);
    else
        Insert(index, text);
    SetObjects(index, object);
}

// Walks past equal strings too, so a new one goes behind them: adding b to a, b, b, d gives place
// 3.
int TItemStrings::SortedPlace(const AnsiString& text) const
{
    int place = 0;
    while (place < int(m_kept.size()) && CompareStrings(m_kept[size_t(place)].first, text) <= 0)
        ++place;
    return place;
}

int TItemStrings::Add(const AnsiString& text)
{
    if (HWND w = Window())
    {
        const LRESULT index =
            SendMessageA(w, m_messages.addString, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Negative results are the window's error codes, for a failure or for lack of space.
        if (index < 0)
            throw EOutOfResources("Unable to insert a line");
        return static_cast<int>(index);
    }
    const int index = m_sorted ? SortedPlace(text) : int(m_kept.size());
    m_kept.insert(m_kept.begin() + index, {text, nullptr});
    return index;
}

void TItemStrings::Insert(int index, const AnsiString& text)
{
    // An index equal to the count is allowed and appends. The given place is used even when the
    // list is sorted.
    if (index < 0 || index > GetCount())
        IndexError(index);
    if (HWND w = Window())
    {
        if (SendMessageA(w, m_messages.insertString, WPARAM(index), reinterpret_cast<LPARAM>(text.c_str())) <
            0)
            throw EOutOfResources("Unable to insert a line");
        return;
    }
    m_kept.insert(m_kept.begin() + index, {text, nullptr});
}

void TItemStrings::Delete(int index)
{
    CheckIndex(index);
    if (HWND w = Window())
        SendMessageA(w, m_messages.deleteString, WPARAM(index), 0);
    else
        m_kept.erase(m_kept.begin() + index);
}

void TItemStrings::Clear()
{
    if (HWND w = Window())
        SendMessageA(w, m_messages.resetContent, 0, 0);
    m_kept.clear();
}

void TItemStrings::SetSorted(bool value)
{
    m_sorted = value;
    // Only the kept list is reordered; with a window just the flag changes here. The stable sort
    // leaves equal strings in their order, and each object moves with its string.
    if (value && !Window())
        std::stable_sort(m_kept.begin(), m_kept.end(),
                         [this](const auto& a, const auto& b)
                         { return CompareStrings(a.first, b.first) < 0; });
}

void TItemStrings::MoveToWindow(HWND window)
{
    for (const auto& [text, object] : m_kept)
    {
        const LRESULT index =
            SendMessageA(window, m_messages.addString, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // A sorted window may place the string anywhere, so the object goes to the index it
        // returned, not to a running count.
        if (index >= 0)
            SendMessageA(window, m_messages.setItemData, WPARAM(index), reinterpret_cast<LPARAM>(object));
    }
    m_kept.clear();
}

// Must run while the control still reports this window as its handle: GetStrings and GetObjects
// find it through Window(), and without it they would look in the list just cleared.
void TItemStrings::KeepFromWindow(HWND window)
{
    m_kept.clear();
    const int count = static_cast<int>(SendMessageA(window, m_messages.getCount, 0, 0));
    for (int i = 0; i < count; ++i)
        m_kept.emplace_back(GetStrings(i), GetObjects(i));
}

void TItemStrings::SetUpdateState(bool updating)
{
    if (HWND w = Window())
    {
        SendMessageA(w, m_messages.setRedraw, updating ? FALSE : TRUE, 0);
        // Changes made while redrawing was off weren't painted, so the whole window is drawn
        // again.
        if (!updating)
            InvalidateRect(w, nullptr, TRUE);
    }
}
