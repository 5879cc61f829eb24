/*
 * Runs a combo box as a window that holds no items itself: a list keeps the items and the
 * selection, and an edit control, for the kinds with typing, keeps the text. Item messages go on
 * to the list and its answers become the result, while keys reach Key from both the window and the
 * hooked edit. Code that changes the selection has to call ShowSelection to bring the field up to
 * date. The parent can destroy the window during a notification, so code that goes on afterwards
 * must check with Alive first.
 */
#include "controls/combobox.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/listboximpl.h"
#include "windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win32::controls
{

namespace
{

constexpr int kEditId = 1001;
constexpr int kListId = 1000;

// One record per window, attached in WM_NCCREATE and given up in WM_NCDESTROY. For
// CBS_DROPDOWNLIST edit stays null, and much of the code chooses its path by that.
struct Combo
{
    HWND hwnd = nullptr;
    HWND parent = nullptr;
    HWND list = nullptr;
    HWND edit = nullptr;
    WNDPROC editProc = nullptr;
    DWORD kind = CBS_DROPDOWN;
    bool dropped = false;
    bool focused = false;
    bool extendedUI = false;
    // Set while ShowSelection writes the edit's text, so Command does not report that change as
    // typing.
    bool settingText = false;
    int selAtDrop = -1;
    int reportedSel = -1; // the selection the parent last heard of while dropped
    // Height of the closed box, 6 more than its item part. The button, the field and the position
    // of a simple box's list all derive from it.
    int fieldHeight = 20;
    int dropHeight = 100;
    // A minimum only: DropRect does not make the list narrower than the box.
    int droppedWidth = 0;
    HFONT font = nullptr;
};

Combo* Get(HWND hwnd)
{
    return ControlState<Combo>(hwnd);
}

bool Alive(HWND hwnd, Combo* cb)
{
    // The record is compared too, since a handle can be reused by a new window. cb itself is not
    // read, so a pointer that may be freed can be passed, provided the caller saved hwnd before
    // the call that could destroy it.
    return IsWindow(hwnd) && Get(hwnd) == cb;
}

// Sends a notification to the parent; false when the combo box did not survive it.
bool Notify(Combo* cb, int code)
{
    HWND hwnd = cb->hwnd;
    SendMessageA(cb->parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                 reinterpret_cast<LPARAM>(hwnd));
    return Alive(hwnd, cb);
}

LRESULT List(Combo* cb, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
{
    // CB_ERR and LB_ERR are both -1, so to callers a missing list looks like a failed request.
    return cb->list ? SendMessageA(cb->list, msg, wParam, lParam) : CB_ERR;
}

int CurSel(Combo* cb)
{
    return static_cast<int>(List(cb, LB_GETCURSEL));
}

std::string ItemText(Combo* cb, int i)
{
    LRESULT len = List(cb, LB_GETTEXTLEN, i);
    // A list without strings holds only item data, and LB_GETTEXT would copy that value instead of
    // text, so the result is empty. An index out of range fails the length query and gives an
    // empty string too.
    if (len < 0 || !(GetWindowLongA(cb->list, GWL_STYLE) & LBS_HASSTRINGS))
        return {};
    std::string s(static_cast<size_t>(len) + 1, '\0');
    List(cb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
}

RECT ButtonRect(Combo* cb)
{
    RECT rc{};
    GetClientRect(cb->hwnd, &rc);
    // The button takes a scroll bar's width inside a 2 pixel border: in a client 120 wide with a
    // bar 17 wide it spans 101 to 118.
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{rc.right - 2 - w, 2, rc.right - 2, cb->fieldHeight - 2};
}

RECT FieldRect(Combo* cb)
{
    RECT rc{};
    GetClientRect(cb->hwnd, &rc);
    // Ends one pixel before the button, at 100 in a client 120 wide with a 17 wide button; a
    // simple box has no button and uses the full width.
    RECT field{3, 3, rc.right - 3, cb->fieldHeight - 3};
    if (cb->kind != CBS_SIMPLE)
        field.right = ButtonRect(cb).left - 1;
    return field;
}

// Shows the chosen item in the selection field (the edit part, or the field drawn by the combo).
void ShowSelection(Combo* cb)
{
    if (cb->edit)
    {
        int sel = CurSel(cb);
        // The edit sends EN_UPDATE and EN_CHANGE from inside SetWindowTextA, so a flag set just
        // around the call is enough to hold them back.
        cb->settingText = true;
        SetWindowTextA(cb->edit, sel >= 0 ? ItemText(cb, sel).c_str() : "");
        cb->settingText = false;
        SendMessageA(cb->edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(cb->hwnd, nullptr, TRUE);
}

void Layout(Combo* cb)
{
    RECT rc{};
    GetClientRect(cb->hwnd, &rc);
    if (cb->edit)
    {
        RECT f = FieldRect(cb);
        MoveWindow(cb->edit, f.left, f.top, f.right - f.left, f.bottom - f.top, TRUE);
    }
    // A simple box's list fills what is below the field, and max keeps its height from going
    // negative in a window shorter than that. The popup of the other kinds is placed by Drop.
    if (cb->kind == CBS_SIMPLE && cb->list)
        MoveWindow(cb->list, 0, cb->fieldHeight, rc.right, std::max<LONG>(0, rc.bottom - cb->fieldHeight),
                   TRUE);
}

RECT DropRect(Combo* cb)
{
    RECT rc{};
    GetWindowRect(cb->hwnd, &rc);
    int width = std::max<int>(rc.right - rc.left, cb->droppedWidth);
    int items = std::max<int>(1, static_cast<int>(List(cb, LB_GETCOUNT)));
    int itemHeight = std::max<int>(1, static_cast<int>(List(cb, LB_GETITEMHEIGHT, 0)));
    // Five items 16 high need 5 * 16 + 2 = 82 and get it under a limit of 100, while ten items are
    // cut to 100. The next line keeps room for one whole item. The first item's height stands for
    // all of them.
    int height = std::min(cb->dropHeight, items * itemHeight + 2);
    height = std::max(height, itemHeight + 2);
    // Without room below the screen's bottom the list opens upwards.
    if (rc.bottom + height > GetSystemMetrics(SM_CYSCREEN) && rc.top - height >= 0)
        return RECT{rc.left, rc.top - height, rc.left + width, rc.top};
    return RECT{rc.left, rc.bottom, rc.left + width, rc.bottom + height};
}

void Drop(Combo* cb)
{
    if (cb->dropped || cb->kind == CBS_SIMPLE || !cb->list)
        return;
    HWND hwnd = cb->hwnd;
    // Sent first, so a parent that fills the list on CBN_DROPDOWN has done so before the selection
    // and the size are read.
    if (!Notify(cb, CBN_DROPDOWN))
        return;
    // Both start equal; selAtDrop then stays for a cancel, while reportedSel moves on with each
    // LBN_SELCHANGE.
    cb->selAtDrop = cb->reportedSel = CurSel(cb);
    RECT r = DropRect(cb);
    // SWP_NOACTIVATE leaves the focus with the combo box or its edit, whose loss of focus cancels
    // the open list.
    SetWindowPos(cb->list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (cb->selAtDrop >= 0)
        List(cb, LB_SETTOPINDEX, cb->selAtDrop);
    cb->dropped = true;
    // The list takes the mouse so a click anywhere else closes it.
    SetCapture(cb->list);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Closes the dropped list; a cancel puts back the selection it had when it opened.
void Close(Combo* cb, bool ok, bool notify = true)
{
    if (!cb->dropped)
        return;
    HWND hwnd = cb->hwnd;
    // Cleared first, so a call that comes back here while the capture and windows change finds the
    // list closed and returns.
    cb->dropped = false;
    if (GetCapture() == cb->list)
        ReleaseCapture();
    ShowWindow(cb->list, SW_HIDE);
    InvalidateRect(hwnd, nullptr, TRUE);
    // LB_SETCURSEL with -1 clears the selection, so a cancel also works when nothing was chosen at
    // the start.
    if (!ok && CurSel(cb) != cb->selAtDrop)
    {
        List(cb, LB_SETCURSEL, static_cast<WPARAM>(cb->selAtDrop));
        ShowSelection(cb);
    }
    if (!notify)
        return;
    // Only a selection the parent has not heard of is reported: opened at 2, moved to 4 and told
    // of 4, an accept sends no second CBN_SELCHANGE. That message comes before CBN_SELENDOK, and
    // CBN_CLOSEUP comes last.
    if (ok && CurSel(cb) != cb->reportedSel)
    {
        ShowSelection(cb);
        if (!Notify(cb, CBN_SELCHANGE))
            return;
    }
    if (!Notify(cb, ok ? CBN_SELENDOK : CBN_SELENDCANCEL))
        return;
    Notify(cb, CBN_CLOSEUP);
}

// Keys the combo box handles itself, whether they reached it or its edit part; true when used.
bool Key(Combo* cb, UINT msg, WPARAM vk)
{
    bool alt = msg == WM_SYSKEYDOWN;
    // F4 and Alt with Up or Down toggle the list; closing it this way accepts the selection.
    if (cb->kind != CBS_SIMPLE && (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))))
    {
        if (cb->dropped)
            Close(cb, true);
        else
            Drop(cb);
        return true;
    }
    if (alt)
        return false;
    // Only while the list is open; otherwise Enter and Escape are left to others, such as the
    // dialog.
    if (cb->dropped && (vk == VK_RETURN || vk == VK_ESCAPE))
    {
        Close(cb, vk == VK_RETURN);
        return true;
    }
    switch (vk)
    {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        if (cb->extendedUI && !cb->dropped && vk == VK_DOWN && cb->kind != CBS_SIMPLE)
        {
            Drop(cb);
            return true;
        }
        // The list does the moving, and the field follows when Command gets its LBN_SELCHANGE.
        List(cb, WM_KEYDOWN, vk);
        return true;
    case VK_HOME:
    case VK_END:
        if (cb->edit)
            return false; // the edit part moves its caret
        List(cb, WM_KEYDOWN, vk);
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK EditHook(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    Combo* cb = combo ? Get(combo) : nullptr;
    if (!cb || cb->edit != edit)
        return DefWindowProcA(edit, msg, wParam, lParam);
    WNDPROC proc = cb->editProc;
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && Key(cb, msg, wParam))
        return 0;
    if (msg == WM_CHAR && (wParam == '\r' || wParam == 0x1b) && IsWindow(combo) && Get(combo) == cb &&
        cb->dropped)
        return 0;
    if (msg == WM_GETDLGCODE)
    {
        LRESULT code = CallWindowProcA(proc, edit, msg, wParam, lParam);
        // While the list is open the edit asks for every key, so a dialog does not take Enter and
        // Escape for its own buttons before Key sees them. The record is checked again because the
        // edit's procedure ran in between.
        if (IsWindow(combo) && Get(combo) == cb && cb->dropped)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    return CallWindowProcA(proc, edit, msg, wParam, lParam);
}

void PaintArrow(HDC dc, const RECT& button, bool enabled, int shift)
{
    HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    int cx = (button.left + button.right) / 2 + shift;
    int cy = (button.top + button.bottom) / 2 - 1 + shift;
    for (int row = 0; row < 4; ++row)
    {
        // The rows are 7, 5, 3 and 1 pixels wide, which makes a triangle pointing down; shift
        // moves it one pixel while the list is open.
        RECT line{cx - 3 + row, cy + row - 1, cx + 4 - row, cy + row};
        FillRect(dc, &line, brush);
    }
}

void Paint(Combo* cb)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(cb->hwnd, &ps);
    RECT client{};
    GetClientRect(cb->hwnd, &client);
    bool enabled = IsWindowEnabled(cb->hwnd);
    RECT frame{0, 0, client.right, cb->fieldHeight};
    FillRect(dc, &frame, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    if (cb->kind != CBS_SIMPLE)
    {
        RECT button = ButtonRect(cb);
        FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge = button;
        DrawEdge(dc, &edge, cb->dropped ? BDR_SUNKENOUTER : EDGE_RAISED,
                 cb->dropped ? (BF_RECT | BF_FLAT) : BF_RECT);
        PaintArrow(dc, button, enabled, cb->dropped ? 1 : 0);
    }
    // An edit child paints the field itself, so this part is for boxes without one.
    if (!cb->edit)
    {
        RECT field = FieldRect(cb);
        int sel = CurSel(cb);
        DWORD style = static_cast<DWORD>(GetWindowLongA(cb->hwnd, GWL_STYLE));
        // The field loses its highlight while the list is open, even though the box has the focus.
        bool hot = cb->focused && !cb->dropped;
        HGDIOBJ oldFont = SelectObject(dc, cb->font ? cb->font : GetStockObject(DEFAULT_GUI_FONT));
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_COMBOBOX;
            dis.CtlID = static_cast<UINT>(GetDlgCtrlID(cb->hwnd));
            // With nothing selected this becomes 0xFFFFFFFF, and itemData is 0.
            dis.itemID = static_cast<UINT>(sel);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState =
                ODS_COMBOBOXEDIT | (hot ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            dis.hwndItem = cb->hwnd;
            dis.hDC = dc;
            dis.rcItem = field;
            dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(List(cb, LB_GETITEMDATA, sel)) : 0;
            SendMessageA(cb->parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        else
        {
            if (hot)
                FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                         : hot    ? COLOR_HIGHLIGHTTEXT
                                                  : COLOR_WINDOWTEXT));
            if (sel >= 0)
            {
                std::string text = ItemText(cb, sel);
                RECT textRect{field.left + 2, field.top, field.right - 1, field.bottom};
                DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
            if (hot)
                DrawFocusRect(dc, &field);
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(cb->hwnd, &ps);
}

// Owner-draw records from the list go to the combo box's parent as the combo box's own.
LRESULT ForwardOwnerDraw(Combo* cb, UINT msg, LPARAM lParam)
{
    // The list's record is changed in place and the same pointer is passed on, so what the parent
    // writes into it, such as itemHeight, gets back to the list. MEASUREITEMSTRUCT is the one of
    // the four with no hwndItem to replace.
    UINT id = static_cast<UINT>(GetDlgCtrlID(cb->hwnd));
    switch (msg)
    {
    case WM_MEASUREITEM:
    {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        mis->CtlType = ODT_COMBOBOX;
        mis->CtlID = id;
        break;
    }
    case WM_DRAWITEM:
    {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        dis->CtlType = ODT_COMBOBOX;
        dis->CtlID = id;
        dis->hwndItem = cb->hwnd;
        break;
    }
    case WM_DELETEITEM:
    {
        auto* dis = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        dis->CtlType = ODT_COMBOBOX;
        dis->CtlID = id;
        dis->hwndItem = cb->hwnd;
        break;
    }
    case WM_COMPAREITEM:
    {
        auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        cis->CtlType = ODT_COMBOBOX;
        cis->CtlID = id;
        cis->hwndItem = cb->hwnd;
        break;
    }
    default:
        break;
    }
    return SendMessageA(cb->parent, msg, id, lParam);
}

// The list's styles that follow the combo box's.
DWORD ListStyleOf(DWORD style)
{
    DWORD listStyle = 0;
    if (style & CBS_SORT)
        listStyle |= LBS_SORT;
    if (style & CBS_OWNERDRAWFIXED)
        listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE)
        listStyle |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_NOINTEGRALHEIGHT)
        listStyle |= LBS_NOINTEGRALHEIGHT;
    if (style & CBS_DISABLENOSCROLL)
        listStyle |= LBS_DISABLENOSCROLL;
    // Lists that draw themselves keep strings: the field and CB_GETLBTEXT read them.
    if ((style & CBS_HASSTRINGS) || !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
        listStyle |= LBS_HASSTRINGS;
    return listStyle;
}

// Each bit ListStyleOf can set has to be in this mask. WM_STYLECHANGED clears the masked bits and
// sets them anew, so a bit left out could be turned on later but not off again.
constexpr DWORD kFollowedListStyles = LBS_SORT | LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE |
                                      LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL | LBS_HASSTRINGS;

// The selection field's height: the owner of an owner-drawn combo box measures it (item -1).
void MeasureField(Combo* cb)
{
    int itemHeight = static_cast<int>(List(cb, LB_GETITEMHEIGHT, 0));
    DWORD style = static_cast<DWORD>(GetWindowLongA(cb->hwnd, GWL_STYLE));
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
    {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID(cb->hwnd));
        mis.itemID = static_cast<UINT>(-1);
        // The list's own item height is the starting value and holds if the parent leaves it
        // alone.
        mis.itemHeight = static_cast<UINT>(itemHeight);
        SendMessageA(cb->parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        itemHeight = std::clamp<int>(static_cast<int>(mis.itemHeight), 1, 255);
    }
    // Adds the 3 pixels above and below that FieldRect leaves out: an item height of 13 gives 19,
    // and one of 5 is raised to 8 and gives 14.
    cb->fieldHeight = std::max(itemHeight, 8) + 6;
}

void FitHeight(Combo* cb)
{
    if (cb->kind == CBS_SIMPLE)
        return;
    RECT rc{};
    GetClientRect(cb->hwnd, &rc);
    // The height asked for equals fieldHeight, so WM_WINDOWPOSCHANGING lets it through and leaves
    // dropHeight as it is.
    if (rc.bottom != cb->fieldHeight)
        SetWindowPos(cb->hwnd, nullptr, 0, 0, rc.right, cb->fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Create(Combo* cb, const CREATESTRUCTA* cs)
{
    HWND hwnd = cb->hwnd;
    DWORD style = static_cast<DWORD>(cs->style);
    // CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3; a style that names no kind is taken
    // as simple.
    cb->kind = style & 3 ? style & 3 : CBS_SIMPLE;
    cb->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    DWORD listStyle = LBS_NOTIFY | LBS_COMBOBOX | WS_VSCROLL | WS_BORDER | ListStyleOf(style);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
    // A simple box shows its list as a child inside itself. The other kinds need a popup, which
    // can reach past the box's edges and stays hidden until Drop shows it.
    if (cb->kind == CBS_SIMPLE)
        cb->list =
            CreateWindowExA(0, "ComboLBox", nullptr, listStyle | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, hwnd);
    else
        cb->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", nullptr,
                                   listStyle | WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, instance, hwnd);
    if (!cb->list || !Alive(hwnd, cb))
        return false;
    SendMessageA(cb->list, WM_SETFONT, reinterpret_cast<WPARAM>(cb->font), FALSE);
    int itemHeight = static_cast<int>(List(cb, LB_GETITEMHEIGHT, 0));
    // Comes before the sizing and layout below, which need fieldHeight. It may send WM_MEASUREITEM
    // to the parent, hence the check that follows.
    MeasureField(cb);
    if (!Alive(hwnd, cb))
        return false;
    if (cb->kind != CBS_DROPDOWNLIST)
    {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | (style & CBS_AUTOHSCROLL ? ES_AUTOHSCROLL : 0) |
                          (style & CBS_UPPERCASE ? ES_UPPERCASE : 0) |
                          (style & CBS_LOWERCASE ? ES_LOWERCASE : 0);
        cb->edit = CreateWindowExA(0, "Edit", nullptr, editStyle, 0, 0, 0, 0, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
        if (!Alive(hwnd, cb))
            return false;
        if (cb->edit)
        {
            SendMessageA(cb->edit, WM_SETFONT, reinterpret_cast<WPARAM>(cb->font), FALSE);
            cb->editProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(cb->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditHook)));
        }
    }
    // The height given at creation is the whole height with the list dropped.
    if (cb->kind != CBS_SIMPLE)
    {
        // A creation height of 120 with a field of 19 leaves 101 for the list; too small a height
        // still leaves room for one item.
        cb->dropHeight = std::max(cs->cy - cb->fieldHeight, itemHeight + 2);
        FitHeight(cb);
    }
    Layout(cb);
    return true;
}

LRESULT ComboMessage(Combo* cb, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case CB_ADDSTRING:
        return List(cb, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING:
        return List(cb, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING:
    {
        // Asked before the deletion, which can clear the selection or shift the indices.
        bool wasSelected = CurSel(cb) == static_cast<int>(wParam);
        LRESULT r = List(cb, LB_DELETESTRING, wParam);
        if (wasSelected && r != LB_ERR)
            ShowSelection(cb);
        return r;
    }
    case CB_RESETCONTENT:
        List(cb, LB_RESETCONTENT);
        if (Alive(cb->hwnd, cb))
            ShowSelection(cb);
        return CB_OKAY;
    case CB_GETCOUNT:
        return List(cb, LB_GETCOUNT);
    case CB_GETCURSEL:
        return CurSel(cb);
    case CB_SETCURSEL:
    {
        LRESULT r = List(cb, LB_SETCURSEL, wParam);
        // The field is updated but no CBN_SELCHANGE is sent, so a choice made by the program is
        // not reported back to it.
        ShowSelection(cb);
        return r;
    }
    case CB_SELECTSTRING:
    {
        LRESULT r = List(cb, LB_SELECTSTRING, wParam, lParam);
        if (r != LB_ERR)
            ShowSelection(cb);
        return r;
    }
    case CB_GETLBTEXT:
        return List(cb, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return List(cb, LB_GETTEXTLEN, wParam);
    case CB_FINDSTRING:
        return List(cb, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return List(cb, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA:
        return List(cb, LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA:
        return List(cb, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX:
        return List(cb, LB_GETTOPINDEX);
    case CB_SETTOPINDEX:
        return List(cb, LB_SETTOPINDEX, wParam);
    case CB_GETHORIZONTALEXTENT:
        return List(cb, LB_GETHORIZONTALEXTENT);
    case CB_SETHORIZONTALEXTENT:
        return List(cb, LB_SETHORIZONTALEXTENT, wParam);
    case CB_INITSTORAGE:
        return List(cb, LB_INITSTORAGE, wParam, lParam);
    case CB_DIR:
        return List(cb, LB_DIR, wParam, lParam);
    case CB_SETITEMHEIGHT:
    {
        int h = LOWORD(lParam);
        if (static_cast<int>(wParam) != -1)
            return List(cb, LB_SETITEMHEIGHT, wParam, lParam);
        if (h < 1 || h > 255)
            return CB_ERR;
        cb->fieldHeight = h + 6;
        FitHeight(cb);
        Layout(cb);
        InvalidateRect(cb->hwnd, nullptr, TRUE);
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        // Index -1 means the selection field. Setting 20 stores 26, and taking the 6 off again
        // reads back 20.
        if (static_cast<int>(wParam) == -1)
            return cb->fieldHeight - 6;
        return List(cb, LB_GETITEMHEIGHT, wParam);
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(cb);
        else if (cb->dropped)
        {
            // Closes quietly with the selection kept, then reports just CBN_CLOSEUP, without the
            // CBN_SELEND notifications that other ways of closing send.
            Close(cb, true, false);
            if (Alive(cb->hwnd, cb))
                Notify(cb, CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return cb->dropped;
    case CB_GETDROPPEDCONTROLRECT:
    {
        if (!lParam)
            return CB_ERR;
        RECT r{};
        if (cb->kind == CBS_SIMPLE)
            GetWindowRect(cb->list, &r);
        else
            r = DropRect(cb);
        // The answer covers the box and its list together, worked out by DropRect whether or not
        // the list is open. A simple box answers with its list's rectangle alone.
        if (cb->kind != CBS_SIMPLE)
        {
            RECT self{};
            GetWindowRect(cb->hwnd, &self);
            r.top = std::min(r.top, self.top);
            r.bottom = std::max(r.bottom, self.bottom);
        }
        *reinterpret_cast<RECT*>(lParam) = r;
        return CB_OKAY;
    }
    case CB_SETEXTENDEDUI:
        cb->extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return cb->extendedUI;
    case CB_GETDROPPEDWIDTH:
    {
        RECT r{};
        GetWindowRect(cb->hwnd, &r);
        return std::max<int>(cb->droppedWidth, r.right - r.left);
    }
    case CB_SETDROPPEDWIDTH:
        // Capped at 32767 before the cast, so a huge wParam cannot turn into a negative width.
        cb->droppedWidth = static_cast<int>(std::min<WPARAM>(wParam, 0x7fff));
        return cb->droppedWidth;
    case CB_LIMITTEXT:
        return cb->edit ? SendMessageA(cb->edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL:
        return cb->edit ? SendMessageA(cb->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        // The halves are sign-extended so that 0xFFFF arrives as -1: start 0 with end -1 selects
        // all the text. The comma makes the result TRUE, whatever EM_SETSEL returns.
        return cb->edit ? (SendMessageA(cb->edit, EM_SETSEL,
                                        static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                                        static_cast<short>(HIWORD(lParam))),
                           TRUE)
                        : CB_ERR;
    default:
        return CB_ERR;
    }
}

LRESULT Command(Combo* cb, WPARAM wParam, LPARAM lParam)
{
    HWND from = reinterpret_cast<HWND>(lParam);
    WORD code = HIWORD(wParam);
    // The null test matters: lParam is 0 for menu commands, and a box without an edit has a null
    // edit, so a bare comparison there would match.
    if (from && from == cb->list)
    {
        if (code == LBN_SELCHANGE)
        {
            // Noted before the parent hears of it, so a Close that follows does not report the
            // same selection twice.
            cb->reportedSel = CurSel(cb);
            ShowSelection(cb);
            Notify(cb, CBN_SELCHANGE);
        }
        else if (code == LBN_DBLCLK && cb->kind == CBS_SIMPLE)
            Notify(cb, CBN_DBLCLK);
        return 0;
    }
    if (from && from == cb->edit)
    {
        if (code == EN_CHANGE && !cb->settingText)
            Notify(cb, CBN_EDITCHANGE);
        else if (code == EN_UPDATE && !cb->settingText)
            Notify(cb, CBN_EDITUPDATE);
        else if (code == EN_SETFOCUS)
        {
            cb->focused = true;
            Notify(cb, CBN_SETFOCUS);
        }
        else if (code == EN_KILLFOCUS)
        {
            cb->focused = false;
            HWND hwnd = cb->hwnd;
            Close(cb, false);
            if (Alive(hwnd, cb))
                Notify(cb, CBN_KILLFOCUS);
        }
    }
    return 0;
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Combo* cb = Get(hwnd);
    if (msg == WM_NCCREATE)
    {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        cb = new Combo;
        cb->hwnd = hwnd;
        // Set here and not again, so notifications keep going to the window named at creation.
        cb->parent = cs->hwndParent;
        AttachControlState(hwnd, cb);
        // The scroll bar styles are meant for the list: the box itself shows none.
        const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        if (style & (WS_VSCROLL | WS_HSCROLL))
            SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!cb)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The CB_ messages form one number range and are handled apart; those ComboMessage does not
    // know get CB_ERR, not the default procedure.
    if (msg >= CB_GETEDITSEL && msg <= CB_INITSTORAGE)
        return ComboMessage(cb, msg, wParam, lParam);
    switch (msg)
    {
    case WM_CREATE:
        return Create(cb, reinterpret_cast<CREATESTRUCTA*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
        // Closed without notifications, as the window is already going away.
        if (cb->dropped)
            Close(cb, false, false);
        break;
    case WM_NCDESTROY:
        // The drop-down is a popup owned by us but not our child: it goes with us.
        if (cb->list && cb->kind != CBS_SIMPLE && IsWindow(cb->list))
            DestroyWindow(cb->list);
        FreeControlState(hwnd, cb);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_STYLECHANGED:
        // Owner-draw styles may be given after creation: the list follows and the owner measures again.
        if (static_cast<int>(wParam) == GWL_STYLE && cb->list)
        {
            DWORD listStyle = static_cast<DWORD>(GetWindowLongA(cb->list, GWL_STYLE));
            DWORD wanted = (listStyle & ~kFollowedListStyles) |
                           ListStyleOf(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)));
            if (wanted != listStyle)
                SetWindowLongA(cb->list, GWL_STYLE, static_cast<LONG>(wanted));
            if (!Alive(hwnd, cb))
                return 0;
            MeasureField(cb);
            if (!Alive(hwnd, cb))
                return 0;
            FitHeight(cb);
            Layout(cb);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT:
        Paint(cb);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_WINDOWPOSCHANGING:
    {
        // A drop-down box keeps its field's height: a taller size given later is the height of the
        // dropped list, as the size given at creation is.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (cb->kind != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE) && pos->cy != cb->fieldHeight)
        {
            // A resize to 150 with a field of 20 sets dropHeight to 130 while the window stays 20
            // high. A smaller size than the field leaves dropHeight alone.
            if (pos->cy > cb->fieldHeight)
                cb->dropHeight = pos->cy - cb->fieldHeight;
            pos->cy = cb->fieldHeight;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE:
        Layout(cb);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        if (cb->edit)
            EnableWindow(cb->edit, static_cast<BOOL>(wParam));
        if (!wParam)
            Close(cb, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        cb->font = reinterpret_cast<HFONT>(wParam);
        if (cb->edit)
            SendMessageA(cb->edit, WM_SETFONT, wParam, lParam);
        if (cb->list)
            SendMessageA(cb->list, WM_SETFONT, wParam, lParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(cb->font);
    case WM_SETTEXT:
        if (cb->edit)
            return SendMessageA(cb->edit, WM_SETTEXT, wParam, lParam);
        if (lParam)
        {
            // Without an edit the text can only choose an existing item. Starting at -1 searches
            // from the first one, and no match returns an error and changes nothing.
            int i = static_cast<int>(List(cb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
            if (i < 0)
                return CB_ERR;
            List(cb, LB_SETCURSEL, i);
            ShowSelection(cb);
        }
        return TRUE;
    case WM_GETTEXT:
    {
        if (cb->edit)
            return SendMessageA(cb->edit, WM_GETTEXT, wParam, lParam);
        if (!lParam || wParam == 0)
            return 0;
        int sel = CurSel(cb);
        std::string text = sel >= 0 ? ItemText(cb, sel) : std::string();
        // wParam counts the NUL: with room for 4, the text Monday is copied as Mon and 3 is
        // returned. A zero wParam has already returned, so the subtraction cannot wrap.
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
    {
        if (cb->edit)
            return SendMessageA(cb->edit, WM_GETTEXTLENGTH, 0, 0);
        int sel = CurSel(cb);
        return sel >= 0 ? static_cast<LRESULT>(ItemText(cb, sel).size()) : 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (cb->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        // A box with an edit hands the focus on; CBN_SETFOCUS is then sent by Command when the
        // edit reports EN_SETFOCUS.
        if (cb->edit)
        {
            SetFocus(cb->edit);
            if (Alive(hwnd, cb) && cb->edit)
                SendMessageA(cb->edit, EM_SETSEL, 0, -1);
            return 0;
        }
        cb->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(cb, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // The edit's own EN_KILLFOCUS does the closing and reporting, so the focus passing to the
        // edit is not a loss.
        if (cb->edit)
            return 0;
        cb->focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        Close(cb, false);
        if (Alive(hwnd, cb))
            Notify(cb, CBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (Key(cb, msg, wParam))
            return 0;
        break;
    case WM_CHAR:
        // Characters from the space upwards go to the list for its search by typing; control
        // characters such as Enter are dropped.
        if (!cb->edit && wParam >= 0x20)
            List(cb, WM_CHAR, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        SetFocus(cb->edit ? cb->edit : hwnd);
        if (!Alive(hwnd, cb))
            return 0;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT button = ButtonRect(cb);
        // A drop-down list opens from a click anywhere on it. A CBS_DROPDOWN box opens only from
        // its button, as its field is for typing.
        if (cb->kind == CBS_DROPDOWNLIST || (cb->kind == CBS_DROPDOWN && PtInRect(&button, pt)))
        {
            if (cb->dropped)
                Close(cb, true);
            else
                Drop(cb);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
    {
        // Open, the list scrolls; closed, each notch chooses the next or previous item.
        if (cb->dropped || cb->kind == CBS_SIMPLE)
            return List(cb, msg, wParam, lParam);
        // Only whole notches count: a delta of 240 gives 2 steps, and 60 gives 0 and moves
        // nothing.
        int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        for (int i = 0; i < std::abs(notches) && Alive(hwnd, cb); ++i)
            List(cb, WM_KEYDOWN, notches > 0 ? VK_UP : VK_DOWN);
        return 0;
    }
    case WM_COMMAND:
        return Command(cb, wParam, lParam);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        return ForwardOwnerDraw(cb, msg, lParam);
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
        return SendMessageA(cb->parent, msg, wParam, lParam);
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // Answering -1 tells the list to treat the key in its usual way.
        return -1;
    default:
        if (msg == kComboListDone)
        {
            // A non-zero wParam accepts the list's selection, and zero cancels it.
            Close(cb, wParam != 0);
            return 0;
        }
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

bool RegisterComboBoxClass()
{
    // The list's class comes first, since Create needs it, and if that fails the combo box's own
    // is not tried. The static makes this run once.
    static const bool registered =
        RegisterComboListClass() && RegisterControlClass("ComboBox", ComboProc, CS_DBLCLKS);
    return registered;
}

} // namespace win32::controls
