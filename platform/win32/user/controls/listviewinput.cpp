// The list view's keyboard and mouse: moving the focus and the selection, type-ahead, presses, drags
// and releases, and the info tips over the items.
#include "controls/listviewimpl.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/notify.h"
#include "windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win32::controls::list
{

namespace
{

// GetKeyState is negative while a key is down. It gives the keys as they were for the message
// being handled, not as they are by now.
UINT KeyFlags()
{
    UINT flags = 0;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= LVKF_SHIFT;
    if (GetKeyState(VK_MENU) < 0)
        flags |= LVKF_ALT;
    return flags;
}

} // namespace

// A hit outside the items is still sent, with state and lParam left at zero. Owner data lists keep
// states in items as well, so the state is read for them too, but the lParam is not.
bool SendActivate(ListView* lv, UINT code, const LVHITTESTINFO& hit)
{
    NMITEMACTIVATE nm{};
    nm.iItem = hit.iItem;
    nm.iSubItem = hit.iSubItem;
    nm.ptAction = hit.pt;
    nm.uKeyFlags = KeyFlags();
    if (Valid(lv, hit.iItem))
    {
        nm.uNewState = nm.uOldState = lv->items[size_t(hit.iItem)].state;
        nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(hit.iItem)].lParam;
    }
    return Send(lv, code, &nm.hdr);
}

namespace
{

// Moves the focus by keyboard: alone with Ctrl, extending from the mark with Shift, else with
// the selection.
void GoTo(ListView* lv, int index)
{
    // std::clamp needs a lower bound no higher than the upper one, and an empty list would give 0
    // and -1.
    if (lv->count == 0)
        return;
    // Callers may pass an index beyond either end: a page of 8 up from item 2 arrives as -6 and
    // becomes 0.
    index = std::clamp(index, 0, lv->count - 1);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    bool alive = true;
    // With LVS_SINGLESEL, Ctrl cannot part the focus from the selection, so the item is selected
    // as without it.
    if (shift)
        alive = SelectRange(lv, index, ctrl);
    else if (ctrl && !(Style(lv) & LVS_SINGLESEL))
        alive = SetState(lv, index, LVIS_FOCUSED, LVIS_FOCUSED);
    else
        alive = SelectOnly(lv, index);
    if (alive && Valid(lv, index))
        EnsureVisible(lv, index, false);
}

} // namespace

void TypeAhead(ListView* lv, char ch)
{
    const DWORD now = DWORD(GetMessageTime());
    // The letters start over after a second's pause. The unsigned difference stays right when the
    // message time wraps around.
    if (now - lv->searchTime > 1000)
        lv->search.clear();
    lv->searchTime = now;
    lv->search += ch;
    if (lv->count == 0)
        return;
    // The same letter again steps through the items starting with it.
    std::string key = lv->search;
    // "bbb" shrinks to "b", while "ba" stays whole. The key is never empty, since a character was
    // just added.
    if (std::all_of(key.begin(), key.end(), [&](char c) { return std::tolower(c) == std::tolower(key[0]); }))
        key = key.substr(0, 1);
    LVFINDINFOA find{};
    find.flags = LVFI_PARTIAL | LVFI_WRAP;
    find.psz = key.c_str();
    // A single letter searches on from the focus to reach the next match. A longer key starts one
    // item earlier, so that the focused item can go on matching while its name is typed.
    const int start = key.size() == 1 ? lv->focus : lv->focus - 1;
    const int found = FindItem(lv, start, &find);
    // The search may ask the parent for texts, so the window is checked before the selection
    // changes.
    if (Valid(lv, found) && IsWindow(lv->hwnd))
    {
        SelectOnly(lv, found);
        if (Valid(lv, found))
            EnsureVisible(lv, found, false);
    }
}

