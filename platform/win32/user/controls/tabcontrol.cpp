// The "SysTabControl32" class: tabs in one scrolling row or in several rows (the selected tab's row
// kept next to the page), chosen by mouse or keyboard with a notification the parent may refuse.
#include "controls/tabcontrol.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/fontmetrics.h"
#include "controls/imagelist.h"
#include "controls/notify.h"
#include "controls/paintclient.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int kPadding = 6; // left and right of a tab's label
constexpr int kBorder = 2;  // the page's raised edge
constexpr int kSelLift = 2; // the selected tab stands out by this much
constexpr int kArrowWidth = 16;

// rect and row are results of Layout and are stale after a change until it runs again. extra holds
// extraBytes bytes from insertion on, zeros if no value was given.
struct TabItem
{
    std::string text;
    int image = -1;
    DWORD state = 0;
    std::vector<unsigned char> extra; // the program's bytes (an LPARAM by default)
    RECT rect{};                      // laid out, client coordinates
    int row = 0;
};

// Attached at WM_NCCREATE and freed at WM_NCDESTROY. Messages that change tabs, font or images
// invalidate without computing positions; Paint, a button press and the messages that answer with
// geometry call Layout first, which refreshes rows, arrows, first and the rectangles. New code
// that reads those must do the same. Choices by mouse and keyboard go through Choose, which asks
// and then tells the parent.
struct TabState
{
    std::vector<TabItem> items;
    size_t extraBytes = sizeof(LPARAM);
    // -1 when no tab is chosen, as in an empty control or after the chosen tab is deleted.
    int selected = -1;
    int focus = -1;
    int first = 0; // the first tab shown in a scrolling row
    int rows = 1;
    bool arrows = false;
    HFONT font = nullptr;
    // Borrowed, like the font: TCM_SETIMAGELIST hands the replaced list back to the caller and
    // does not destroy it.
    HIMAGELIST images = nullptr;
    SIZE fixed{0, 0}; // TCM_SETITEMSIZE
};

TabState* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<TabState>(hwnd);
}

LONG StyleOf(HWND hwnd)
{
    return LONG(GetWindowLongA(hwnd, GWL_STYLE));
}

