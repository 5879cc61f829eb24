// The "SysListView32" class: items with sub-items in four views (report with its header, icons,
// small icons, list), texts and images the parent may supply on request, single and extended
// selection, and the notifications that let the parent follow or refuse each step.
#include "controls/listview.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/listviewimpl.h"
#include "controls/mergesort.h"
#include "controls/notify.h"
#include "windows.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

namespace win32::controls::list
{

namespace
{

// Drives the list view window and holds the lookups shared with the rest of the control.
// ListViewProc takes a hold on the window's state, lets Message act on it, then brings the scroll
// bars up to date unless the message only reads or leaves that to the next paint. The state is
// created at WM_NCCREATE and only marked dead at WM_NCDESTROY, since calls further up the stack
// may still use it. Texts and images come from TextOf and ImageOf, which answer from the stored
// item or ask the parent through Send. Parent code may run during any Send, so indexes and the
// window are checked again afterwards.
constexpr int kDispText = 260;

// Header notifications: the list follows widths and order, turns clicks into LVN_COLUMNCLICK and
// passes the rest to its own parent, whose answer (a refusal) stands.
LRESULT HeaderNotify(ListView* lv, NMHDR* hdr)
{
    HWND hwnd = lv->hwnd;
    HWND parent = GetParent(hwnd);
    // Read before the parent sees the record, so the branches below follow the code the header
    // sent even if the handler alters the record.
    const UINT code = hdr->code;
    LRESULT answer = 0;
    // Custom draw is not passed on: the answer stays 0, the default, and the header paints itself.
    if (parent && code != NM_CUSTOMDRAW)
        answer = SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
    // The parent's handler may have destroyed the list. The hold taken in ListViewProc keeps lv
    // readable, so dead can still be tested here.
    if (!IsWindow(hwnd) || lv->dead)
        return answer;
    if (code == HDN_ITEMCLICKA && !(Style(lv) & LVS_NOSORTHEADER))
    {
        auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
        NMLISTVIEW lvn{};
        // The event concerns a column and no row, so iItem is -1 and the column travels in
        // iSubItem: a click on the header's third item arrives as -1 and 2.
        lvn.iItem = -1;
        lvn.iSubItem = nm->iItem;
        Send(lv, LVN_COLUMNCLICK, &lvn.hdr);
    }
    else if (code == HDN_ITEMCHANGEDA || code == HDN_TRACKA || code == HDN_ENDTRACKA || code == HDN_ENDDRAG)
    {
        // Every width is read back from the header, whichever item the record names, so one loop
        // serves tracking, changes and drags. A failed query leaves our width as it was. The order
        // is not stored here; after a drag the repaint alone is needed.
        for (size_t i = 0; i < lv->columns.size(); ++i)
        {
            HDITEMA hd{};
            hd.mask = HDI_WIDTH;
            if (SendMessageA(lv->header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&hd)))
                lv->columns[i].width = hd.cxy;
        }
        InvalidateAll(lv);
    }
    else if (code == HDN_DIVIDERDBLCLICKA && !answer)
    {
        // Reached only when the parent answered 0; any other answer suppresses the automatic fit.
        auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
        SetColumnWidth(lv, nm->iItem, LVSCW_AUTOSIZE);
    }
    return answer;
}

void SetView(ListView* lv, DWORD view)
{
    const DWORD style = DWORD(GetWindowLongA(lv->hwnd, GWL_STYLE));
    SetWindowLongA(lv->hwnd, GWL_STYLE, LONG((style & ~DWORD(LVS_TYPEMASK)) | (view & LVS_TYPEMASK)));
    // View and Style read this cached copy, so it has to be current before LayoutHeader runs.
    lv->style = DWORD(GetWindowLongA(lv->hwnd, GWL_STYLE));
    LayoutHeader(lv);
    InvalidateRect(lv->hwnd, nullptr, TRUE);
}

LRESULT Message(ListView* lv, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Messages that only read: the scroll bars need no second look after them.
bool Reads(UINT msg)
{
    // A reading message left out of this list only costs a needless SyncScrollBars. One that
    // changes the content or layout must not be added, or the bars would stay stale until a later
    // message syncs them.
    switch (msg)
    {
    case LVM_GETITEMA:
    case LVM_GETITEMTEXTA:
    case LVM_GETITEMSTATE:
    case LVM_GETNEXTITEM:
    case LVM_GETITEMCOUNT:
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT:
    case LVM_GETITEMPOSITION:
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
    case LVM_FINDITEMA:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETSELECTIONMARK:
    case LVM_GETCOLUMNA:
    case LVM_GETCOLUMNWIDTH:
    case LVM_GETCOLUMNORDERARRAY:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_GETHEADER:
    case LVM_GETEDITCONTROL:
    case LVM_GETSTRINGWIDTHA:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETIMAGELIST:
    case LVM_GETVIEW:
    case WM_GETFONT:
    case WM_GETDLGCODE:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Keeps the state alive while the message runs, as a handler may notify the parent and the
    // parent may destroy the window. At WM_NCCREATE there is no state yet, so the hold is empty.
    Hold hold(Get(hwnd));
    const LRESULT result = Message(hold.lv, hwnd, msg, wParam, lParam);
    // Item changes leave the bars to the next paint: filling a large list stays linear.
    if (msg == WM_NCDESTROY || msg == WM_DESTROY || msg == WM_NCPAINT || msg == LVM_INSERTITEMA ||
        msg == LVM_DELETEITEM || msg == LVM_SETITEMA || msg == LVM_SETITEMTEXTA || msg == WM_NOTIFY ||
        Reads(msg))
        return result;
    // A state created by this very message is not in the hold and is fetched again. The window is
    // then tested because the handler may have ended it.
    ListView* lv = hold.lv ? hold.lv : Get(hwnd);
    if (lv && !lv->dead && IsWindow(hwnd))
        SyncScrollBars(lv);
    return result;
}

void MakeHeader(ListView* lv)
{
    // Created without WS_VISIBLE and with no size; WM_CREATE calls LayoutHeader once the header
    // exists. The style bits must be chosen from the list's own style and extended style here, and
    // a later change of LVS_EX_HEADERDRAGDROP is carried over by LVM_SETEXTENDEDLISTVIEWSTYLE.
    DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(Style(lv) & LVS_NOSORTHEADER))
        style |= HDS_BUTTONS;
    if (lv->exStyle & LVS_EX_HEADERDRAGDROP)
        style |= HDS_DRAGDROP;
    lv->header = CreateWindowExA(0, WC_HEADERA, "", style, 0, 0, 0, 0, lv->hwnd, nullptr, nullptr, nullptr);
    if (lv->header)
        SendMessageA(lv->header, WM_SETFONT, reinterpret_cast<WPARAM>(lv->font), FALSE);
}

// Asks the parent for the row height of an owner-drawn list. It is repeated after a new font or
// image list, because the height offered to the parent comes from RowHeight.
void MeasureOwnerRows(ListView* lv)
{
    if (!(Style(lv) & LVS_OWNERDRAWFIXED))
        return;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = UINT(GetDlgCtrlID(lv->hwnd));
    // Offered as the default: a parent that ignores the message leaves it in place.
    mis.itemHeight = UINT(RowHeight(lv));
    HWND parent = GetParent(lv->hwnd);
    if (parent)
        SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // Keeps the height positive and bounded whatever the parent wrote: 0 becomes 1 and 5000
    // becomes 1024.
    lv->ownerRowHeight = std::clamp(int(mis.itemHeight), 1, 1024);
}

// Carries out one message on the state. Branches that notify the parent can be re-entered by
// messages the parent sends back, so a value kept across such a call may be out of date.
LRESULT Message(ListView* lv, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
    {
        // The state belongs to the window from here on. The style is taken from the creation
        // record so that Style works before WM_CREATE, and the font is a stock object that needs
        // no deletion.
        lv = new ListView;
        lv->hwnd = hwnd;
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam))
            lv->style = DWORD(cs->style);
        lv->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        win32::controls::AttachControlState(hwnd, lv);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Windows may send messages before WM_NCCREATE; with no state attached they get the default
    // handling.
    if (!lv)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_CREATE:
        // The style comes first because MakeHeader and MeasureOwnerRows both decide by it, and the
        // header must exist before LayoutHeader places it.
        lv->style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
        MakeHeader(lv);
        MeasureOwnerRows(lv);
        LayoutHeader(lv);
        return 0;
    case WM_DESTROY:
        // Stopped first, so no label edit can start while the items are being taken down. The
        // items go while the window still exists, so the parent can still be notified about them.
        KillTimer(hwnd, kEditTimer);
        // The parent frees what the items carry.
        DeleteAll(lv);
        if (lv->tips)
            DestroyWindow(lv->tips);
        lv->tips = nullptr;
        // Without LVS_SHAREIMAGELISTS the control owns the image lists it was given; with it they
        // stay the parent's and are only forgotten.
        if (!(Style(lv) & LVS_SHAREIMAGELISTS))
        {
            for (HIMAGELIST* list : {&lv->normal, &lv->small, &lv->state})
                if (*list)
                    ImageList_Destroy(*list);
        }
        lv->normal = lv->small = lv->state = nullptr;
        return 0;
    case WM_NCDESTROY:
        // The slot is cleared but the memory stays: callers further up the stack may still hold
        // lv, and dead tells them to stop.
        SetWindowLongPtrA(hwnd, 0, 0);
        lv->dead = true; // freed when the outermost message returns
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT:
    {
        PAINTSTRUCT ps{};
        // WM_PRINTCLIENT brings its own device context in wParam and wants the whole client area,
        // so it takes neither BeginPaint nor the update rectangle.
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        // Cleared after BeginPaint has validated the window and before Paint, so that an
        // invalidation made by a callback during painting is not wiped out.
        if (msg == WM_PAINT)
            lv->allInvalid = false;
        RECT clip{};
        if (msg == WM_PAINT)
            clip = ps.rcPaint;
        else
            GetClientRect(hwnd, &clip);
        if (dc)
            Paint(lv, dc, clip);
        if (msg == WM_PAINT)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids flicker; Paint therefore has to fill the
        // background itself.
        return 1;
    case WM_SETFONT:
        lv->font =
            wParam ? reinterpret_cast<HFONT>(wParam) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        // Zero drops the height measured with the old font. This must precede MeasureOwnerRows,
        // which offers RowHeight to the parent.
        lv->textHeight = 0;
        if (lv->header)
            SendMessageA(lv->header, WM_SETFONT, wParam, lParam);
        MeasureOwnerRows(lv);
        LayoutHeader(lv);
        if (LOWORD(lParam))
            InvalidateAll(lv);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lv->font);
    case WM_GETDLGCODE:
        // Without these flags a dialog would take the arrow keys to move the focus. Tab, Enter and
        // Escape are not claimed and stay with the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        lv->focused = true;
        InvalidateAll(lv);
        // Sent last, since the handler may destroy the list; nothing after it touches the state.
        SendNotifyCode(hwnd, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lv->focused = false;
        InvalidateAll(lv);
        SendNotifyCode(hwnd, NM_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateAll(lv);
        return 0;
    case WM_STYLECHANGED:
        // Style, View and OwnerData see only this copy, so a style changed from outside takes
        // effect here.
        lv->style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
        lv->textHeight = 0;
        LayoutHeader(lv);
        InvalidateAll(lv);
        return 0;
    case WM_SIZE:
        LayoutHeader(lv);
        SetScrollPos(lv, lv->top, lv->hpos, lv->vpos);
        InvalidateAll(lv);
        return 0;
    case WM_KEYDOWN:
        KeyDown(lv, wParam);
        return 0;
    case WM_CHAR:
        // Type-ahead takes printable characters above the space. GetKeyState is negative while a
        // key is down, so the last test keeps Ctrl combinations out.
        if (wParam > 0x20 && wParam < 0x100 && GetKeyState(VK_CONTROL) >= 0)
            TypeAhead(lv, char(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        Press(lv, lParam, msg == WM_RBUTTONDOWN);
        return 0;
    case WM_MOUSEMOVE:
        Move(lv, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        Release(lv, msg == WM_RBUTTONUP, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // With the capture gone the button's release may never arrive, so the press is forgotten;
        // -1 means none.
        lv->pressed = -1;
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    {
        // A pending edit timer is cancelled, so that a double click activates the item and does
        // not open its label.
        KillTimer(hwnd, kEditTimer);
        LVHITTESTINFO hit{};
        // The casts keep the sign: a coordinate of -1 would otherwise read as 65535.
        hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
        HitTest(lv, &hit, true);
        // A double click on blank space is still reported, with item -1.
        if (!(hit.flags & LVHT_ONITEM))
            hit.iItem = -1;
        // A false return ends the handling here, without LVN_ITEMACTIVATE.
        if (!SendActivate(lv, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, hit))
            return 0;
        // Valid is asked only now because the parent's double-click handler may have deleted the
        // item. The right button never activates.
        if (msg == WM_LBUTTONDBLCLK && Valid(lv, hit.iItem))
            SendActivate(lv, LVN_ITEMACTIVATE, hit);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kEditTimer)
        {
            // Window timers repeat, so this one is stopped at its first tick. The focused item and
            // the keyboard focus may both have changed while it ran and are checked again.
            KillTimer(hwnd, kEditTimer);
            if (Valid(lv, lv->focus) && GetFocus() == hwnd)
                BeginEdit(lv, lv->focus);
            return 0;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // An open label edit is ended first, keeping its text: false commits where
        // LVM_CANCELEDITLABEL passes true. If the edit does not end, the scroll is dropped.
        if (lv->edit && !EndEdit(lv, false))
            return 0;
        Scroll(lv, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (lv->edit && !EndEdit(lv, false))
            return 0;
        // Evaluated left to right, three rows for each wheel step. One step away from the user is
        // 120, so with rows of 20 pixels -120 / 120 * 3 * 20 gives -60, which is three rows up.
        ScrollBy(lv, 0, -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * RowHeight(lv));
        return 0;
    case WM_NOTIFY:
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Told apart by the sending window, not by code, as the header and the tooltip both report
        // to the list. Other senders get 0.
        if (hdr && lv->header && hdr->hwndFrom == lv->header)
            return HeaderNotify(lv, hdr);
        if (hdr && lv->tips && hdr->hwndFrom == lv->tips && hdr->code == TTN_GETDISPINFOA)
            return TipText(lv, reinterpret_cast<NMTTDISPINFOA*>(hdr));
        return 0;
    }
    case WM_DRAWITEM:
    {
        // The owner-drawn header items are the parent's to draw.
        HWND parent = GetParent(hwnd);
        return parent ? SendMessageA(parent, msg, wParam, lParam) : FALSE;
    }

    case LVM_GETBKCOLOR:
        // CLR_DEFAULT is stored as such and resolved at each query, so the answer follows a change
        // of the system colours.
        return LRESULT(lv->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : lv->bk);
    case LVM_SETBKCOLOR:
        lv->bk = COLORREF(lParam);
        InvalidateAll(lv);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return LRESULT(lv->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : lv->text);
    case LVM_SETTEXTCOLOR:
        lv->text = COLORREF(lParam);
        InvalidateAll(lv);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return LRESULT(lv->textBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : lv->textBk);
    case LVM_SETTEXTBKCOLOR:
        lv->textBk = COLORREF(lParam);
        InvalidateAll(lv);
        return TRUE;
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL  ? lv->normal
                                         : wParam == LVSIL_SMALL ? lv->small
                                         : wParam == LVSIL_STATE ? lv->state
                                                                 : nullptr);
    case LVM_SETIMAGELIST:
    {
        HIMAGELIST* slot = wParam == LVSIL_NORMAL  ? &lv->normal
                           : wParam == LVSIL_SMALL ? &lv->small
                           : wParam == LVSIL_STATE ? &lv->state
                                                   : nullptr;
        if (!slot)
            return 0;
        // The replaced list is handed back, not destroyed, so it becomes the caller's to free;
        // WM_DESTROY sees only what is in the slots by then.
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        // Column images are indexes into the small image list, so the header has to use the same
        // one.
        if (wParam == LVSIL_SMALL && lv->header)
            SendMessageA(lv->header, HDM_SETIMAGELIST, 0, lParam);
        MeasureOwnerRows(lv);
        InvalidateAll(lv);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT:
        return lv->count;
    case LVM_SETITEMCOUNT:
    {
        // Compared as an unsigned value before the cast, so a negative count looks huge and is
        // refused too.
        if (wParam > WPARAM(kMaxItems))
            return FALSE;
        const int n = int(wParam);
        // Without LVS_OWNERDATA the count is only a hint that reserves room; no item is added and
        // the reported count stays as it was.
        if (!OwnerData(lv))
        {
            lv->items.reserve(size_t(n));
            return TRUE;
        }
        // The edited item may be among those cut off, so the edit is cancelled rather than
        // committed.
        if (lv->edit)
            EndEdit(lv, true);
        // States are cleared while the entries still exist, as they cannot be reached after the
        // resize. Going from 10 items to 7 clears 7, 8 and 9; growing clears none.
        for (int i = n; i < lv->count; ++i)
            SetRawState(lv, i, 0);
        // Even when the parent owns the data there is one entry for each item, because StateOf and
        // LVM_GETITEMSTATE index this vector.
        lv->items.resize(size_t(n));
        lv->count = n;
        if (lv->mark >= n)
            lv->mark = -1;
        if (!(lParam & LVSICF_NOSCROLL))
            SetScrollPos(lv, lv->top, lv->hpos, lv->vpos);
        InvalidateAll(lv);
        return TRUE;
    }
    case LVM_GETITEMA:
        return GetItem(lv, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
        return SetItem(lv, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_INSERTITEMA:
        return Insert(lv, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(lv, int(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAll(lv);
    case LVM_GETNEXTITEM:
        return NextItem(lv, int(wParam), UINT(LOWORD(lParam)));
    case LVM_FINDITEMA:
        return FindItem(lv, int(wParam), reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_GETITEMRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || !Valid(lv, int(wParam)))
            return FALSE;
        const Parts p = PartsOf(lv, int(wParam));
        // On entry rc->left names the wanted part; the answer then overwrites it.
        switch (rc->left)
        {
        case LVIR_BOUNDS:
            *rc = p.bounds;
            return TRUE;
        case LVIR_ICON:
            *rc = p.icon;
            return TRUE;
        case LVIR_LABEL:
            *rc = p.label;
            return TRUE;
        case LVIR_SELECTBOUNDS:
            UnionRect(rc, &p.icon, &p.label);
            if (!IsRectEmpty(&p.state))
                UnionRect(rc, rc, &p.state);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case LVM_GETSUBITEMRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        // The maximum with 1 lets sub-item 0 through even when the list has no columns.
        if (!rc || !Valid(lv, int(wParam)) || View(lv) != LV_VIEW_DETAILS || rc->top < 0 ||
            rc->top >= std::max(1, int(lv->columns.size())))
            return FALSE;
        // Both inputs arrive in the rectangle and are copied out before the result overwrites it.
        const int sub = rc->top;
        const int code = rc->left;
        if (sub == 0)
        {
            const Parts p = PartsOf(lv, int(wParam));
            *rc = code == LVIR_ICON ? p.icon : code == LVIR_LABEL ? p.label : p.bounds;
            return TRUE;
        }
        *rc = SubItemRect(lv, int(wParam), sub);
        return TRUE;
    }
    case LVM_GETITEMPOSITION:
    {
        auto* pt = reinterpret_cast<POINT*>(lParam);
        if (!pt || !Valid(lv, int(wParam)))
            return FALSE;
        const RECT rc = ItemBounds(lv, int(wParam));
        *pt = POINT{rc.left, rc.top};
        return TRUE;
    }
    case LVM_GETSTRINGWIDTHA:
        return StringWidth(lv, reinterpret_cast<const char*>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
    {
        auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!hit)
            return -1;
        HitTest(lv, hit, msg == LVM_SUBITEMHITTEST);
        // The record is filled in either way; the return value is -1 when the point is on no item.
        return (hit->flags & LVHT_ONITEM) ? hit->iItem : -1;
    }
    case LVM_ENSUREVISIBLE:
        return Valid(lv, int(wParam)) && EnsureVisible(lv, int(wParam), lParam != 0);
    case LVM_SCROLL:
        if (lv->edit && !EndEdit(lv, false))
            return FALSE;
        ScrollBy(lv, int(wParam), int(lParam));
        return TRUE;
    case LVM_REDRAWITEMS:
        // Both ends are clamped, so a range of -5 to 1000000 over 10 items touches just 0 to 9.
        for (int i = std::max(0, int(wParam)); i <= int(lParam) && i < lv->count; ++i)
            InvalidateItem(lv, i);
        return TRUE;
    case LVM_UPDATE:
        InvalidateItem(lv, int(wParam));
        return TRUE;
    case LVM_ARRANGE:
        if (View(lv) != LV_VIEW_ICON && View(lv) != LV_VIEW_SMALLICON)
            return FALSE;
        // Only the two alignments are remembered; any other value keeps the current one. The view
        // goes back to its origin either way.
        lv->arrange = UINT(wParam) == LVA_ALIGNLEFT  ? LVA_ALIGNLEFT
                      : UINT(wParam) == LVA_ALIGNTOP ? LVA_ALIGNTOP
                                                     : lv->arrange;
        lv->hpos = lv->vpos = 0;
        InvalidateAll(lv);
        return TRUE;
    case LVM_EDITLABELA:
        // A negative index is a request to cancel the running edit.
        if (int(wParam) < 0)
        {
            EndEdit(lv, true);
            return 0;
        }
        return reinterpret_cast<LRESULT>(Valid(lv, int(wParam)) ? BeginEdit(lv, int(wParam)) : nullptr);
    case LVM_CANCELEDITLABEL:
        EndEdit(lv, true);
        return 0;
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(lv->edit);
    case LVM_GETCOLUMNA:
        return GetColumn(lv, int(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
        return SetColumn(lv, int(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_INSERTCOLUMNA:
        return InsertColumn(lv, int(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN:
    {
        const int index = int(wParam);
        if (index < 0 || index >= int(lv->columns.size()))
            return FALSE;
        // Our record and the header's item share one index, so both must be removed for the later
        // ones to keep matching. The items' sub-item texts are not touched.
        lv->columns.erase(lv->columns.begin() + index);
        if (lv->header)
            SendMessageA(lv->header, HDM_DELETEITEM, WPARAM(index), 0);
        InvalidateAll(lv);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
    {
        // The list view has no columns on screen, so the width of a cell stands in for the
        // column's.
        if (View(lv) == LV_VIEW_LIST)
            return CellSize(lv).cx;
        const int index = int(wParam);
        return index >= 0 && index < int(lv->columns.size()) ? lv->columns[size_t(index)].width : 0;
    }
    case LVM_SETCOLUMNWIDTH:
        // The sign of the low word matters: LVSCW_AUTOSIZE is -1 and arrives as 65535 if it is not
        // narrowed to short.
        return SetColumnWidth(lv, int(wParam), short(LOWORD(lParam)));
    case LVM_GETCOLUMNORDERARRAY:
    {
        auto* out = reinterpret_cast<int*>(lParam);
        const std::vector<int> order = ColumnOrder(lv);
        if (!out || int(wParam) < 0)
            return FALSE;
        // wParam is the room in the caller's array; no more than that is written, even when there
        // are more columns.
        const size_t n = std::min(size_t(wParam), order.size());
        std::copy_n(order.begin(), n, out);
        return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY:
    {
        // The array must name every column, so a count other than ours is refused before the
        // header sees it.
        if (!lv->header || int(wParam) != int(lv->columns.size()) || !lParam)
            return FALSE;
        const LRESULT r = SendMessageA(lv->header, HDM_SETORDERARRAY, wParam, lParam);
        InvalidateAll(lv);
        return r;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(lv->header);
    case LVM_GETVIEWRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || View(lv) == LV_VIEW_DETAILS)
            return FALSE;
        *rc = ViewRect(lv);
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return TopIndex(lv);
    case LVM_GETCOUNTPERPAGE:
        return PageCount(lv);
    case LVM_GETORIGIN:
    {
        auto* pt = reinterpret_cast<POINT*>(lParam);
        if (!pt || View(lv) == LV_VIEW_DETAILS || View(lv) == LV_VIEW_LIST)
            return FALSE;
        *pt = POINT{lv->hpos, lv->vpos};
        return TRUE;
    }
    case LVM_SETITEMSTATE:
    {
        const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
        // A negative index is let through on purpose: it stands for all items and is passed on to
        // SetState.
        if (!in || (int(wParam) >= 0 && !Valid(lv, int(wParam))))
            return FALSE;
        SetState(lv, int(wParam), in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return Valid(lv, int(wParam)) ? LRESULT(lv->items[size_t(wParam)].state & UINT(lParam)) : 0;
    case LVM_GETITEMTEXTA:
    {
        auto* in = reinterpret_cast<LVITEMA*>(lParam);
        if (!in || !Valid(lv, int(wParam)) || in->iSubItem < 0)
            return 0;
        const std::string text = TextOf(lv, int(wParam), in->iSubItem);
        CopyText(text, in->pszText, in->cchTextMax);
        // Measured on the caller's buffer, so the result counts the characters that fitted, not
        // the full text.
        return in->pszText && in->cchTextMax > 0 ? LRESULT(std::strlen(in->pszText)) : 0;
    }
    case LVM_SETITEMTEXTA:
    {
        const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
        if (!in || !Valid(lv, int(wParam)))
            return FALSE;
        // For this message the index comes in wParam and the caller need not set mask or iItem, so
        // a fresh record is built with the text alone.
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(wParam);
        item.iSubItem = in->iSubItem;
        item.pszText = in->pszText;
        return SetItem(lv, &item);
    }
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX:
        // The last argument selects what the comparison receives: item indexes for
        // LVM_SORTITEMSEX, the items' lParam values otherwise.
        return Sort(lv, reinterpret_cast<PFNLVCOMPARE>(lParam), LPARAM(wParam), msg == LVM_SORTITEMSEX);
    case LVM_GETSELECTEDCOUNT:
        return lv->selected;
    case LVM_GETITEMSPACING:
    {
        const SIZE s = CellSize(lv);
        return MAKELONG(s.cx, s.cy);
    }
    case LVM_SETICONSPACING:
    {
        // Taken before the change, as the caller gets the previous spacing back. Zero or negative
        // sizes are stored as 0.
        const SIZE old = CellSize(lv);
        const int cx = short(LOWORD(lParam));
        const int cy = short(HIWORD(lParam));
        lv->spacing = SIZE{cx > 0 ? cx : 0, cy > 0 ? cy : 0};
        InvalidateAll(lv);
        return MAKELONG(old.cx, old.cy);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
    {
        const DWORD old = lv->exStyle;
        // A mask of 0 means all bits. With old style 0x21, mask 0x20 and value 0, only 0x20 is
        // cleared and 0x01 remains.
        const DWORD mask = wParam ? DWORD(wParam) : ~DWORD(0);
        lv->exStyle = (old & ~mask) | (DWORD(lParam) & mask);
        if (lv->exStyle & LVS_EX_INFOTIP)
            MakeTips(lv);
        // The exclusive or is nonzero only when the drag bit changed, so the header's style is
        // rewritten just then.
        if (lv->header && ((old ^ lv->exStyle) & LVS_EX_HEADERDRAGDROP))
        {
            const LONG style = GetWindowLongA(lv->header, GWL_STYLE);
            SetWindowLongA(lv->header, GWL_STYLE,
                           (lv->exStyle & LVS_EX_HEADERDRAGDROP) ? (style | HDS_DRAGDROP)
                                                                 : (style & ~HDS_DRAGDROP));
        }
        InvalidateAll(lv);
        return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return LRESULT(lv->exStyle);
    case LVM_GETSELECTIONMARK:
        return lv->mark;
    case LVM_SETSELECTIONMARK:
    {
        const int old = lv->mark;
        lv->mark = Valid(lv, int(lParam)) ? int(lParam) : -1;
        return old;
    }
    case LVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(lv->tips);
    case LVM_SETVIEW:
        // The accepted view numbers 0 to 3 equal the LVS_ type bits, which is why SetView can
        // merge them into the style and View can return them. Larger values have no such bits and
        // are refused.
        if (wParam > LV_VIEW_LIST)
            return -1;
        SetView(lv, DWORD(wParam));
        return 1;
    case LVM_GETVIEW:
        return View(lv);
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void Free(ListView* lv)
{
    delete lv;
}

ListView* Get(HWND hwnd)
{
    return win32::controls::ControlState<ListView>(hwnd);
}

// Returns the cached style, so code that changes it must see that lv->style is refreshed, as
// WM_STYLECHANGED and SetView do.
DWORD Style(const ListView* lv)
{
    return lv->style;
}

int View(const ListView* lv)
{
    return int(Style(lv) & LVS_TYPEMASK);
}

// True when the parent keeps the data: TextOf and ImageOf then always ask it, and stored texts and
// images are ignored.
bool OwnerData(const ListView* lv)
{
    return Style(lv) & LVS_OWNERDATA;
}

// Notifies the parent and returns false if the list was destroyed meanwhile; the caller must then
// stop, and answer is left unwritten.
bool Send(ListView* lv, UINT code, NMHDR* record, LRESULT* answer)
{
    HWND hwnd = lv->hwnd;
    const LRESULT r = SendNotify(hwnd, code, record);
    if (lv->dead) // set when the window is destroyed; the state outlives it until the outermost message
                  // returns
        return false;
    if (answer)
        *answer = r;
    return true;
}

// An index out of range, such as -1 for no item, gives 0 and needs no check by the caller.
UINT StateOf(const ListView* lv, int index)
{
    return index >= 0 && index < lv->count ? lv->items[size_t(index)].state : 0;
}

// Returns the stored text or asks the parent for it. The result is a copy, as the parent can
// change the items at any later call.
std::string TextOf(ListView* lv, int index, int sub)
{
    if (!Valid(lv, index) || sub < 0)
        return {};
    const Item& item = lv->items[size_t(index)];
    bool callback = OwnerData(lv);
    if (!callback)
    {
        if (sub == 0)
        {
            if (!item.textCallback)
                return item.text;
        }
        else
        {
            // A sub-item never set is asked for, as the parent may supply every column's text.
            if (size_t(sub) <= item.subs.size())
            {
                // Sub-items are stored from 1, so sub-item 3 is subs[2] and exists only when subs
                // holds at least three cells.
                const Cell& cell = item.subs[size_t(sub - 1)];
                if (!cell.textCallback)
                    return cell.text;
            }
        }
    }
    char buffer[kDispText]{};
    NMLVDISPINFOA nm{};
    nm.item.mask = LVIF_TEXT;
    nm.item.iItem = index;
    nm.item.iSubItem = sub;
    nm.item.pszText = buffer;
    nm.item.cchTextMax = kDispText;
    nm.item.lParam = OwnerData(lv) ? 0 : item.lParam;
    if (!Send(lv, LVN_GETDISPINFOA, &nm.hdr))
        return {};
    // The parent may point at its own text instead of filling the buffer.
    const char* text = nm.item.pszText;
    if (!text || text == LPSTR_TEXTCALLBACKA)
        return {};
    // The length is bounded in case the terminator is missing: 259 characters in our buffer, 65536
    // in the parent's own text.
    std::string out(text, strnlen(text, text == buffer ? sizeof buffer - 1 : 1 << 16));
    // The parent asked to have its text kept, so the next call will not notify. The item is looked
    // up again by index because the handler may have changed the list and moved its storage.
    // Sub-item texts are not kept.
    if ((nm.item.mask & LVIF_DI_SETITEM) && sub == 0 && Valid(lv, index) && !OwnerData(lv))
    {
        lv->items[size_t(index)].text = out;
        lv->items[size_t(index)].textCallback = false;
    }
    return out;
}

// Works like TextOf, except that a sub-item never set has no image and the parent is not asked.
int ImageOf(ListView* lv, int index, int sub)
{
    if (!Valid(lv, index) || sub < 0)
        return I_IMAGENONE;
    const Item& item = lv->items[size_t(index)];
    int image = I_IMAGECALLBACK;
    if (!OwnerData(lv))
    {
        if (sub == 0)
            image = item.image;
        else
            image = size_t(sub) <= item.subs.size() ? item.subs[size_t(sub - 1)].image : I_IMAGENONE;
    }
    if (image != I_IMAGECALLBACK)
        return image;
    NMLVDISPINFOA nm{};
    nm.item.mask = LVIF_IMAGE;
    nm.item.iItem = index;
    nm.item.iSubItem = sub;
    // Preset, so a parent that does not answer yields no image rather than image 0.
    nm.item.iImage = I_IMAGENONE;
    nm.item.lParam = OwnerData(lv) ? 0 : item.lParam;
    if (!Send(lv, LVN_GETDISPINFOA, &nm.hdr))
        return I_IMAGENONE;
    if ((nm.item.mask & LVIF_DI_SETITEM) && sub == 0 && Valid(lv, index) && !OwnerData(lv))
        lv->items[size_t(index)].image = nm.item.iImage;
    return nm.item.iImage;
}

} // namespace win32::controls::list

namespace win32::controls
{

bool RegisterListViewClass()
{
    // Registered at the first call; later calls return that first result. CS_DBLCLKS is what makes
    // Windows send the double-click messages handled above.
    static const bool done = RegisterControlClass(WC_LISTVIEWA, list::ListViewProc, CS_DBLCLKS);
    return done;
}

} // namespace win32::controls
