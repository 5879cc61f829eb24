// Editing an item's label in place: LVN_BEGINLABELEDIT may refuse, LVN_ENDLABELEDIT carries the new
// text (none when cancelled) and a non-zero answer keeps it.
#include "controls/labeledit.h"
#include "controls/listviewimpl.h"
#include "windows.h"

#include <algorithm>
#include <cstring>

namespace win32::controls::list
{

namespace
{

// The size of the text buffer shown to the parent, its terminator included.
constexpr int kDispText = 260;

// Get may return null here, which Hold accepts. The hold has to begin before EndEdit, because the
// parent can destroy the control while it answers the notification.
void EndFromEdit(HWND owner, bool cancel)
{
    ListView* lv = Get(owner);
    Hold hold(lv);
    if (lv && lv->edit)
        EndEdit(lv, cancel);
}

} // namespace

// Returns null when the edit did not start or did not last. SetFocus, TextOf and the notification
// can all run the parent's code, hence the repeated checks of the window and the index.
HWND BeginEdit(ListView* lv, int index)
{
    HWND hwnd = lv->hwnd;
    if (lv->edit && !EndEdit(lv, false))
        return nullptr;
    if (index < 0 || index >= lv->count)
        return nullptr;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    if (!IsWindow(hwnd) || lv->dead || index >= lv->count)
        return nullptr;
    EnsureVisible(lv, index, false);
    const std::string text = TextOf(lv, index, 0);
    if (!IsWindow(hwnd) || lv->dead || index >= lv->count)
        return nullptr;
    char buffer[kDispText]{};
    // At most 259 characters are copied, so the zeroed last byte still ends the string. The edit
    // box is filled from text, not from this buffer.
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    NMLVDISPINFOA nm{};
    nm.item.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
    nm.item.iItem = index;
    nm.item.state = StateOf(lv, index);
    nm.item.pszText = buffer;
    nm.item.cchTextMax = kDispText;
    nm.item.lParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
    LRESULT refuse = 0;
    // lv->edit is tested again because the parent may have begun an edit of its own while
    // answering.
    if (!Send(lv, LVN_BEGINLABELEDITA, &nm.hdr, &refuse) || refuse || index >= lv->count || lv->edit)
        return nullptr;
    UpdateWindow(hwnd);
    const Parts p = PartsOf(lv, index);
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT rc = p.label;
    if (View(lv) == LV_VIEW_ICON)
        rc.bottom = rc.top + RowHeight(lv) + 2;
    else
        rc.right = std::max(rc.right, LONG(rc.left + 60));
    rc.left = std::max(LONG(0), rc.left - 1);
    // The box stops at the client's edge but may keep 20 pixels: with a left of 89 and a client
    // 100 wide, the limit is 109.
    rc.right = std::min(rc.right, std::max(LONG(rc.left + 20), client.right));
    HWND edit = CreateLabelEdit(hwnd, rc, text, lv->font, &EndFromEdit);
    if (!edit || !IsWindow(hwnd) || lv->dead)
        return nullptr;
    // The fields are set before the focus moves, so that an end reported during SetFocus finds the
    // edit; the return below notices if that happened.
    lv->edit = edit;
    lv->editing = index;
    SetFocus(edit);
    return !lv->dead && lv->edit == edit ? edit : nullptr;
}

// Returns false when the control did not survive, after which callers must stop. A nested call
// made while the edit is ending returns true and does nothing, so the parent is notified once.
bool EndEdit(ListView* lv, bool cancel)
{
    if (!lv->edit || lv->ending)
        return true;
    HWND hwnd = lv->hwnd;
    HWND edit = lv->edit;
    lv->ending = true;
    std::string text = LabelEditText(edit);
    const int index = lv->editing;
    if (GetFocus() == edit)
        SetFocus(hwnd);
    ShowWindow(edit, SW_HIDE);
    if (index >= 0 && index < lv->count)
    {
        NMLVDISPINFOA nm{};
        nm.item.mask = LVIF_TEXT | LVIF_PARAM;
        nm.item.iItem = index;
        // A null text tells the parent of a cancel. Otherwise the size counts the terminator:
        // "abc" is sent as 4.
        nm.item.pszText = cancel ? nullptr : text.data();
        nm.item.cchTextMax = cancel ? 0 : int(text.size()) + 1;
        nm.item.lParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
        LRESULT keep = 0;
        if (!Send(lv, LVN_ENDLABELEDITA, &nm.hdr, &keep))
        {
            DestroyWindow(edit);
            return false;
        }
        const int now = lv->editing; // the item may have moved while the parent answered
        // The text is stored only where the control owns it; for owner data and callback items it
        // stays with the parent.
        if (!cancel && keep && now >= 0 && now < lv->count && !OwnerData(lv) &&
            !lv->items[size_t(now)].textCallback)
            lv->items[size_t(now)].text = text;
    }
    // Cleared before the window is destroyed, so that code running during the destruction sees no
    // edit in progress.
    lv->edit = nullptr;
    lv->editing = -1;
    DestroyWindow(edit);
    lv->ending = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    return IsWindow(hwnd) && !lv->dead;
}

} // namespace win32::controls::list