void KeyDown(ListView* lv, WPARAM vk)
{
    HWND hwnd = lv->hwnd;
    NMLVKEYDOWN kd{};
    kd.wVKey = WORD(vk);
    if (!Send(lv, LVN_KEYDOWN, &kd.hdr))
        return;
    // Read after the notification, in which the parent may have moved the focus or changed the
    // items.
    const int focus = lv->focus;
    const int view = View(lv);
    const int page = std::max(1, PageCount(lv));
    // Without a valid focus every arrow leads to item 0; with no neighbour in that direction the
    // focus stays put.
    auto neighbour = [&](UINT direction)
    {
        if (!Valid(lv, focus))
            return 0;
        const int n = Neighbour(lv, focus, direction);
        return n < 0 ? focus : n;
    };
    switch (vk)
    {
    case VK_UP:
        GoTo(lv, neighbour(LVNI_ABOVE));
        break;
    case VK_DOWN:
        GoTo(lv, neighbour(LVNI_BELOW));
        break;
    case VK_LEFT:
        if (view == LV_VIEW_DETAILS)
            ScrollBy(lv, -8, 0);
        else
            GoTo(lv, neighbour(LVNI_TOLEFT));
        break;
    case VK_RIGHT:
        if (view == LV_VIEW_DETAILS)
            ScrollBy(lv, 8, 0);
        else
            GoTo(lv, neighbour(LVNI_TORIGHT));
        break;
    case VK_HOME:
        GoTo(lv, 0);
        break;
    case VK_END:
        GoTo(lv, lv->count - 1);
        break;
    case VK_PRIOR:
    {
        // First to the top of the page, then a page up.
        const int topIndex = TopIndex(lv);
        // With top row 10 and a page of 8, a focus at 15 goes to 10 first, and the next press
        // takes it to 2.
        GoTo(lv, focus > topIndex ? topIndex : focus - page);
        break;
    }
    case VK_NEXT:
    {
        const int bottom = TopIndex(lv) + page - 1;
        // The same going down: from 12 the focus goes to 17, the last row of the page, and then to
        // 25. GoTo cuts off what passes the end.
        GoTo(lv, focus < bottom && focus >= 0 ? bottom : focus + page);
        break;
    }
    case VK_SPACE:
        if (Valid(lv, focus))
        {
            if (GetKeyState(VK_CONTROL) < 0 && !(Style(lv) & LVS_SINGLESEL))
            {
                // Ctrl+Space toggles: the exclusive or turns a set selection bit into zero and a
                // clear one into a set one.
                const UINT s = lv->items[size_t(focus)].state & LVIS_SELECTED;
                SetState(lv, focus, s ^ LVIS_SELECTED, LVIS_SELECTED);
                lv->mark = focus;
            }
            else if (GetKeyState(VK_SHIFT) < 0)
                SelectRange(lv, focus, false);
            else
                SetState(lv, focus, LVIS_SELECTED, LVIS_SELECTED);
        }
        break;
    case VK_RETURN:
    {
        NMHDR nm{};
        // Activation needs a selected item and a control that outlived NM_RETURN.
        if (Send(lv, NM_RETURN, &nm) && IsWindow(hwnd) && lv->selected > 0)
        {
            LVHITTESTINFO hit{};
            hit.iItem = focus;
            SendActivate(lv, LVN_ITEMACTIVATE, hit);
        }
        break;
    }
    case VK_F2:
        if (Valid(lv, focus) && (Style(lv) & LVS_EDITLABELS))
            BeginEdit(lv, focus);
        break;
    case 'A':
        if (GetKeyState(VK_CONTROL) < 0 && !(Style(lv) & LVS_SINGLESEL))
            SetState(lv, -1, LVIS_SELECTED, LVIS_SELECTED);
        break;
    default:
        break;
    }
}

void Press(ListView* lv, LPARAM lParam, bool right)
{
    HWND hwnd = lv->hwnd;
    // A new press calls off the label edit that an earlier click had scheduled, so a double click
    // does not open it.
    KillTimer(hwnd, kEditTimer);
    if (lv->edit && !EndEdit(lv, false))
        return;
    if (GetFocus() != hwnd)
    {
        SetFocus(hwnd);
        if (!IsWindow(hwnd) || lv->dead)
            return;
    }
    LVHITTESTINFO hit{};
    // The casts keep the sign, as a captured mouse can be left of or above the window: 0xFFFB is
    // -5, not 65531.
    hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
    HitTest(lv, &hit, false);
    const int index = (hit.flags & LVHT_ONITEM) ? hit.iItem : -1;
    lv->pressed = -1;
    lv->pressRight = right;
    lv->pressAt = hit.pt;
    lv->editOnRelease = false;
    lv->selectOnRelease = -1;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool single = Style(lv) & LVS_SINGLESEL;
    // Release does nothing without the capture, so it is taken for a press on empty space as well.
    SetCapture(hwnd);
    if (!Valid(lv, index))
    {
        // A press on empty space clears the selection unless it is being extended.
        if (!ctrl && !shift)
            ClearAll(lv, LVIS_SELECTED, -1);
        return;
    }
    const bool wasSelected = lv->items[size_t(index)].state & LVIS_SELECTED;
    // Judged before this press changes the selection, so the click that first selects an item does
    // not also edit it.
    lv->editOnRelease = !right && !ctrl && !shift && wasSelected && index == lv->focus && lv->selected == 1 &&
                        (hit.flags & LVHT_ONITEMLABEL) && (Style(lv) & LVS_EDITLABELS);
    bool alive = true;
    if (shift && !single)
        alive = SelectRange(lv, index, ctrl);
    else if (ctrl && !single && !right)
    {
        // Ctrl toggles the selection, while the focus goes to the item either way and the mark
        // follows.
        alive = SetState(lv, index, wasSelected ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED);
        lv->mark = index;
    }
    else if (wasSelected && !right && !single && lv->selected > 1)
    {
        alive = SetState(lv, index, LVIS_FOCUSED, LVIS_FOCUSED);
        lv->selectOnRelease = index;
    }
    else if (!(wasSelected && right))
        alive = SelectOnly(lv, index);
    else
        alive = SetState(lv, index, LVIS_FOCUSED, LVIS_FOCUSED);
    if (!alive || !Valid(lv, index))
        return;
    // Set last, so that a drag or an edit can only follow from an item that survived the
    // selection's notifications.
    lv->pressed = index;
}