HFONT FontOf(const TabState& s)
{
    return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

SIZE ImageSize(const TabState& s)
{
    int cx = 0, cy = 0;
    if (s.images)
        ImageList_GetIconSize(s.images, &cx, &cy);
    return SIZE{cx, cy};
}

// A height set by the program wins. Otherwise it is the taller of font and image plus six pixels:
// a 13 pixel font with 16 pixel images gives 22.
int TabHeight(HWND hwnd, const TabState& s)
{
    if (s.fixed.cy > 0)
        return s.fixed.cy;
    const TEXTMETRICA tm = win32::controls::FontMetricsOn(hwnd, FontOf(s));
    return std::max(int(tm.tmHeight), int(ImageSize(s).cy)) + 6;
}

// Places every tab: widths from the labels, rows for TCS_MULTILINE (the selected tab's row at the
// bottom, next to the page), a scrolled row with arrows otherwise.
void Layout(HWND hwnd, TabState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const LONG style = StyleOf(hwnd);
    const int height = TabHeight(hwnd, s);
    // The selected tab grows by kSelLift to each side, so that much is kept free at both ends. The
    // floor of 1 keeps the room positive in a window that has no width yet.
    const int room = std::max(1, int(client.right) - 2 * kSelLift);
    const SIZE image = ImageSize(s);
    std::vector<int> widths;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    for (const TabItem& item : s.items)
    {
        int w = s.fixed.cx;
        // The fixed width counts only with TCS_FIXEDWIDTH and a positive value. Otherwise the
        // label is measured: 40 pixels of text with a 16 pixel image need 40 + 12 + 19 = 71.
        if (!(style & TCS_FIXEDWIDTH) || w <= 0)
        {
            SIZE text{};
            GetTextExtentPoint32A(dc, item.text.c_str(), int(item.text.size()), &text);
            w = text.cx + 2 * kPadding + (item.image >= 0 && s.images ? image.cx + 3 : 0);
        }
        widths.push_back(std::max(w, 12));
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);

    const int n = int(s.items.size());
    s.rows = 1;
    s.arrows = false;
    if (style & TCS_MULTILINE)
    {
        // Fill rows left to right, then stretch each full row to the width.
        std::vector<std::vector<int>> rows(1);
        int x = 0;
        for (int i = 0; i < n; ++i)
        {
            // A tab wider than the room still gets a row to itself; without the test for an empty
            // row, such a tab in first place would leave a blank row before it.
            if (x + widths[size_t(i)] > room && !rows.back().empty())
            {
                rows.emplace_back();
                x = 0;
            }
            rows.back().push_back(i);
            x += widths[size_t(i)];
        }
        s.rows = int(rows.size());
        // With no tab selected, the first row counts as the selected one.
        const int selRow = [&]
        {
            for (size_t r = 0; r < rows.size(); ++r)
                if (std::find(rows[r].begin(), rows[r].end(), s.selected) != rows[r].end())
                    return int(r);
            return 0;
        }();
        // The rows turn as a ring and keep their order. With three rows and row 0 selected, row 1
        // is drawn at place 0, row 2 at place 1 and row 0 at place 2.
        for (size_t r = 0; r < rows.size(); ++r)
        {
            // Rows after the selected one come first; the selected row is the last, by the page.
            const int visual = int((r + rows.size() - size_t(selRow) - 1) % rows.size());
            int used = 0;
            for (int i : rows[r])
                used += widths[size_t(i)];
            const bool stretch = s.rows > 1 && !(style & TCS_RAGGEDRIGHT);
            // Negative when a single oversized tab fills the row; stretching then shrinks that tab
            // to the room.
            const int spare = stretch ? room - used : 0;
            int xi = kSelLift, given = 0;
            for (size_t k = 0; k < rows[r].size(); ++k)
            {
                const int i = rows[r][k];
                // Each tab gets the running share less what was already given, so rounding leaves
                // no gap at the end: 10 spare pixels over 3 tabs give 3, 3 and 4.
                int extra = stretch ? spare * int(k + 1) / int(rows[r].size()) - given : 0;
                given += extra;
                const int w = widths[size_t(i)] + extra;
                const int top = kSelLift + visual * height;
                s.items[size_t(i)].rect = RECT{xi, top, xi + w, top + height};
                s.items[size_t(i)].row = visual;
                xi += w;
            }
        }
        s.first = 0;
        return;
    }
    int total = 0;
    for (int w : widths)
        total += w;
    s.arrows = total > room;
    if (!s.arrows)
        s.first = 0;
    // Deleting tabs can leave first beyond the end; it is brought back here. For an empty control
    // both limits are 0.
    s.first = std::clamp(s.first, 0, std::max(0, n - 1));
    int x = kSelLift;
    // Starting left of the client area puts the first shown tab at kSelLift. Widths 50, 60 and 70
    // with first 1 start at -48, so tab 1 spans 2 to 62.
    for (int i = 0; i < s.first; ++i)
        x -= widths[size_t(i)];
    for (int i = 0; i < n; ++i)
    {
        s.items[size_t(i)].rect = RECT{x, kSelLift, x + widths[size_t(i)], kSelLift + height};
        s.items[size_t(i)].row = 0;
        x += widths[size_t(i)];
    }
}

// Relies on rows from the last Layout. Two rows of 22 pixels give 2 + 44 = 46, which is where the
// page begins.
int TabAreaHeight(HWND hwnd, const TabState& s)
{
    return s.items.empty() ? kSelLift : kSelLift + s.rows * TabHeight(hwnd, s);
}

// The pair lies over the right end of the tab row, so HitTest and the button handler check it
// before the tabs.
RECT ArrowsRect(HWND hwnd, const TabState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int h = std::min(TabHeight(hwnd, s), 16);
    const int bottom = TabAreaHeight(hwnd, s) - 1;
    return RECT{client.right - 2 * kArrowWidth, bottom - h, client.right, bottom};
}

RECT PageRect(HWND hwnd, const TabState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    client.top = TabAreaHeight(hwnd, s);
    return client;
}

int HitTest(HWND hwnd, const TabState& s, POINT pt, UINT* flags)
{
    if (flags)
        *flags = TCHT_NOWHERE;
    if (s.arrows)
    {
        RECT arrows = ArrowsRect(hwnd, s);
        if (PtInRect(&arrows, pt))
            return -1;
    }
    for (size_t i = 0; i < s.items.size(); ++i)
    {
        const TabItem& item = s.items[i];
        if (!PtInRect(&item.rect, pt))
            continue;
        if (flags)
        {
            const SIZE image = ImageSize(s);
            // The padding left of the image counts as image: with 16 pixel images, that is the
            // first 22 pixels of a tab.
            const bool onImage = s.images && item.image >= 0 && pt.x < item.rect.left + kPadding + image.cx;
            *flags = onImage ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
        }
        return int(i);
    }
    return -1;
}

void DrawImage(const TabState& s, HDC dc, int image, int x, int y)
{
    if (!s.images || image < 0)
        return;
    ImageList_Draw(s.images, image, dc, x, y, 0);
}

void DrawTab(HWND hwnd, HDC dc, const TabState& s, int index, bool focused)
{
    const TabItem& item = s.items[size_t(index)];
    const LONG style = StyleOf(hwnd);
    const bool selected = index == s.selected;
    RECT rc = item.rect;
    if (style & TCS_OWNERDRAWFIXED)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_TAB;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        dis.itemID = UINT(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = selected ? ODS_SELECTED : 0;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        LPARAM data = 0;
        // The extra bytes may be fewer or more than an LPARAM; the shorter length is copied, and
        // data starts at zero.
        std::memcpy(&data, item.extra.data(), std::min(item.extra.size(), sizeof data));
        dis.itemData = ULONG_PTR(data);
        if (HWND parent = GetParent(hwnd))
            SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (style & TCS_BUTTONS)
    {
        InflateRect(&rc, -1, -1);
        if (selected || (item.state & TCIS_BUTTONPRESSED))
            DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
        else if (!(style & TCS_FLATBUTTONS))
            DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
    }
    else
    {
        // The growth is for drawing only: item.rect stays as laid out, and hit testing and
        // TCM_GETITEMRECT use that.
        if (selected)
        {
            rc.left -= kSelLift;
            rc.right += kSelLift;
            rc.top -= kSelLift;
            rc.bottom += 1; // over the page's top line
        }
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge = rc;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    }
    RECT label = item.rect;
    if (selected && !(style & TCS_BUTTONS))
        OffsetRect(&label, 0, -1);
    int x = label.left + kPadding;
    if (s.images && item.image >= 0)
    {
        const SIZE image = ImageSize(s);
        DrawImage(s, dc, item.image, x, (label.top + label.bottom - image.cy) / 2);
        x += image.cx + 3;
    }
    RECT text{x, label.top, label.right - kPadding, label.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const UINT format = DT_SINGLELINE | DT_VCENTER | ((s.images && item.image >= 0) ? DT_LEFT : DT_CENTER);
    DrawTextA(dc, item.text.c_str(), int(item.text.size()), &text, format);
    if (selected && focused)
    {
        RECT fr = label;
        InflateRect(&fr, -3, -3);
        DrawFocusRect(dc, &fr);
    }
}

void Paint(HWND hwnd, HDC dc)
{
    TabState* s = StateOf(hwnd);
    if (!s)
        return;
    Layout(hwnd, *s);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const LONG style = StyleOf(hwnd);
    if (!(style & TCS_BUTTONS))
    {
        RECT page = PageRect(hwnd, *s);
        DrawEdge(dc, &page, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    HGDIOBJ old = SelectObject(dc, FontOf(*s));
    const bool focused = GetFocus() == hwnd;
    // The tabs behind first, the selected one last so it covers its neighbours.
    RECT tabs{0, 0, s->arrows ? client.right - 2 * kArrowWidth : client.right, TabAreaHeight(hwnd, *s) + 1};
    // The clip keeps partly shown tabs from running under the arrows; its extra pixel row lets the
    // chosen tab cover the page's top line.
    HRGN clip = CreateRectRgnIndirect(&tabs);
    SelectClipRgn(dc, clip);
    for (size_t i = 0; i < s->items.size(); ++i)
        if (int(i) != s->selected)
            DrawTab(hwnd, dc, *s, int(i), focused);
    if (s->selected >= 0 && s->selected < int(s->items.size()))
        DrawTab(hwnd, dc, *s, s->selected, focused);
    SelectClipRgn(dc, nullptr);
    // SelectClipRgn works on a copy of the region, so this function still has to delete its own.
    DeleteObject(clip);
    if (s->arrows)
    {
        RECT arrows = ArrowsRect(hwnd, *s);
        RECT left{arrows.left, arrows.top, arrows.left + kArrowWidth, arrows.bottom};
        RECT right{arrows.left + kArrowWidth, arrows.top, arrows.right, arrows.bottom};
        // An arrow is greyed where first cannot move further: at tab 0 on the left, at the last
        // tab on the right.
        DrawFrameControl(dc, &left, DFC_SCROLL, DFCS_SCROLLLEFT | (s->first == 0 ? DFCS_INACTIVE : 0));
        DrawFrameControl(dc, &right, DFC_SCROLL,
                         DFCS_SCROLLRIGHT | (s->first + 1 >= int(s->items.size()) ? DFCS_INACTIVE : 0));
    }
    SelectObject(dc, old);
}

// A change of the selection by the user: the parent is asked first and may refuse.
void Choose(HWND hwnd, int index)
{
    TabState* s = StateOf(hwnd);
    if (!s || index < 0 || index >= int(s->items.size()) || index == s->selected)
        return;
    // A nonzero answer refuses the change. The handler may also destroy the control or delete
    // tabs, so the window, the state and the index are checked again before use.
    if (win32::controls::SendNotifyCode(hwnd, TCN_SELCHANGING) || !IsWindow(hwnd))
        return;
    s = StateOf(hwnd);
    if (!s || index >= int(s->items.size()))
        return;
    s->selected = s->focus = index;
    // A scrolled-away tab comes into view.
    if (index < s->first)
        s->first = index;
    Layout(hwnd, *s);
    RECT client{};
    GetClientRect(hwnd, &client);
    // Layout runs after each step because the rectangles move with first. The loop ends when the
    // tab clears the arrows or is itself the first one shown, so a tab wider than the space left
    // of the arrows cannot keep it going.
    while (s->arrows && s->first < index &&
           s->items[size_t(index)].rect.right > client.right - 2 * kArrowWidth)
    {
        ++s->first;
        Layout(hwnd, *s);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sent last, when the new selection is already stored, so a handler asking TCM_GETCURSEL gets
    // the new tab.
    win32::controls::SendNotifyCode(hwnd, TCN_SELCHANGE);
}

BOOL GetItem(const TabState& s, int index, TCITEMA* out)
{
    if (!out || index < 0 || index >= int(s.items.size()))
        return FALSE;
    const TabItem& item = s.items[size_t(index)];
    if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0)
    {
        // Cut to fit with its terminator: a cchTextMax of 5 copies at most 4 characters.
        const size_t n = std::min(item.text.size(), size_t(out->cchTextMax - 1));
        std::memcpy(out->pszText, item.text.data(), n);
        out->pszText[n] = '\0';
    }
    if (out->mask & TCIF_IMAGE)
        out->iImage = item.image;
    if (out->mask & TCIF_STATE)
        out->dwState = item.state & out->dwStateMask;
    // Copies the whole extra record, starting at lParam. After TCM_SETITEMEXTRA with a larger
    // size, the caller's structure must have that many bytes from lParam on, here and in Apply.
    if (out->mask & TCIF_PARAM)
        std::memcpy(&out->lParam, item.extra.data(), item.extra.size());
    return TRUE;
}

// Changes just the fields named in the mask, so TCM_SETITEMA leaves the others alone.
// LPSTR_TEXTCALLBACKA is a marker, not a string to read, and is stored as an empty label.
void Apply(TabItem& item, const TCITEMA& in, size_t extraBytes)
{
    if (in.mask & TCIF_TEXT)
        item.text =
            (in.pszText && in.pszText != LPSTR_TEXTCALLBACKA) ? std::string(in.pszText) : std::string();
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    // Bits outside dwStateMask survive: state 1 with mask 2 and new value 2 becomes 3.
    if (in.mask & TCIF_STATE)
        item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
    if (in.mask & TCIF_PARAM)
    {
        item.extra.assign(extraBytes, 0);
        std::memcpy(item.extra.data(), &in.lParam, extraBytes);
    }
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TabState* s = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        win32::controls::AttachControlState(hwnd, new TabState);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        win32::controls::FreeControlState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        Layout(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // In a dialog the arrow keys then reach the control instead of moving the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        win32::controls::SendNotifyCode(hwnd, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a quick second press (say after the parent refused the first) still presses
    {
        // Tabs may have changed since the last paint, so the press is tested against fresh
        // rectangles.
        Layout(hwnd, *s);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->arrows)
        {
            RECT arrows = ArrowsRect(hwnd, *s);
            if (PtInRect(&arrows, pt))
            {
                const bool left = pt.x < arrows.left + kArrowWidth;
                s->first = std::clamp(s->first + (left ? -1 : 1), 0, std::max(0, int(s->items.size()) - 1));
                Layout(hwnd, *s);
                InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            }
        }
        const int hit = HitTest(hwnd, *s, pt, nullptr);
        if (hit >= 0 && (StyleOf(hwnd) & TCS_FOCUSONBUTTONDOWN) && !(StyleOf(hwnd) & TCS_FOCUSNEVER))
            SetFocus(hwnd);
        // SetFocus runs focus handlers, the parent's NM_SETFOCUS among them, and these may destroy
        // the control.
        if (hit >= 0 && IsWindow(hwnd))
            Choose(hwnd, hit);
        return 0;
    }
    case WM_LBUTTONUP:
        if (IsWindow(hwnd))
            win32::controls::SendNotifyCode(hwnd, NM_CLICK);
        return 0;
    case WM_RBUTTONUP:
        win32::controls::SendNotifyCode(hwnd, NM_RCLICK);
        return 0;
    case WM_KEYDOWN:
    {
        NMTCKEYDOWN kd{};
        kd.wVKey = WORD(wParam);
        kd.flags = UINT(lParam);
        win32::controls::SendNotify(hwnd, TCN_KEYDOWN, &kd.hdr);
        // The key notification can destroy the control or change the tabs, so s is fetched again
        // before it is read.
        if (!IsWindow(hwnd) || !(s = StateOf(hwnd)) || s->items.empty())
            return 0;
        const int n = int(s->items.size());
        // With nothing selected the keys count from tab 0, so Right goes to tab 1.
        const int at = s->selected < 0 ? 0 : s->selected;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (wParam)
        {
        case VK_LEFT:
        case VK_UP:
            // Arrow keys stop at the ends: with the first tab selected this names the current one,
            // which Choose ignores.
            Choose(hwnd, std::max(0, at - 1));
            break;
        case VK_RIGHT:
        case VK_DOWN:
            Choose(hwnd, std::min(n - 1, at + 1));
            break;
        case VK_HOME:
            Choose(hwnd, 0);
            break;
        case VK_END:
            Choose(hwnd, n - 1);
            break;
        case VK_TAB:
            // Adding n - 1 steps back without a negative remainder. With 4 tabs, going back from
            // tab 0 gives 3 % 4 = 3, and going on from tab 3 gives 4 % 4 = 0.
            if (ctrl)
                Choose(hwnd, (at + (shift ? n - 1 : 1)) % n); // round the tabs
            break;
        case VK_NEXT:
            if (ctrl)
                Choose(hwnd, (at + 1) % n);
            break;
        case VK_PRIOR:
            if (ctrl)
                Choose(hwnd, (at + n - 1) % n);
            break;
        default:
            break;
        }
        return 0;
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST:
    {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETITEMCOUNT:
        return LRESULT(s->items.size());
    case TCM_GETITEMA:
        return GetItem(*s, int(wParam), reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMA:
    {
        const auto* in = reinterpret_cast<const TCITEMA*>(lParam);
        if (!in || int(wParam) < 0 || int(wParam) >= int(s->items.size()))
            return FALSE;
        Apply(s->items[wParam], *in, s->extraBytes);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_INSERTITEMA:
    {
        const auto* in = reinterpret_cast<const TCITEMA*>(lParam);
        if (!in || int(wParam) < 0)
            return -1;
        // An index past the end appends.
        const int index = std::min(int(wParam), int(s->items.size()));
        TabItem item;
        // Filled even when the mask has no TCIF_PARAM, so GetItem finds extraBytes bytes to copy.
        item.extra.assign(s->extraBytes, 0);
        Apply(item, *in, s->extraBytes);
        s->items.insert(s->items.begin() + index, std::move(item));
        // The selection follows its tab: inserting at 1 moves a selected tab 2 to 3. No
        // notification is sent for this.
        if (s->selected >= index)
            ++s->selected;
        if (s->focus >= index)
            ++s->focus;
        if (s->selected < 0)
            s->selected = s->focus = 0; // the first tab is chosen
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    }
    case TCM_DELETEITEM:
    {
        const int index = int(wParam);
        if (index < 0 || index >= int(s->items.size()))
            return FALSE;
        s->items.erase(s->items.begin() + index);
        // Deleting tab 1 turns a selected tab 3 into 2. first may now be too large; the next
        // Layout corrects it.
        if (s->selected == index)
            s->selected = -1; // the program chooses the next page
        else if (s->selected > index)
            --s->selected;
        s->focus = s->selected;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->selected = s->focus = -1;
        s->first = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || int(wParam) < 0 || int(wParam) >= int(s->items.size()))
            return FALSE;
        Layout(hwnd, *s);
        *rc = s->items[wParam].rect;
        return TRUE;
    }
    case TCM_GETCURSEL:
        return s->selected;
    case TCM_SETCURSEL:
    {
        const int old = s->selected;
        if (int(wParam) < 0 || int(wParam) >= int(s->items.size()))
            return -1;
        // Set directly rather than through Choose: the parent is neither asked nor told, and first
        // is left as it is.
        s->selected = s->focus = int(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        return s->focus;
    case TCM_SETCURFOCUS:
        // Goes through Choose, so unlike TCM_SETCURSEL the parent is asked and may refuse.
        if (int(wParam) >= 0 && int(wParam) < int(s->items.size()))
            Choose(hwnd, int(wParam));
        return 0;
    case TCM_HITTEST:
    {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        Layout(hwnd, *s);
        return HitTest(hwnd, *s, info->pt, &info->flags);
    }
    case TCM_SETITEMEXTRA:
        // Only before the first tab, and no more than fits in the record after its fixed part.
        if (!s->items.empty() || int(wParam) < 0 || wParam > 256)
            return FALSE;
        s->extraBytes = wParam;
        return TRUE;
    case TCM_SETITEMSIZE:
    {
        const SIZE old = s->fixed;
        // A zero width or height leaves that measure automatic; the width also needs
        // TCS_FIXEDWIDTH to count.
        s->fixed = SIZE{LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return MAKELONG(old.cx, old.cy);
    }
    case TCM_GETROWCOUNT:
        Layout(hwnd, *s);
        return s->rows;
    case TCM_ADJUSTRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc)
            return 0;
        Layout(hwnd, *s);
        const int top = TabAreaHeight(hwnd, *s);
        const int border = (StyleOf(hwnd) & TCS_BUTTONS) ? 0 : kBorder + 2;
        // With a tab area of 24 pixels and a border of 4, a window rectangle of 0, 0, 200, 150
        // becomes 4, 28, 196, 146, and the other direction undoes exactly that.
        const int sign = wParam ? -1 : 1; // TRUE: from the page to the window
        rc->left += sign * border;
        rc->right -= sign * border;
        rc->top += sign * (top + border);
        rc->bottom -= sign * border;
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

namespace win32::controls
{

bool RegisterTabControlClass()
{
    // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which TabProc treats as a
    // press.
    return RegisterControlClass(WC_TABCONTROLA, TabProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

} // namespace win32::controls