// Info tips: one tool over the item under the mouse; its text is asked with LVN_GETINFOTIP.
void MakeTips(ListView* lv)
{
    if (lv->tips)
        return;
    lv->tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                               0, 0, 0, lv->hwnd, nullptr, nullptr, nullptr);
    if (!lv->tips)
        return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // With TTF_SUBCLASS the tooltip sees the control's mouse messages by itself. The tool's
    // rectangle is empty at first, so no tip shows until TrackTip gives it one.
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = lv->hwnd;
    ti.uId = 1;
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(lv->tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(lv->tips, TTM_SETMAXTIPWIDTH, 0, 400);
}

namespace
{

void TrackTip(ListView* lv, POINT pt)
{
    if (!lv->tips || !(lv->exStyle & LVS_EX_INFOTIP))
        return;
    LVHITTESTINFO hit{};
    hit.pt = pt;
    HitTest(lv, &hit, false);
    const int item = (hit.flags & LVHT_ONITEM) ? hit.iItem : -1;
    // While the mouse stays on one item nothing is sent, otherwise each move would pop the tip
    // down again.
    if (item == lv->tipItem)
        return;
    lv->tipItem = item;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = lv->hwnd;
    ti.uId = 1;
    // Off the items the rectangle stays empty, which disables the tip.
    if (Valid(lv, item))
    {
        const Parts p = PartsOf(lv, item);
        UnionRect(&ti.rect, &p.icon, &p.label);
    }
    SendMessageA(lv->tips, TTM_POP, 0, 0);
    SendMessageA(lv->tips, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
}

} // namespace

LRESULT TipText(ListView* lv, NMTTDISPINFOA* info)
{
    info->lpszText = nullptr;
    info->szText[0] = '\0';
    const int item = lv->tipItem;
    if (!Valid(lv, item))
        return 0;
    char buffer[1024]{};
    NMLVGETINFOTIPA nm{};
    nm.dwFlags = LVGIT_UNFOLDED;
    nm.pszText = buffer;
    nm.cchTextMax = sizeof buffer;
    nm.iItem = item;
    nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(item)].lParam;
    if (!Send(lv, LVN_GETINFOTIPA, &nm.hdr))
        return 0;
    buffer[sizeof buffer - 1] = '\0';
    // The tooltip reads the text after this method has returned, so it must live in lv and not in
    // the local buffer.
    lv->tipText = buffer;
    info->lpszText = lv->tipText.empty() ? nullptr : lv->tipText.data();
    return 0;
}

void Move(ListView* lv, LPARAM lParam)
{
    TrackTip(lv, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
    if (lv->pressed < 0 || GetCapture() != lv->hwnd)
        return;
    const POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
    // Moving beyond the system's drag distance on either axis is enough to start a drag.
    if (std::abs(pt.x - lv->pressAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - lv->pressAt.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    // The press is cleared before the capture is given up and the parent notified, so one press
    // starts at most one drag, and its release neither edits nor selects.
    const int index = lv->pressed;
    lv->pressed = -1;
    lv->editOnRelease = false;
    lv->selectOnRelease = -1;
    ReleaseCapture();
    if (!Valid(lv, index))
        return;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.ptAction = lv->pressAt;
    nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
    Send(lv, lv->pressRight ? LVN_BEGINRDRAG : LVN_BEGINDRAG, &nm.hdr);
}

void Release(ListView* lv, bool right, LPARAM lParam)
{
    HWND hwnd = lv->hwnd;
    if (GetCapture() != hwnd)
        return;
    // The fields are copied first, because they are reset before the capture is released and the
    // selection changed, both of which can run other code.
    const bool edit = lv->editOnRelease && lv->pressed == lv->focus && Valid(lv, lv->focus);
    const int selectAlone = lv->selectOnRelease;
    lv->pressed = -1;
    lv->editOnRelease = false;
    lv->selectOnRelease = -1;
    ReleaseCapture();
    if (Valid(lv, selectAlone) && !SelectOnly(lv, selectAlone))
        return;
    LVHITTESTINFO hit{};
    hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
    HitTest(lv, &hit, true);
    if (!(hit.flags & LVHT_ONITEM))
        hit.iItem = -1;
    if (right)
    {
        NMITEMACTIVATE nm{};
        nm.iItem = hit.iItem;
        nm.iSubItem = hit.iSubItem;
        nm.ptAction = hit.pt;
        nm.uKeyFlags = KeyFlags();
        if (Valid(lv, hit.iItem))
        {
            nm.uNewState = nm.uOldState = lv->items[size_t(hit.iItem)].state;
            nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(hit.iItem)].lParam;
        }
        LRESULT answer = 0;
        if (!Send(lv, NM_RCLICK, &nm.hdr, &answer))
            return;
        // A right click the parent did not take asks for the context menu, at the pointer.
        if (answer == 0)
        {
            POINT at = hit.pt;
            ClientToScreen(hwnd, &at);
            SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
        }
        return;
    }
    // The edit only waits on the timer from here, so a double click still has time to arrive and
    // stop it.
    if (!SendActivate(lv, NM_CLICK, hit))
        return;
    if (edit)
        SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
}

} // namespace win32::controls::list
